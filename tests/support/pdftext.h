// The text of a PDF as pdftotext reads it, for tests that check what
// reaches the paper: the first pages laid out, or every page's words with
// their places.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <optional>

// std::nullopt when pdftotext is not installed.
inline std::optional<QString> PdfText(const QString &pdf, int lastPage = 1)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-l"), QString::number(lastPage), pdf, QStringLiteral("-")});
    if (!text.waitForStarted())
        return std::nullopt;
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// A word on a page as pdftotext finds it, with its box (points from the
// page's top left corner).
struct PdfWord {
    QString text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
using PdfPages = QVector<QVector<PdfWord>>;

// Every page's words in reading order (pdftotext -bbox); none when the
// file cannot be read.
inline PdfPages PdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return {};
    PdfPages pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.append(QVector<PdfWord>());
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            PdfWord w;
            w.left = xml.attributes().value(QLatin1String("xMin")).toDouble();
            w.top = xml.attributes().value(QLatin1String("yMin")).toDouble();
            w.right = xml.attributes().value(QLatin1String("xMax")).toDouble();
            w.bottom = xml.attributes().value(QLatin1String("yMax")).toDouble();
            w.text = xml.readElementText();
            pages.last().append(w);
        }
    }
    return pages;
}
