// The outputs of a built form: the PDF read back with pdftotext, the workbook
// read back from its XML parts, the file name rule of "Документы", and the
// preview window driven offscreen.
#include "core/userfile.h"
#include "platform/jet/jet.h"
#include "reports/engine/output.h"
#include "reports/engine/preview.h"
#include "reports/engine/render.h"

#include "fetched.h"
#include "workbookxml.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include "platform/jet/jetvalue.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "reports/forms/common.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>
#include <unistd.h>

using namespace reports;

namespace {

// The text of the PDF's pages first..last (1-based; 0: all).
QString pdfText(const QString &pdf, int page = 0)
{
    // A positive page is passed to pdftotext as both the first and the last page, so only that one
    // page is extracted; zero or a negative number adds no range and every page comes back.
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // "-layout" keeps the text of each table row on one line in column order, which the contains()
    // checks on joined cells rely on; "-" as the output file sends the text to standard output
    // instead of a text file beside the PDF.
    args << QStringLiteral("-layout") << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

// Returns the page count that pdfinfo reports, or 0 when no "Pages:" line is found; when size is
// given it also receives the first page's size in points, each side rounded, e.g. "595.276 x
// 841.89" gives "595x842".
int pdfPages(const QString &pdf, QString *size = nullptr)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // The size is parsed only on request, and a report without a "Page size:" line leaves an empty
    // string rather than the caller's old value.
    if (size) {
        const QRegularExpressionMatch s =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        *size = s.hasMatch() ? QString::number(qRound(s.captured(1).toDouble())) + QLatin1Char('x')
                                   + QString::number(qRound(s.captured(2).toDouble()))
                             : QString();
    }
    // Zero on no match makes the callers' page comparisons fail with a number instead of stopping
    // on an invalid capture.
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

// A journal-like form: a two-row header with a merged cell and turned day
// columns, body rows, a sub-heading and a total.
Document sampleDocument(int rows, Orientation orientation)
{
    // Every text the PDF and workbook tests look for comes from here, so changing a literal means
    // changing the expected strings in those tests too.
    Document d;
    d.formName = QStringLiteral("Журнал посещаемости");
    d.institution = QStringLiteral("МБДОУ Детский сад № 7");
    d.titleLines = {QStringLiteral("Журнал посещаемости детей")};
    d.parameterLines = {QStringLiteral("Период: с 01.03.2024 по 31.03.2024"), QStringLiteral("Группа: Ромашка")};
    d.signatureLines = {QStringLiteral("Медицинская сестра ________ /Петрова А.А./")};
    d.notes = {QStringLiteral("Н - отсутствовал")};
    // A fixed print date keeps the footer "Дата печати: 15.03.2024" independent of the day the
    // test runs.
    d.printedOn = QDate(2024, 3, 15);
    d.orientation = orientation;

    Table t;
    // Six columns; the header cells, each body row and the total row below all supply exactly six
    // cells, spanned slots included.
    t.columns = {{4, Align::Right}, {30, Align::Left}, {10, Align::Center}, {4, Align::Center}, {4, Align::Center},
                 {8, Align::Right}};
    // The first header row: "№", the name, the birth date and the sum each span both header rows,
    // and "Дни" spans two columns, so the empty Cell() after it fills the slot it covers.
    Cell number(QStringLiteral("№"));
    number.rowSpan = 2;
    Cell name(QStringLiteral("Фамилия, имя"));
    name.rowSpan = 2;
    Cell born(QStringLiteral("Дата рождения"));
    born.rowSpan = 2;
    Cell days(QStringLiteral("Дни"));
    days.colSpan = 2;
    Cell sum(QStringLiteral("Итого дней"));
    sum.rowSpan = 2;
    t.addHeader({number, name, born, days, Cell(), sum});
    Cell one(QStringLiteral("Пн 1"));
    one.vertical = true;
    Cell two(QStringLiteral("Вт 2"));
    two.vertical = true;
    // The second header row has empty cells under the four row-spanned cells and the two turned
    // day headings under "Дни".
    t.addHeader({Cell(), Cell(), Cell(), one, two, Cell()});
    t.addHeading(QStringLiteral("Группа Ромашка"));
    // With rows = 0 the table keeps its header, sub-heading and total but has no body rows.
    for (int i = 1; i <= rows; ++i) {
        Cell absent(QStringLiteral("Н"));
        absent.shaded = true;
        // The number is padded to four digits, so i = 2 gives "Ребенок0002 Фамилия", and the birth
        // date is 2019-(1 + i % 12)-(1 + i % 28): i = 1 gives 02.02.2019, which the workbook test
        // reads as a day number, and i = 2 gives 03.03.2019, which the PDF test looks for.
        t.addRow({Cell(QVariant(qint64(i))), QStringLiteral("Ребенок%1 Фамилия").arg(i, 4, 10, QLatin1Char('0')),
                  Cell(QVariant(QDate(2019, 1 + i % 12, 1 + i % 28))), QStringLiteral("1"), absent,
                  Cell(QVariant(qint64(1)))});
    }
    // The label spans the first five columns, so the four empty cells after it only fill covered
    // slots, and the value lands in the sum column.
    Cell total(QStringLiteral("Всего детодней"));
    total.colSpan = 5;
    // Two decimals make 2.5 print as "2,50" in the PDF, while the workbook stores the plain number
    // 2.5.
    Cell totalValue(2.5);
    totalValue.decimals = 2;
    t.addRow({total, Cell(), Cell(), Cell(), Cell(), totalValue}, RowKind::Total);
    d.tables.append(t);
    return d;
}

} // namespace

// Each test builds documents in memory, writes them through WritePdf, WriteWorkbook, SaveWorkbook
// or the preview window inside its own TestEnv, and reads the result back with pdftotext and
// pdfinfo or with Sheet::read before comparing texts, sizes, merges and formats.
class TestOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks for the external tools up front, so a missing tool fails once, with the package
    // named, instead of failing every PDF and workbook test with empty text.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils missing");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(), "unzip missing");
    }

    void pdfCarriesTheFormOnEveryOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("pageSize");
        // Sizes are in PDF points as pdfPages rounds them; landscape swaps the two sides of the
        // same sheet.
        QTest::newRow("portrait") << int(Orientation::Portrait) << QStringLiteral("595x842");
        QTest::newRow("landscape") << int(Orientation::Landscape) << QStringLiteral("842x595");
    }
    void pdfCarriesTheFormOnEveryOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QString, pageSize);
        TestEnv env;
        const QString pdf = env.path(QStringLiteral("form.pdf"));
        QString error;
        // Three rows keep the form on a single page, which the page-count and "Стр. 1 из 1" checks
        // depend on.
        QVERIFY2(WritePdf(sampleDocument(3, Orientation(orientation)), pdf, &error), qPrintable(error));
        QString size;
        QCOMPARE(pdfPages(pdf, &size), 1);
        QCOMPARE(size, pageSize);
        const QString text = pdfText(pdf);
        // The expected strings cover each part of the document: institution, title, a parameter
        // line, a body row with its formatted date, the total with two decimals, a header cell,
        // the sub-heading, the note, the signature, the print date and the page footer.
        for (const char *expected : {"МБДОУ Детский сад № 7", "Журнал посещаемости детей", "Группа: Ромашка",
                                     "Ребенок0002 Фамилия", "03.03.2019", "Всего детодней", "2,50", "Итого дней",
                                     "Группа Ромашка", "Н - отсутствовал", "Медицинская сестра", "Дата печати: 15.03.2024",
                                     "Стр. 1 из 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // Every body row prints exactly once, under the repeated header, with
    // the page number of the right count at each foot.
    void longTablesRepeatTheHeaderOnEveryPage()
    {
        TestEnv env;
        const QString pdf = env.path(QStringLiteral("long.pdf"));
        // 150 rows are enough to force at least three portrait pages, so the header must repeat
        // more than once.
        const int rows = 150;
        QVERIFY(WritePdf(sampleDocument(rows, Orientation::Portrait), pdf, nullptr));
        const int pages = pdfPages(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QString all;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(pdf, p);
            // The header text on every page shows the header repeats; the footer check ties each
            // page's number to the total count from pdfinfo.
            QVERIFY2(text.contains(QStringLiteral("Фамилия, имя")), qPrintable(QStringLiteral("page %1").arg(p)));
            QVERIFY(text.contains(QStringLiteral("Стр. %1 из %2").arg(p).arg(pages)));
            all += text;
        }
        // Counting each padded name in the text of all pages catches rows that are lost or printed
        // twice at page breaks.
        for (int i = 1; i <= rows; ++i)
            QCOMPARE(all.count(QStringLiteral("Ребенок%1 ").arg(i, 4, 10, QLatin1Char('0'))), 1);
        // The title is printed once, at the top of the first page.
        QCOMPARE(all.count(QStringLiteral("Журнал посещаемости детей")), 1);
        // The total row belongs at the end of the table, so it must be on the last page.
        QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("Всего детодней")));
    }

    // A cell whose text is wider than its column wraps inside it: every word
    // reaches the paper.
    void cellsLineUpByColumnUnlessToldOrMerged_data()
    {
        QTest::addColumn<int>("cellAlign");
        QTest::addColumn<int>("colSpan");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("expected");
        // Alignments travel through the data table as ints and are cast back to Align in the test.
        const int L = int(Align::Left), C = int(Align::Center), R = int(Align::Right);
        // The column is right-aligned in every row.
        QTest::newRow("body takes the column's") << L << 1 << false << false << R;
        QTest::newRow("body told to centre") << C << 1 << false << false << C;
        // Four columns spanned by one body cell keep the cell's own left alignment even though the
        // column is right-aligned.
        QTest::newRow("merged body keeps its own") << L << 4 << false << false << L;
        QTest::newRow("header centred") << L << 1 << false << true << C;
        QTest::newRow("merged header centred") << L << 2 << false << true << C;
        // A turned header cell keeps its own alignment instead of the centring given to other
        // header cells.
        QTest::newRow("turned header") << L << 1 << true << true << L;
        QTest::newRow("header told to the right") << R << 1 << false << true << R;
    }
    void cellsLineUpByColumnUnlessToldOrMerged()
    {
        QFETCH(int, cellAlign);
        QFETCH(int, colSpan);
        QFETCH(bool, vertical);
        QFETCH(bool, header);
        QFETCH(int, expected);
        Cell c(QStringLiteral("x"));
        c.align = Align(cellAlign);
        c.colSpan = colSpan;
        c.vertical = vertical;
        // Only EffectiveAlign is exercised; nothing is rendered, and the column passed in is
        // always 10 wide and right-aligned.
        QCOMPARE(int(EffectiveAlign(c, Column{10, Align::Right}, header)), expected);
    }

    void longCellTextWraps()
    {
        TestEnv env;
        Document d;
        d.titleLines = {QStringLiteral("Перенос")};
        Table t;
        // Two columns six units wide cannot hold the long first cell on one line, so it has to
        // wrap.
        t.columns = {{6}, {6}};
        t.addRow({QStringLiteral("альфа бета гамма дельта эпсилон дзета"), QStringLiteral("x")});
        d.tables.append(t);
        const QString pdf = env.path(QStringLiteral("wrap.pdf"));
        QVERIFY(WritePdf(d, pdf, nullptr));
        const QString text = pdfText(pdf);
        // Checking each word separately lets the wrapped lines fall in any layout, as long as no
        // word is lost.
        for (const char *word : {"альфа", "бета", "гамма", "дельта", "эпсилон", "дзета"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    }

    // A narrow column still shows its values whole: the columns give way to
    // the longest word of each value before anything breaks inside a word.
    void valuesAreNotBrokenInsideWords()
    {
        TestEnv env;
        Document d;
        d.titleLines = {QStringLiteral("Узкие графы")};
        Table t;
        QVector<Cell> cells;
        // Sixteen columns: the first two are given width 1 against 20 for the rest, so only the
        // rule that widens a column to its longest word lets the date and "Вадимовна" print whole.
        for (int c = 0; c < 16; ++c) {
            t.columns.append(Column{c < 2 ? 1.0 : 20.0});
            cells.append(c == 0 ? Cell(QVariant(QDate(2013, 3, 20))) : Cell(c == 1 ? "Вадимовна" : "x"));
        }
        t.addRow(cells);
        d.tables.append(t);
        // Both orientations write to the same file name, each overwriting the last one, and each
        // is checked before the next is written.
        for (const Orientation o : {Orientation::Portrait, Orientation::Landscape}) {
            d.orientation = o;
            const QString pdf = env.path(QStringLiteral("narrow.pdf"));
            QVERIFY(WritePdf(d, pdf, nullptr));
            const QString text = pdfText(pdf);
            QVERIFY2(text.contains(QStringLiteral("20.03.2013")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Вадимовна")), qPrintable(text));
        }
    }

    // Nothing is left behind where an output could not be written.
    void outputIntoAMissingFolderFails_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("pdf") << true;
        QTest::newRow("workbook") << false;
    }
    void outputIntoAMissingFolderFails()
    {
        QFETCH(bool, pdf);
        TestEnv env;
        QString error;
        // The "missing" folder is never created, so both writers have to fail on opening the file.
        const QString path = env.path(pdf ? QStringLiteral("missing/form.pdf") : QStringLiteral("missing/form.xlsx"));
        const Document d = sampleDocument(1, Orientation::Portrait);
        // The writer must return false, name the file in its error text and leave no partial file.
        QVERIFY(!(pdf ? WritePdf(d, path, &error) : WriteWorkbook(d, path, &error)));
        QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    void workbookKeepsMergesValuesAndPageSetup()
    {
        TestEnv env;
        const QString book = env.path(QStringLiteral("form.xlsx"));
        QString error;
        QVERIFY2(WriteWorkbook(sampleDocument(2, Orientation::Landscape), book, &error), qPrintable(error));
        // Rows as written: institution, title, two parameter lines, a blank row 5, the header in
        // 6–7, the sub-heading in 8, two body rows in 9–10 and the total in 11.
        const Sheet s = Sheet::read(book);
        // Institution, title and the two parameter lines, merged across the table.
        QCOMPARE(s.values.value(QStringLiteral("A1")), QStringLiteral("МБДОУ Детский сад № 7"));
        QCOMPARE(s.values.value(QStringLiteral("A2")), QStringLiteral("Журнал посещаемости детей"));
        QCOMPARE(s.values.value(QStringLiteral("A4")), QStringLiteral("Группа: Ромашка"));
        for (const char *ref : {"A1:F1", "A2:F2", "A3:F3", "A4:F4"})
            QVERIFY2(s.merged.contains(QLatin1String(ref)), ref);
        // A blank row, then the header: merged down, merged across.
        QCOMPARE(s.values.value(QStringLiteral("A6")), QStringLiteral("№"));
        QVERIFY(s.merged.contains(QStringLiteral("A6:A7")));
        QCOMPARE(s.values.value(QStringLiteral("D6")), QStringLiteral("Дни"));
        QVERIFY(s.merged.contains(QStringLiteral("D6:E6")));
        QCOMPARE(s.values.value(QStringLiteral("D7")), QStringLiteral("Пн 1"));
        // The sub-heading across the width, then the rows with typed values.
        QCOMPARE(s.values.value(QStringLiteral("A8")), QStringLiteral("Группа Ромашка"));
        QVERIFY(s.merged.contains(QStringLiteral("A8:F8")));
        QCOMPARE(s.values.value(QStringLiteral("B9")), QStringLiteral("Ребенок0001 Фамилия"));
        QCOMPARE(s.values.value(QStringLiteral("A9")), QStringLiteral("1"));
        // The child number is kept as a numeric cell, not the text "1".
        QVERIFY(s.numbers.contains(QStringLiteral("A9")));
        // 02.02.2019 as a serial day number.
        QCOMPARE(s.values.value(QStringLiteral("C9")), QStringLiteral("43498"));
        QCOMPARE(s.values.value(QStringLiteral("A11")), QStringLiteral("Всего детодней"));
        QVERIFY(s.merged.contains(QStringLiteral("A11:E11")));
        // The total keeps its full value; its two decimals show only in the display format, not in
        // the stored number.
        QCOMPARE(s.values.value(QStringLiteral("F11")), QStringLiteral("2.5"));
        QVERIFY(s.xml.contains(QStringLiteral("orientation=\"landscape\"")));
        // fitToHeight="0" lets the sheet run to as many pages as it needs in height.
        QVERIFY(s.xml.contains(QStringLiteral("fitToHeight=\"0\"")));
        QVERIFY(s.xml.contains(QStringLiteral("paperSize=\"9\"")));
        // The header rows print on every page.
        QVERIFY2(s.workbookXml.contains(QStringLiteral("_xlnm.Print_Titles")), qPrintable(s.workbookXml));
        // Rows 6 and 7 are the two header rows, so both repeat at the top of each printed page.
        QVERIFY(s.workbookXml.contains(QStringLiteral("$6:$7")));
        bool signature = false;
        // The signature's row depends on the table length, so any cell that starts with it is
        // accepted.
        for (const QString &v : s.values)
            signature = signature || v.startsWith(QStringLiteral("Медицинская сестра"));
        QVERIFY(signature);
    }

    // Temperatures, doses, heights, sums and dates are stored as numbers and
    // dates with the format that shows them as printed, whether the builder
    // handed over a typed value or the text a journal's grid shows; other
    // texts stay texts, and day zero is an empty cell.
    void workbookStoresNumbersAndDates_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("decimals");
        // An empty type means a numeric cell, dates included; "s" means the value is stored as a
        // shared text.
        QTest::addColumn<QString>("type");       // "s": text; "": a number (dates too)
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("money");
        // Every sum of money in one format, whatever its size, type or kopecks.
        const char *money = "#,##0.00";
        // Every money row expects "#,##0.00", whether the value is a double or an integer, whole
        // or with kopecks, below one or negative.
        QTest::newRow("money 3200") << QVariant(3200.0) << -1 << "" << "3200" << money << true;
        QTest::newRow("money 136935") << QVariant(136935.0) << -1 << "" << "136935" << money << true;
        QTest::newRow("money as a whole number") << QVariant(qint64(6600)) << -1 << "" << "6600" << money << true;
        QTest::newRow("money with kopecks") << QVariant(84880.5) << 1 << "" << "84880.5" << money << true;
        QTest::newRow("money below a rouble") << QVariant(0.25) << -1 << "" << "0.25" << money << true;
        QTest::newRow("money owed") << QVariant(-45.5) << -1 << "" << "-45.5" << money << true;
        QTest::newRow("temperature as shown") << QVariant(QStringLiteral("36,6")) << -1 << "" << "36.6" << "0.0" << false;
        QTest::newRow("dose as shown") << QVariant(QStringLiteral("0,5")) << -1 << "" << "0.5" << "0.0" << false;
        QTest::newRow("height as shown") << QVariant(QStringLiteral("104")) << -1 << "" << "104" << "General" << false;
        QTest::newRow("negative as shown") << QVariant(QStringLiteral("-2")) << -1 << "" << "-2" << "General" << false;
        // The grid's text with a space grouping and a decimal comma is parsed back to 136935 and
        // gets the grouped two-decimal format.
        QTest::newRow("grouped number as shown")
            << QVariant(QStringLiteral("136 935,00")) << -1 << "" << "136935" << "#,##0.00" << false;
        QTest::newRow("two decimals, grouped") << QVariant(136935.0) << 2 << "" << "136935" << "#,##0.00" << false;
        QTest::newRow("two decimals") << QVariant(136.5) << 2 << "" << "136.5" << "0.00" << false;
        QTest::newRow("weight") << QVariant(17.25) << -1 << "" << "17.25" << "0.00" << false;
        QTest::newRow("count") << QVariant(qint64(12)) << -1 << "" << "12" << "General" << false;
        QTest::newRow("date") << QVariant(QDate(2019, 4, 17)) << -1 << "" << "43572" << "dd.mm.yyyy" << false;
        QTest::newRow("date as shown") << QVariant(QStringLiteral("17.04.2019")) << -1 << "" << "43572" << "dd.mm.yyyy" << false;
        // Day zero is stored as an empty cell, so it is neither numeric nor holds "0".
        QTest::newRow("day zero") << QVariant(QDate(1899, 12, 30)) << -1 << "" << "" << "General" << false;
        QTest::newRow("mark") << QVariant(QStringLiteral("+")) << -1 << "s" << "+" << "General" << false;
        // A leading zero or a long digit string such as a phone must stay text, or the number
        // conversion would drop or reformat its digits.
        QTest::newRow("number with a leading zero") << QVariant(QStringLiteral("007")) << -1 << "s" << "007" << "General" << false;
        QTest::newRow("phone") << QVariant(QStringLiteral("89001234567")) << -1 << "s" << "89001234567" << "General" << false;
        // A number followed by words is not parsed; the whole text is kept as shown.
        QTest::newRow("text with a number") << QVariant(QStringLiteral("36,6 утром")) << -1 << "s" << "36,6 утром"
                                            << "General" << false;
    }
    void workbookStoresNumbersAndDates()
    {
        QFETCH(QVariant, value);
        TestEnv env;
        Document d;
        d.titleLines = {QStringLiteral("Проверка")};
        Table t;
        t.columns = {Column{12, Align::Right}};
        Cell c(value);
        // FETCHED reads the data columns that are used only once here, alongside QFETCH for the
        // value.
        c.decimals = FETCHED(int, decimals);
        c.money = FETCHED(bool, money);
        t.addRow({c});
        d.tables.append(t);
        const QString book = env.path(QStringLiteral("types.xlsx"));
        QString error;
        QVERIFY2(WriteWorkbook(d, book, &error), qPrintable(error));
        // The title in row 1, a blank row, then the cell in A3.
        const Sheet s = Sheet::read(book);
        const QString a3 = QStringLiteral("A3");
        // A3 counts as numeric only for rows of type "" that also store a value, so the day-zero
        // row, whose cell is empty, expects no numeric entry.
        QCOMPARE(s.numbers.contains(a3), FETCHED(QString, type).isEmpty() && s.values.contains(a3));
        QCOMPARE(s.values.value(a3), FETCHED(QString, stored));
        QCOMPARE(s.formats.value(a3), FETCHED(QString, format));
    }

    // A cell takes at most 32,767 characters: a longer text (a note of many
    // pages) is stored cut there, ending in "…", and the workbook is still
    // written; a text at the limit stays whole. Counted in characters, so
    // Cyrillic (two bytes each) and characters outside the BMP (two UTF-16
    // units each) reach the limit as Latin letters do.
    void workbookCellsTakeTextsUpToTheirLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inTitle");
        const QString cyrillic = QStringLiteral("ж");
        // One character outside the BMP takes two UTF-16 units, so 32,767 of them are 65,534
        // QChars but still sit exactly at the limit.
        const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
        // Each length is tried both as the title, written to A1, and as a body cell, written to
        // A3.
        for (const bool title : {false, true}) {
            const char *where = title ? "title" : "cell";
            QTest::addRow("%s, Latin at the limit", where) << QString(32767, QLatin1Char('a')) << title;
            QTest::addRow("%s, Cyrillic at the limit", where) << cyrillic.repeated(32767) << title;
            // 99,000 Cyrillic letters are well past the limit; 32,768 characters outside the BMP
            // exceed it by just one.
            QTest::addRow("%s, Cyrillic past the limit", where) << cyrillic.repeated(99000) << title;
            QTest::addRow("%s, outside the BMP at the limit", where) << emoji.repeated(32767) << title;
            QTest::addRow("%s, outside the BMP past the limit", where) << emoji.repeated(32768) << title;
        }
    }
    void workbookCellsTakeTextsUpToTheirLimit()
    {
        QFETCH(QString, text);
        QFETCH(bool, inTitle);
        TestEnv env;
        Document d;
        d.titleLines = {inTitle ? text : QStringLiteral("Проверка")};
        Table t;
        t.columns = {Column{12, Align::Left}};
        t.addRow({Cell(inTitle ? QStringLiteral("строка") : text)});
        d.tables.append(t);
        const QString book = env.path(QStringLiteral("long.xlsx"));
        QString error;
        QVERIFY2(WriteWorkbook(d, book, &error), qPrintable(error));
        const Sheet s = Sheet::read(book);
        const QString stored = s.values.value(inTitle ? QStringLiteral("A1") : QStringLiteral("A3"));
        // Lengths are compared in code points, not QChars, so characters outside the BMP count
        // once.
        const QList<uint> characters = text.toUcs4();
        if (characters.size() <= 32767) {
            QCOMPARE(stored, text);
        } else {
            // A cut text holds exactly 32,767 code points including the closing "…", so 32,766
            // characters of the source survive and must be its start.
            QCOMPARE(stored.toUcs4().size(), qsizetype(32767));
            QVERIFY(stored.endsWith(QChar(0x2026)));
            QVERIFY(text.startsWith(stored.chopped(1)));
        }
    }

    // A missing date is stored as day zero (30.12.1899): every place that
    // shows a date shows none for it, and a real date as it is.
    void dayZeroIsShownAsNoDate_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        // Each place formats the same two dates, day zero and a real day; the two extra rows add a
        // time of day to check that day zero drops only the date part.
        for (const char *place : {"format", "date picker", "printed date", "date cell", "value cell"}) {
            QTest::addRow("%s, day zero", place) << QString::fromLatin1(place) << QDate(1899, 12, 30) << QString();
            QTest::addRow("%s, a day", place) << QString::fromLatin1(place) << QDate(2019, 4, 1)
                                              << QStringLiteral("01.04.2019");
        }
        QTest::newRow("time of day alone") << "date and time" << QDate(1899, 12, 30) << "9:30:00";
        QTest::newRow("date and time") << "date and time" << QDate(2019, 4, 1) << "01.04.2019 9:30:00";
    }
    void dayZeroIsShownAsNoDate()
    {
        QFETCH(QString, place);
        QFETCH(QDate, date);
        QString shown;
        if (place == QLatin1String("format")) {
            shown = ui::formatDate(date);
        } else if (place == QLatin1String("date and time")) {
            shown = ui::formatDateTime(QDateTime(date, QTime(9, 30)));
        } else if (place == QLatin1String("date picker")) {
            ui::DatePicker picker;
            picker.setDate(date);
            // The picker must count day zero as empty by the same rule as ui::isEmptyDate, not
            // just show an empty field.
            QCOMPARE(picker.isEmpty(), ui::isEmptyDate(date));
            shown = picker.lineEdit()->text();
        } else if (place == QLatin1String("printed date")) {
            // The printed cell, the date cell and the value cell each build their text from their
            // own value type, so each path is checked separately.
            shown = Cell(QVariant(date)).text();
        } else if (place == QLatin1String("date cell")) {
            shown = DateCell(jet::Value(date)).text();
        } else {
            shown = ValueCell(jet::Value(date)).text();
        }
        QCOMPARE(shown, FETCHED(QString, shown));
    }

    void workbookPathIsNewAndSafe()
    {
        // The TestEnv clock is fixed, so the time in the file name is known.
        TestEnv env(QDateTime(QDate(2024, 3, 15), QTime(10, 5, 7)));
        Document d = sampleDocument(1, Orientation::Portrait);
        // The colon, slash and question mark in the form name cannot go into a file name; the
        // expected name drops them, leaving "Журнал дети группы".
        d.formName = QStringLiteral("Журнал: дети/группы?");
        const QString folder = QDir(env.dataFolder()).filePath(QStringLiteral("Документы"));
        // NewWorkbookPath creates "Документы" in the data folder, which is checked before anything
        // is saved, and puts the date and the time with dashes after the cleaned name.
        const QString first = NewWorkbookPath(d);
        QCOMPARE(first, QDir(folder).filePath(QStringLiteral("Журнал дети группы 15.03.2024 10-05-07.xlsx")));
        QVERIFY(QFileInfo(folder).isDir());

        QString written, error;
        QVERIFY2(SaveWorkbook(d, &written, &error), qPrintable(error));
        QCOMPARE(written, first);
        QVERIFY(QFileInfo(written).size() > 0);
        // A successful save asks the environment to open the workbook exactly once, with the path
        // of the file just written.
        QCOMPARE(env.processes().size(), 1);
        QCOMPARE(env.processes().first().kind, ui::ProcessRequest::Kind::Open);
        QCOMPARE(env.processes().first().url.toLocalFile(), written);

        // The same second again: a new name, the first file untouched.
        const QByteArray before = [&] {
            QFile f(first);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The clock has not moved, so the second save hits the same name and must take " (2)"
        // instead of overwriting the first file, whose bytes are compared afterwards.
        QString second;
        QVERIFY(SaveWorkbook(d, &second, &error));
        QCOMPARE(second, QDir(folder).filePath(QStringLiteral("Журнал дети группы 15.03.2024 10-05-07 (2).xlsx")));
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // Written but not opened: the caller hears where the file is.
        env.setProcessResult(false);
        QString third;
        QVERIFY(!SaveWorkbook(d, &third, &error));
        QVERIFY(QFile::exists(third));
        QVERIFY(error.contains(QFileInfo(third).fileName()));
    }

    // An empty form names the period only when it was built for one.
    void emptyDocumentsAndErrorsAreMessages_data()
    {
        QTest::addColumn<bool>("periodic");
        QTest::addColumn<QString>("message");
        QTest::newRow("for a period") << true << "Нет данных для печати за выбранный период.";
        QTest::newRow("without a period") << false << "Нет данных для печати.";
    }
    void emptyDocumentsAndErrorsAreMessages()
    {
        TestEnv env;
        ScriptedMessages script;
        script.expect(FETCHED(QString, message));
        script.expect(QStringLiteral("Ошибка чтения"));
        Document empty = sampleDocument(0, Orientation::Portrait);
        // Clearing the body after building leaves a form with a header and a sub-heading but no
        // rows, which Present must treat as having nothing to print.
        empty.tables.first().body.clear();
        empty.periodic = FETCHED(bool, periodic);
        Present(empty);
        PresentError(QStringLiteral("Ошибка чтения"));
        // The "no data" message is informational and the read error critical; no other dialog may
        // reach the environment unanswered.
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[0].icon, ui::Icon::Information);
        QCOMPARE(script.shown()[1].icon, ui::Icon::Critical);
        QCOMPARE(env.unhandledDialogs(), 0);
    }

    // The preview opens modally with the pages, turns the page, saves a PDF
    // through its file dialog and a workbook into "Документы".
    void previewShowsPagesAndSaves()
    {
        TestEnv env;
        const QString pdf = env.path(QStringLiteral("from preview.pdf"));
        int previews = 0, pageCount = 0;
        bool landscape = false;
        // Every modal dialog comes to this handler: a file dialog gets the PDF path and is
        // accepted, anything else must be the preview window, which is then driven step by step.
        ui::ScopedModalHandler handler([&](QDialog *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                files->selectFile(pdf);
                static_cast<QDialog *>(files)->accept();
                return;
            }
            auto *w = qobject_cast<PreviewWindow *>(dialog);
            QVERIFY(w);
            ++previews;
            // The pages are laid out only after updatePreview and the pending events, so pageCount
            // is read after both.
            w->preview()->updatePreview();
            QCoreApplication::processEvents();
            pageCount = w->preview()->pageCount();
            // The screenshot goes into a "shots" folder beside the test binary, created on demand.
            const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
            QDir().mkpath(shots);
            QVERIFY(w->grab().save(shots + QStringLiteral("/preview_journal.png")));
            // The orientation is switched before the PDF is saved, so the PDF must come out
            // landscape; its size is checked below.
            w->landscapeAction->trigger();
            landscape = w->shownDocument().orientation == Orientation::Landscape;
            w->pdfAction->trigger();
            // Saving the workbook from the preview goes through SaveWorkbook and so requests
            // opening the file, which is the single process counted afterwards; saving the PDF
            // requests none.
            w->workbookAction->trigger();
        });
        // 120 rows make the portrait preview run to at least two pages.
        Present(sampleDocument(120, Orientation::Portrait));
        QCOMPARE(previews, 1);
        QVERIFY2(pageCount >= 2, qPrintable(QString::number(pageCount)));
        QVERIFY(landscape);
        QString size;
        QVERIFY(pdfPages(pdf, &size) >= 2);
        QCOMPARE(size, QStringLiteral("842x595"));
        QCOMPARE(env.processes().size(), 1);
        QVERIFY(env.processes().first().url.toLocalFile().endsWith(QStringLiteral(".xlsx")));
    }

    // A PDF is never written over the working database, under any of its names.
    void pdfNeverReplacesTheWorkingDatabase()
    {
        TestEnv env;
        const QString working = env.path(QStringLiteral("kelmo.mdb"));
        std::unique_ptr<jet::Database> db = jet::Database::create(working);
        QVERIFY(db && db->execute(QStringLiteral("CREATE TABLE t (a LONG)")));
        // A hard link gives the working database a second name that ends in ".pdf", so the check
        // cannot rely on the name or extension alone.
        const QString link = env.path(QStringLiteral("отчёт.pdf"));
        QCOMPARE(::link(QFile::encodeName(working).constData(), QFile::encodeName(link).constData()), 0);
        const QByteArray before = [&] {
            QFile f(working);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The window is built directly rather than through Present, and the handler below answers
        // only the file dialog that savePdf opens.
        PreviewWindow window(sampleDocument(5, Orientation::Portrait));
        ui::ScopedModalHandler handler([&](QDialog *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                // The user has confirmed the dialog's own question to replace it.
                files->setOption(QFileDialog::DontConfirmOverwrite, true);
                files->selectFile(link);
                static_cast<QDialog *>(files)->accept();
            }
        });
        ScriptedMessages boxes;
        // The expected message names the chosen link, i.e. the name under which the working
        // database was picked.
        boxes.expect(core::WorkingDatabaseChosenText(link));
        window.savePdf();
        QFile after(working);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Equal bytes show that nothing was written through the link; the insert after it shows
        // the database still opens and takes writes.
        QCOMPARE(after.readAll(), before);
        QVERIFY(db->execute(QStringLiteral("INSERT INTO t (a) VALUES (1)")));
    }
};

// Creates the application object that the preview window and dialogs need, then runs every private
// slot in declaration order, with data functions feeding their tests.
QTEST_MAIN(TestOutput)
#include "tst_output.moc"
