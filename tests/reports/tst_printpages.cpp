// Every character of a table reaches the paper: a row taller than a page
// goes on over the next pages, each cell where it stopped, under the header
// repeated, and never over the page's foot; a word of any length breaks
// into lines and loses nothing. The PDF is read back word by word with its
// places (pdftotext -bbox).
#include "reports/engine/render.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <QPdfWriter>

namespace {

// A word on a page as pdftotext finds it, with its box (points from the top).
struct Word {
    QString text;
    double left = 0;
    double top = 0;
    double bottom = 0;
};
using Pages = QVector<QVector<Word>>;

Pages readWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000))
        return {};
    Pages pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.append(QVector<Word>());
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            Word w;
            w.left = xml.attributes().value(QLatin1String("xMin")).toDouble();
            w.top = xml.attributes().value(QLatin1String("yMin")).toDouble();
            w.bottom = xml.attributes().value(QLatin1String("yMax")).toDouble();
            w.text = xml.readElementText();
            pages.last().append(w);
        }
    }
    return pages;
}

// A note of `words` words, each told from the others by its stem and number.
QString note(int words, const QString &stem)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << stem + QString::number(i);
    return out.join(QLatin1Char(' '));
}

// One word of `length` Latin letters: "x" and a count written in ten
// letters that make no ligature, again and again, so that any piece lost or
// repeated shows.
QString longWord(int length)
{
    QString w;
    for (int i = 0; w.size() < length; ++i) {
        w += QLatin1Char('x');
        for (const QChar digit : QString::number(i))
            w += QStringLiteral("abcdeghkmn").at(digit.digitValue());
    }
    return w.left(length);
}

bool pieceOfLongWord(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("^[abcdeghkmnx]+$"));
    return latin.match(text).hasMatch();
}

} // namespace

class TestPrintPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Each case: the texts of the long row's cells (a column each, after
    // "№"), whether short rows stand before and after it, the orientation.
    void noTextIsLostOnPaper_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("shortRowsAround");
        QTest::addColumn<bool>("landscape");
        const QString first = QStringLiteral("запись"), second = QStringLiteral("заметка");
        QTest::newRow("a note of 1,600 words") << QStringList{note(1600, first)} << false << false;
        QTest::newRow("a note of 1,600 words after short rows, and more after it")
            << QStringList{note(1600, first)} << true << false;
        QTest::newRow("two long notes side by side, of other lengths")
            << QStringList{note(1600, first), note(400, second)} << true << true;
        QTest::newRow("a word of 99,000 characters") << QStringList{longWord(99000)} << false << false;
        QTest::newRow("a word of 30,000 characters beside a note")
            << QStringList{longWord(30000), note(300, first)} << true << false;
    }
    void noTextIsLostOnPaper()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, shortRowsAround);
        QFETCH(bool, landscape);

        reports::Document d;
        d.orientation = landscape ? reports::Orientation::Landscape : reports::Orientation::Portrait;
        reports::Table t;
        t.columns.append(reports::Column{4, reports::Align::Right});
        QVector<reports::Cell> header{QStringLiteral("№")};
        for (int c = 0; c < texts.size(); ++c) {
            t.columns.append(reports::Column{20});
            header.append(QStringLiteral("Примечание"));
        }
        t.addHeader(header);
        const auto shortRows = [&](int from) {
            for (int r = 0; r < 5; ++r) {
                QVector<reports::Cell> cells{QString::number(from + r)};
                for (int c = 0; c < texts.size(); ++c)
                    cells.append(QStringLiteral("коротко"));
                t.addRow(cells);
            }
        };
        if (shortRowsAround)
            shortRows(1);
        QVector<reports::Cell> cells{QStringLiteral("99")};
        for (const QString &text : texts)
            cells.append(text);
        t.addRow(cells);
        if (shortRowsAround)
            shortRows(100);
        d.tables = {t};

        const QString pdf = dir_.filePath(QStringLiteral("long.pdf"));
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        reports::SetupPage(d, &writer);
        const int count = reports::Render(d, &writer);
        QVERIFY(count > 1);
        const Pages pages = readWords(pdf);
        QCOMPARE(int(pages.size()), count);

        QString letters;      // the pieces of the long word, in the order read
        QStringList words;    // every other word of the long cells
        for (int i = 0; i < pages.size(); ++i) {
            const QVector<Word> &page = pages[i];
            // The foot: the lowest line of the page, under everything else.
            double footTop = 0;
            for (const Word &w : page)
                footTop = std::max(footTop, w.top);
            QVector<Word> foot, rest;
            for (const Word &w : page)
                (w.top >= footTop - 1 ? foot : rest).append(w);
            std::sort(foot.begin(), foot.end(), [](const Word &a, const Word &b) { return a.left < b.left; });
            QStringList footWords;
            for (const Word &w : std::as_const(foot))
                footWords << w.text;
            QCOMPARE(footWords.join(QLatin1Char(' ')), QStringLiteral("Стр. %1 из %2").arg(i + 1).arg(count));
            // The header on every page.
            QVERIFY2(std::any_of(page.cbegin(), page.cend(),
                                 [](const Word &w) { return w.text == QStringLiteral("Примечание"); }),
                     qPrintable(QStringLiteral("page %1 has no header").arg(i + 1)));
            for (const Word &w : std::as_const(rest)) {
                QVERIFY2(w.bottom <= footTop,
                         qPrintable(QStringLiteral("«%1» on page %2 reaches the foot").arg(w.text.left(20)).arg(i + 1)));
                if (pieceOfLongWord(w.text))
                    letters += w.text;
                else
                    words << w.text;
            }
        }
        for (const QString &text : texts) {
            if (pieceOfLongWord(text)) {
                QCOMPARE(letters.size(), text.size());
                QVERIFY(letters == text);
                continue;
            }
            // Every word of the note once, in its order.
            const QStringList expected = text.split(QLatin1Char(' '));
            const QString stem = expected.first().left(expected.first().size() - 1);
            QStringList found;
            for (const QString &w : std::as_const(words))
                if (w.startsWith(stem) && w.size() > stem.size() && w.at(stem.size()).isDigit())
                    found << w;
            QCOMPARE(found.size(), expected.size());
            QVERIFY(found == expected);
        }
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestPrintPages)
#include "tst_printpages.moc"
