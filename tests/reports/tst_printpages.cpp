// Every character of a table reaches the paper: a row taller than a page
// goes on over the next pages, each cell where it stopped, under the header
// repeated, and never over the page's foot; a word of any length breaks
// into lines and loses nothing, and takes no width from the other columns;
// a merged cell, an upright cell or a header taller than a page loses
// nothing either. The PDF is read back word by word with its places
// (pdftotext -bbox). The preview, the PDF and the printer get the same pages.
#include "reports/engine/output.h"
#include "reports/engine/render.h"

#include "paper.h"
#include "pdftext.h"
#include "samepages.h"
#include "testenv.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>


namespace {

using Word = PdfWord;
using Pages = PdfPages;

Pages readWords(const QString &pdf)
{
    return PdfWords(pdf);
}

// Each page's words but its foot, which must read "Стр. N из M" and lie
// under every other word of the page.
QVector<QVector<Word>> bodiesOf(const Pages &pages)
{
    QVector<QVector<Word>> bodies;
    for (int i = 0; i < pages.size(); ++i) {
        const QVector<Word> &page = pages[i];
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
        if (footWords.join(QLatin1Char(' ')) != QStringLiteral("Стр. %1 из %2").arg(i + 1).arg(pages.size())) {
            qWarning() << "page" << i + 1 << "foot" << footWords;
            return {};
        }
        for (const Word &w : std::as_const(rest)) {
            if (w.bottom > footTop) {
                qWarning() << "page" << i + 1 << "«" << w.text.left(20) << "» reaches the foot";
                return {};
            }
        }
        bodies.append(rest);
    }
    return bodies;
}

using paper::RenderPdf;
using paper::Note;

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

// `count` lines of one word each, "<stem><number>".
QString ownLines(int count, const QString &stem)
{
    return Note(count, stem).replace(QLatin1Char(' '), QLatin1Char('\n'));
}

// A list as the list windows print it: a name, a date, a phone, a yes/no
// and notes, every value fitting its column on one line; `word` is added
// to the cell (row, column).
constexpr int kListRows = 40;
reports::Document childrenList(int row, int column, const QString &word)
{
    reports::Document d;
    d.titleLines = {QStringLiteral("Дети")};
    reports::Table t;
    t.columns = {reports::Column{4, reports::Align::Right}, reports::Column{24}, reports::Column{10},
                 reports::Column{14}, reports::Column{6}, reports::Column{20}};
    for (reports::Column &c : t.columns)
        c.sizedByText = true;
    t.addHeader({QStringLiteral("№"), QStringLiteral("ФИО"), QStringLiteral("Дата рождения"), QStringLiteral("Телефон"),
                 QStringLiteral("Льгота"), QStringLiteral("Примечание")});
    for (int r = 0; r < kListRows; ++r) {
        QVector<reports::Cell> cells{QString::number(r + 1), QStringLiteral("Петрова Анна Сергеевна"),
                                     QStringLiteral("15.11.2014"), QStringLiteral("8-900-122-12-32"),
                                     QStringLiteral("нет"), QVariant()};
        if (r == row && !word.isEmpty())
            cells[column] = cells[column].value.isNull() ? word : cells[column].text() + QLatin1Char(' ') + word;
        t.addRow(cells);
    }
    d.tables = {t};
    return d;
}

// The engine's edges: rows bound by a merged cell taller than a page, an
// upright cell in a row taller than a page, a header taller than a page.
enum class Edge { MergedCell, UprightCell, TallHeader };

// The document of an edge; `once` gets the words that must print exactly once.
reports::Document edgeDocument(Edge edge, QStringList *once)
{
    reports::Document d;
    reports::Table t;
    t.columns = {reports::Column{4, reports::Align::Right}, reports::Column{20}, reports::Column{20}};
    const auto words = [&](const QString &text) { *once += text.split(QRegularExpression(QStringLiteral("\\s+"))); };
    switch (edge) {
    case Edge::MergedCell: {
        t.addHeader({QStringLiteral("№"), QStringLiteral("Группа"), QStringLiteral("Ребёнок")});
        reports::Cell merged(ownLines(400, QStringLiteral("строка")));
        merged.rowSpan = 3;
        words(merged.text());
        for (int r = 0; r < 3; ++r) {
            const QString child = QStringLiteral("ребёнок%1").arg(r);
            t.addRow({QString::number(r + 1), r == 0 ? merged : reports::Cell(), child});
            words(child);
        }
        for (int r = 0; r < 28; ++r) {
            const QString group = QStringLiteral("группа%1").arg(r), child = QStringLiteral("после%1").arg(r);
            t.addRow({QString::number(r + 4), group, child});
            words(group + QLatin1Char(' ') + child);
        }
        break;
    }
    case Edge::UprightCell: {
        t.columns[1].width = 3;
        t.addHeader({QStringLiteral("№"), QStringLiteral("День"), QStringLiteral("Примечание")});
        reports::Cell upright(QStringLiteral("поворот"));
        upright.vertical = true;
        const QString text = Note(1600, QStringLiteral("запись"));
        t.addRow({QStringLiteral("1"), upright, text});
        words(QStringLiteral("поворот ") + text);
        for (int r = 0; r < 3; ++r) {
            t.addRow({QString::number(r + 2), QVariant(), QStringLiteral("после%1").arg(r)});
            words(QStringLiteral("после%1").arg(r));
        }
        break;
    }
    case Edge::TallHeader: {
        const QString head = ownLines(150, QStringLiteral("шапка"));
        t.addHeader({QStringLiteral("№"), head, QStringLiteral("Ребёнок")});
        words(head);
        for (int r = 0; r < 20; ++r) {
            const QString body = QStringLiteral("тело%1").arg(r), child = QStringLiteral("ребёнок%1").arg(r);
            t.addRow({QString::number(r + 1), body, child});
            words(body + QLatin1Char(' ') + child);
        }
        break;
    }
    }
    d.tables = {t};
    return d;
}

} // namespace

