// Reading back what the prints wrote: a tool's output, and a workbook's
// first sheet from its XML parts (unzip), with each cell's value, whether it
// is stored as a number, and its number format.
#pragma once

#include <QHash>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

inline QString run(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString unzipPart(const QString &book, const QString &part)
{
    bool ok = false;
    const QString text = run(QStringLiteral("unzip"), {QStringLiteral("-p"), book, part}, &ok);
    return ok ? text : QString();
}

// The number format code of every cell style of a workbook, by the style's
// index (the built-in formats by their codes).
inline QStringList styleFormats(const QString &book)
{
    QHash<int, QString> codes{{0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
                              {3, QStringLiteral("#,##0")}, {4, QStringLiteral("#,##0.00")}};
    QStringList styles;
    QXmlStreamReader xf(unzipPart(book, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!xf.atEnd()) {
        xf.readNext();
        if (xf.isStartElement() && xf.name() == QLatin1String("numFmt"))
            codes.insert(xf.attributes().value(QLatin1String("numFmtId")).toInt(),
                         xf.attributes().value(QLatin1String("formatCode")).toString());
        else if (xf.isStartElement() && xf.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (xf.isEndElement() && xf.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && xf.isStartElement() && xf.name() == QLatin1String("xf"))
            styles.append(codes.value(xf.attributes().value(QLatin1String("numFmtId")).toInt()));
    }
    return styles;
}

// The first sheet of a workbook as cell reference -> shown value (shared
// strings resolved; numbers as written), its merged areas and its raw XML.
struct Sheet {
    QHash<QString, QString> values;
    QSet<QString> numbers;            // cells stored as numbers
    QHash<QString, QString> formats;  // the number format of each cell's style
    QStringList merged;
    QString xml;
    QString workbookXml;

    static Sheet read(const QString &book)
    {
        Sheet s;
        QStringList shared;
        QXmlStreamReader strings(unzipPart(book, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        while (!strings.atEnd()) {
            strings.readNext();
            if (strings.isStartElement() && strings.name() == QLatin1String("si"))
                current.clear();
            else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
                current += strings.readElementText();
            else if (strings.isEndElement() && strings.name() == QLatin1String("si"))
                shared.append(current);
        }
        s.xml = unzipPart(book, QStringLiteral("xl/worksheets/sheet1.xml"));
        s.workbookXml = unzipPart(book, QStringLiteral("xl/workbook.xml"));
        const QStringList styles = styleFormats(book);
        QXmlStreamReader sheet(s.xml);
        QString ref, type;
        while (!sheet.atEnd()) {
            sheet.readNext();
            if (!sheet.isStartElement())
                continue;
            if (sheet.name() == QLatin1String("c")) {
                ref = sheet.attributes().value(QLatin1String("r")).toString();
                type = sheet.attributes().value(QLatin1String("t")).toString();
                s.formats[ref] = styles.value(sheet.attributes().value(QLatin1String("s")).toInt());
            } else if (sheet.name() == QLatin1String("v")) {
                const QString v = sheet.readElementText();
                if (type == QLatin1String("s"))
                    s.values[ref] = shared.value(v.toInt());
                else {
                    s.values[ref] = v;
                    s.numbers.insert(ref);
                }
            } else if (sheet.name() == QLatin1String("mergeCell")) {
                s.merged.append(sheet.attributes().value(QLatin1String("ref")).toString());
            }
        }
        return s;
    }
};