Q_DECLARE_METATYPE(Edge)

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
        QTest::newRow("a note of 1,600 words") << QStringList{Note(1600, first)} << false << false;
        QTest::newRow("a note of 1,600 words after short rows, and more after it")
            << QStringList{Note(1600, first)} << true << false;
        QTest::newRow("two long notes side by side, of other lengths")
            << QStringList{Note(1600, first), Note(400, second)} << true << true;
        QTest::newRow("a word of 99,000 characters") << QStringList{longWord(99000)} << false << false;
        QTest::newRow("a word of 30,000 characters beside a note")
            << QStringList{longWord(30000), Note(300, first)} << true << false;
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
        const int count = RenderPdf(d, pdf);
        QVERIFY(count > 1);
        const Pages pages = readWords(pdf);
        QCOMPARE(int(pages.size()), count);
        const QVector<QVector<Word>> bodies = bodiesOf(pages);
        QCOMPARE(int(bodies.size()), count);

        QString letters;      // the pieces of the long word, in the order read
        QStringList words;    // every other word of the long cells
        for (int i = 0; i < bodies.size(); ++i) {
            const QVector<Word> &page = bodies[i];
            // The header on every page.
            QVERIFY2(std::any_of(page.cbegin(), page.cend(),
                                 [](const Word &w) { return w.text == QStringLiteral("Примечание"); }),
                     qPrintable(QStringLiteral("page %1 has no header").arg(i + 1)));
            for (const Word &w : page) {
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

    // A word wider than any column can be breaks where it stands, in its
    // row's font, and takes no width from the other columns: every other
    // value prints whole, in the same font and on one line, as it does
    // without the word.
    void aWordLongerThanAnyColumnBreaksAlone_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("5,000 characters, the only note, first row") << 5000 << 0 << 5;
        QTest::newRow("5,000 characters, the only note, a middle row") << 5000 << 20 << 5;
        QTest::newRow("20,000 characters after a name") << 20000 << 10 << 1;
        QTest::newRow("1,000 characters after a phone, last row") << 1000 << kListRows - 1 << 3;
        QTest::newRow("600 characters after a yes/no") << 600 << 5 << 4;
        QTest::newRow("300 characters after a date") << 300 << 30 << 2;
    }
    void aWordLongerThanAnyColumnBreaksAlone()
    {
        QFETCH(int, length);
        QFETCH(int, row);
        QFETCH(int, column);
        const QString word = longWord(length);
        const QString plainPdf = dir_.filePath(QStringLiteral("plain.pdf")), longPdf = dir_.filePath(QStringLiteral("word.pdf"));
        QVERIFY(RenderPdf(childrenList(-1, 0, QString()), plainPdf) > 0);
        QVERIFY(RenderPdf(childrenList(row, column, word), longPdf) > 0);
        const QVector<QVector<Word>> plain = bodiesOf(readWords(plainPdf)), withWord = bodiesOf(readWords(longPdf));
        QVERIFY(!plain.isEmpty());
        QVERIFY(!withWord.isEmpty());

        // Every word of the values, how often it prints and how tall (its
        // font): the same as without the long word, which prints whole.
        QSet<QString> values{QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
                             QStringLiteral("15.11.2014"), QStringLiteral("8-900-122-12-32"), QStringLiteral("нет")};
        for (int r = 1; r <= kListRows; ++r)
            values.insert(QString::number(r));
        struct Seen {
            int count = 0;
            QSet<int> heights;        // tenths of a point
            bool operator==(const Seen &o) const { return count == o.count && heights == o.heights; }
        };
        const auto tally = [&](const QVector<QVector<Word>> &pages, QString *letters) {
            QHash<QString, Seen> seen;
            for (const QVector<Word> &page : pages) {
                for (const Word &w : page) {
                    if (pieceOfLongWord(w.text)) {
                        *letters += w.text;
                        continue;
                    }
                    if (!values.contains(w.text))
                        continue;
                    Seen &s = seen[w.text];
                    ++s.count;
                    s.heights.insert(qRound((w.bottom - w.top) * 10));
                }
            }
            return seen;
        };
        QString none, letters;
        const QHash<QString, Seen> without = tally(plain, &none), with = tally(withWord, &letters);
        QVERIFY(none.isEmpty());
        QCOMPARE(letters.size(), word.size());
        QVERIFY(letters == word);
        for (const QString &value : {QStringLiteral("нет"), QStringLiteral("15.11.2014"),
                                     QStringLiteral("8-900-122-12-32"), QStringLiteral("Сергеевна")}) {
            QCOMPARE(without.value(value).count, kListRows);
            QCOMPARE(without.value(value).heights.size(), 1);
        }
        for (auto it = without.cbegin(); it != without.cend(); ++it)
            QVERIFY2(with.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("«%1»: %2 times, %3 heights without the word; %4, %5 with it")
                                    .arg(it.key())
                                    .arg(it.value().count)
                                    .arg(it.value().heights.size())
                                    .arg(with.value(it.key()).count)
                                    .arg(with.value(it.key()).heights.size())));
        QCOMPARE(with.size(), without.size());

        // Every name on one line: "Анна" just left of each "Сергеевна".
        for (const auto *pages : {&plain, &withWord}) {
            int oneLine = 0;
            for (const QVector<Word> &page : *pages)
                for (const Word &last : page)
                    if (last.text == QStringLiteral("Сергеевна"))
                        oneLine += std::any_of(page.cbegin(), page.cend(), [&](const Word &w) {
                            return w.text == QStringLiteral("Анна") && std::abs(w.top - last.top) < 1 && w.right <= last.left
                                   && last.left - w.right < 10;
                        });
            QCOMPARE(oneLine, kListRows);
        }
    }

    // Read back word by word: no text lost, each word once where it is
    // printed once, nothing over a page's foot.
    void edgesLoseNoText_data()
    {
        QTest::addColumn<Edge>("edge");
        QTest::newRow("a cell of 400 lines merged over 3 rows, 28 rows after it") << Edge::MergedCell;
        QTest::newRow("an upright cell in a row taller than a page") << Edge::UprightCell;
        QTest::newRow("a header taller than a page") << Edge::TallHeader;
    }
    void edgesLoseNoText()
    {
        QFETCH(Edge, edge);
        QStringList once;
        const reports::Document d = edgeDocument(edge, &once);
        const QString pdf = dir_.filePath(QStringLiteral("edge.pdf"));
        const int count = RenderPdf(d, pdf);
        QVERIFY(count > 1);
        const QVector<QVector<Word>> pages = bodiesOf(readWords(pdf));
        QCOMPARE(int(pages.size()), count);
        QHash<QString, int> printed;
        for (const QVector<Word> &page : pages)
            for (const Word &w : page)
                ++printed[w.text];
        QStringList wrong;
        for (const QString &w : std::as_const(once))
            if (printed.value(w) != 1)
                wrong << QStringLiteral("%1 ×%2").arg(w).arg(printed.value(w));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 words: %3")
                                                 .arg(wrong.size())
                                                 .arg(once.size())
                                                 .arg(wrong.mid(0, 12).join(QStringLiteral(", ")))));
    }

    // The preview, the PDF it saves and its printer printing into a file
    // get the same pages and lines, though the printer's resolution is not
    // the PDF's.
    void samePagesOnEveryDevice_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("noteWords");
        QTest::newRow("50 columns of 300 rows") << 50 << 300 << 0;
        QTest::newRow("6 columns of 200 rows, a note of 1,600 words") << 6 << 200 << 1600;
    }
    void samePagesOnEveryDevice()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, noteWords);
        TestEnv env;
        reports::Document d;
        d.titleLines = {QStringLiteral("Таблица")};
        reports::Table t;
        QVector<reports::Cell> header;
        for (int c = 0; c < columns; ++c) {
            t.columns.append(reports::Column{double(4 + c % 7)});
            header.append(QStringLiteral("Столбец номер %1").arg(c + 1));
        }
        t.addHeader(header);
        const QStringList texts{QStringLiteral("Петрова Анна Сергеевна"), QStringLiteral("15.11.2014"),
                                QStringLiteral("ул. Ново-Садовая, д. 12, кв. 3"), QStringLiteral("нет"),
                                QStringLiteral("8-900-122-12-32"), QStringLiteral("Иванов Сергей")};
        for (int r = 0; r < rows; ++r) {
            QVector<reports::Cell> cells;
            for (int c = 0; c < columns; ++c)
                cells.append(texts[(r + c) % texts.size()] + QLatin1Char(' ') + QString::number(r));
            if (r == rows / 2 && noteWords > 0)
                cells.last() = Note(noteWords, QStringLiteral("запись"));
            t.addRow(cells);
        }
        d.tables = {t};
        samepages::CompareOutputs(d, env.path());
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestPrintPages)
#include "tst_printpages.moc"
