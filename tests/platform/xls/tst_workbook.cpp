// The workbook reader on workbooks written by the test itself: texts, numbers,
// dates, formulas, merged areas, the active sheet and the last cell; refused
// and damaged files; and a few thousand mutated files that must never crash it.
#include "platform/xls/workbook.h"
#include "platform/xls/xlsfixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using xlsfixture::WorkbookWriter;

namespace {

// Opens the writer's compound file from memory under the name test.xls, which the refusal messages
// quote. The error is copied out only when the caller asks for it.
std::unique_ptr<xls::Workbook> load(const WorkbookWriter &w, xls::Error *error = nullptr)
{
    xls::Error e;
    auto book = xls::Workbook::openData(w.file(), QStringLiteral("test.xls"), &e);
    if (error)
        *error = e;
    return book;
}

// A workbook with a bit of everything, the base of the damaged-file tests.
WorkbookWriter richWorkbook()
{
    WorkbookWriter w;
    // A limit of 64 bytes forces the shared strings across many CONTINUE records.
    w.setSstRecordLimit(64);
    // Arguments run first row, first column, last row, last column, so this merges columns 1 to 4
    // of row 1.
    w.merge(1, 1, 1, 4);
    w.text(1, 1, QStringLiteral("Группа: Ромашка год жизни - 3"));
    w.text(3, 1, QStringLiteral("Фамилия"));
    w.label(3, 2, QStringLiteral("Имя"));
    w.date(4, 3, QDate(2020, 3, 12));
    w.number(4, 4, 1.5);
    // Two RK values in one record; the second is stored in hundredths.
    w.mulRk(5, 1, {xlsfixture::rkInteger(7), xlsfixture::rkInteger(1234, true)});
    w.formulaText(6, 1, QStringLiteral("итог"));
    w.boolErr(6, 2, 0x07, true);
    // Forty long strings make the stream long enough that the tests that cut 30 bytes off the end
    // cut inside the sheet.
    for (int i = 0; i < 40; ++i)
        w.text(10 + i, 1, QStringLiteral("Строка номер %1 с длинным текстом").arg(i));
    return w;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sharedStringsAcrossContinue_data();
    void sharedStringsAcrossContinue();
    void numbers_data();
    void numbers();
    void datesByFormat_data();
    void datesByFormat();
    void date1904();
    void formulasAndBooleans();
    void mergedAreas();
    void mergedAreaIndex();
    void activeSheetAndLastCell();
    void emptySheet();
    void fileOnDisk_data();
    void fileOnDisk();
    void refusedFiles_data();
    void refusedFiles();
    void mutatedFilesNeverCrash();
};

void TestWorkbook::sharedStringsAcrossContinue_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("count");
    // Tiny records split nearly every string; the real limit needs a shared
    // string table of more than 8 KB to reach a CONTINUE.
    QTest::newRow("split every few bytes") << 24 << 30;
    // 400 strings of this length go past the real record size, so at least one CONTINUE appears.
    QTest::newRow("Excel's record size") << WorkbookWriter::kMaxRecord << 400;
}

void TestWorkbook::sharedStringsAcrossContinue()
{
    QFETCH(int, limit);
    QFETCH(int, count);
    WorkbookWriter w;
    w.setSstRecordLimit(limit);
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        // Cyrillic takes two bytes a character, Latin one: both must survive
        // a split, which may switch the width.
        const QString s = i % 2 ? QStringLiteral("Иванова Мария Сергеевна %1").arg(i)
                                : QStringLiteral("Latin text number %1 with some length").arg(i);
        expected.append(s);
        // Rows start at 1, so string i lands in row i + 1.
        w.text(i + 1, 1, s);
    }
    // The string after the rich-text one shows that its formatting data is stepped over rather
    // than read as text.
    w.richText(count + 1, 1, QStringLiteral("жирный курсив"), 3, 10);
    w.text(count + 2, 1, QStringLiteral("после форматированной"));
    // A LABEL holds its text in the cell itself rather than in the shared string table.
    w.label(count + 3, 1, QStringLiteral("Прямо в ячейке"));
    const auto book = load(w);
    QVERIFY(book);
    const xls::Sheet &sheet = book->activeSheet();
    for (int i = 0; i < count; ++i)
        QCOMPARE(sheet.text(i + 1, 1), expected.at(i));
    QCOMPARE(sheet.text(count + 1, 1), QStringLiteral("жирный курсив"));
    QCOMPARE(sheet.text(count + 2, 1), QStringLiteral("после форматированной"));
    QCOMPARE(sheet.text(count + 3, 1), QStringLiteral("Прямо в ячейке"));
}

void TestWorkbook::numbers_data()
{
    QTest::addColumn<int>("kind");   // 0 NUMBER, 1 RK
    QTest::addColumn<double>("number");
    QTest::addColumn<quint32>("rk");
    QTest::addColumn<QString>("text");
    // Texts use a comma as the decimal separator.
    QTest::newRow("fraction") << 0 << 1.5 << 0u << "1,5";
    QTest::newRow("negative") << 0 << -2.25 << 0u << "-2,25";
    QTest::newRow("whole") << 0 << 1000000.0 << 0u << "1000000";
    // 0.1 + 0.2 is not exactly 0.3 as a double, but at fifteen significant digits it shows as 0,3.
    QTest::newRow("fifteen digits") << 0 << 0.1 + 0.2 << 0u << "0,3";
    // Large values are shown in exponent form.
    QTest::newRow("huge") << 0 << 1e20 << 0u << "1E+20";
    QTest::newRow("zero") << 0 << 0.0 << 0u << "0";
    QTest::newRow("rk integer") << 1 << 0.0 << xlsfixture::rkInteger(42) << "42";
    QTest::newRow("rk negative") << 1 << 0.0 << xlsfixture::rkInteger(-17) << "-17";
    // 1234 in hundredths reads as 12,34.
    QTest::newRow("rk hundredths") << 1 << 0.0 << xlsfixture::rkInteger(1234, true) << "12,34";
    QTest::newRow("rk double") << 1 << 0.0 << xlsfixture::rkDouble(2.5) << "2,5";
    // 150 in hundredths reads as 1,5.
    QTest::newRow("rk double hundredths") << 1 << 0.0 << xlsfixture::rkDouble(150.0, true) << "1,5";
}

void TestWorkbook::numbers()
{
    QFETCH(int, kind);
    QFETCH(double, number);
    QFETCH(quint32, rk);
    QFETCH(QString, text);
    WorkbookWriter w;
    if (kind == 0)
        w.number(2, 3, number);
    else
        w.rk(2, 3, rk);
    const auto book = load(w);
    QVERIFY(book);
    QCOMPARE(book->activeSheet().text(2, 3), text);
    // A cell written without a format reports General.
    QCOMPARE(book->activeSheet().numberFormat(2, 3), QStringLiteral("General"));
}

void TestWorkbook::datesByFormat_data()
{
    QTest::addColumn<QString>("customFormat");   // empty: the built-in index below
    QTest::addColumn<int>("builtIn");
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("text");
    QTest::newRow("short date") << QString() << 14 << 43902.0 << "12.03.2020";
    // 0.4375 of a day is 10.5 hours, which shows as 10:30:00.
    QTest::newRow("date and time") << QString() << 22 << 43902.4375 << "12.03.2020 10:30:00";
    QTest::newRow("time alone") << QString() << 21 << 0.5 << "12:00:00";
    // 1.25 is one day plus six hours, so this format shows a date and time rather than an hour
    // count.
    QTest::newRow("elapsed time") << QString() << 46 << 1.25 << "01.01.1900 6:00:00";
    // Format 2 is a number format, so a date serial stays a plain number.
    QTest::newRow("two-decimal number") << QString() << 2 << 43902.0 << "43902";
    QTest::newRow("percent") << QString() << 9 << 0.15 << "0,15";
    QTest::newRow("custom date") << "dd/mm/yy;@" << 0 << 45000.0 << "15.03.2023";
    // A bracketed prefix in front of the date letters still leaves a date format.
    QTest::newRow("custom month name") << "[$-419]mmmm yyyy" << 0 << 45000.0 << "15.03.2023";
    QTest::newRow("custom time") << "hh:mm" << 0 << 0.75 << "18:00:00";
    // Letters inside quotes are literal text, so they do not make the format a date.
    QTest::newRow("quoted letters are no date") << "0\" дней\"" << 0 << 12.0 << "12";
    QTest::newRow("escaped letter is no date") << "0\\d" << 0 << 3.0 << "3";
    // A bracketed colour is not a date either.
    QTest::newRow("colour is no date") << "[Red]0.00" << 0 << 2.5 << "2,5";
    // A negative serial has no date and is shown as the number.
    QTest::newRow("before the epoch") << "dd.mm.yyyy" << 0 << -3.0 << "-3";
    QTest::newRow("early 1900") << "dd.mm.yyyy" << 0 << 1.0 << "01.01.1900";
    // The expected text sits one day behind a plain count from serial 1, so the reader corrects
    // for the extra day in Excel's 1900 count from serial 61 on.
    QTest::newRow("first day Excel counts right") << "dd.mm.yyyy" << 0 << 61.0 << "01.03.1900";
}

void TestWorkbook::datesByFormat()
{
    QFETCH(QString, customFormat);
    QFETCH(int, builtIn);
    QFETCH(double, serial);
    QFETCH(QString, text);
    WorkbookWriter w;
    // Both calls return an XF index; a built-in format is referred to by number, a custom one by
    // its string.
    const int xf = customFormat.isEmpty() ? w.addXf(builtIn) : w.addFormat(customFormat);
    // The fourth argument is the sheet index and the fifth the XF.
    w.number(1, 1, serial, 0, xf);
    const auto book = load(w);
    QVERIFY(book);
    QCOMPARE(book->activeSheet().text(1, 1), text);
    if (!customFormat.isEmpty())
        QCOMPARE(book->activeSheet().numberFormat(1, 1), customFormat);
}

void TestWorkbook::date1904()
{
    WorkbookWriter w;
    // In the 1904 system serial 0 is the first day, so the same serial reads as a later date than
    // in the 1900 system.
    w.setDate1904(true);
    w.number(1, 1, 0.0, 0, w.dateXf());
    w.number(1, 2, 42440.0, 0, w.dateXf());
    const auto book = load(w);
    QVERIFY(book);
    QCOMPARE(book->activeSheet().text(1, 1), QStringLiteral("01.01.1904"));
    QCOMPARE(book->activeSheet().text(1, 2), QStringLiteral("12.03.2020"));
}

void TestWorkbook::formulasAndBooleans()
{
    WorkbookWriter w;
    w.formulaNumber(1, 1, 7.5);
    // A formula's cached number is formatted through its XF like a plain number.
    w.formulaNumber(1, 2, 43902.0, 0, w.dateXf());
    w.formulaText(1, 3, QStringLiteral("Ромашка"));
    w.formulaBool(1, 4, true);
    w.boolErr(2, 1, 1, false);
    w.boolErr(2, 2, 0, false);
    // The last argument marks the value as an error code; code 0x2A is expected to read #N/A and
    // 0x07 #DIV/0!.
    w.boolErr(2, 3, 0x2A, true);
    w.boolErr(2, 4, 0x07, true);
    const auto book = load(w);
    QVERIFY(book);
    const xls::Sheet &s = book->activeSheet();
    const QStringList row1{s.text(1, 1), s.text(1, 2), s.text(1, 3), s.text(1, 4)};
    const QStringList row2{s.text(2, 1), s.text(2, 2), s.text(2, 3), s.text(2, 4)};
    QCOMPARE(row1, (QStringList{"7,5", "12.03.2020", "Ромашка", "True"}));
    // Without the error flag, 1 and 0 read as True and False.
    QCOMPARE(row2, (QStringList{"True", "False", "#N/A", "#DIV/0!"}));
}

void TestWorkbook::mergedAreas()
{
    WorkbookWriter w;
    w.merge(1, 1, 1, 5);
    w.text(1, 1, QStringLiteral("Группа: Ромашка"));
    w.merge(3, 8, 4, 10);
    w.text(3, 8, QStringLiteral("Диагноз"));
    w.text(2, 2, QStringLiteral("одна"));
    const auto book = load(w);
    QVERIFY(book);
    const xls::Sheet &s = book->activeSheet();
    QCOMPARE(s.mergedAreas().size(), 2);
    // Any cell inside an area finds that area, not just its top-left cell.
    const xls::MergedArea *title = s.mergeArea(1, 3);
    QVERIFY(title);
    QCOMPARE(title->firstRow, 1);
    QCOMPARE(title->firstColumn, 1);
    QCOMPARE(title->lastColumn, 5);
    QCOMPARE(s.text(title->firstRow, title->firstColumn), QStringLiteral("Группа: Ромашка"));
    QCOMPARE(s.text(1, 3), QString());   // only the top-left cell holds the text
    const xls::MergedArea *block = s.mergeArea(4, 10);
    QVERIFY(block);
    QCOMPARE(block->firstRow, 3);
    QCOMPARE(block->firstColumn, 8);
    QVERIFY(!s.mergeArea(2, 2));
    QVERIFY(!s.mergeArea(1, 6));
    // One row below the block is outside it.
    QVERIFY(!s.mergeArea(5, 8));
}

// The index gives what a search of every area in file order gives, also for
// areas that overlap (a hostile file) and areas many rows tall; and the last
// cell showing a text counts merged areas by their top-left cell.
void TestWorkbook::mergedAreaIndex()
{
    // A fixed seed makes the random areas and probes the same on every run.
    QRandomGenerator random(20240316);
    WorkbookWriter w;
    QList<xls::MergedArea> written;
    for (int i = 0; i < 3000; ++i) {
        xls::MergedArea a;
        // One area in ten starts anywhere in the sheet; the rest crowd into the first 400 rows, so
        // many of them overlap.
        a.firstRow = 1 + int(random.bounded(i % 10 == 0 ? 65536 : 400));
        a.firstColumn = 1 + int(random.bounded(256));
        // One area in seven may reach down to the last row.
        const int height = i % 7 == 0 ? int(random.bounded(65537 - a.firstRow)) : int(random.bounded(4));
        a.lastRow = a.firstRow + height;
        // One area in five is wide; the last column is capped at 256.
        a.lastColumn = std::min(256, a.firstColumn + int(random.bounded(i % 5 == 0 ? 200 : 3)));
        // An area of a single cell is made one column wider.
        if (a.firstRow == a.lastRow && a.firstColumn == a.lastColumn)
            ++a.lastColumn;
        // Widening from column 256 goes past the sheet, so that area is dropped.
        if (a.lastColumn > 256)
            a.firstColumn = a.lastColumn = 0;   // not written
        if (a.firstColumn == 0)
            continue;
        w.mergeOnly(a.firstRow, a.firstColumn, a.lastRow, a.lastColumn);
        written.append(a);
    }
    w.text(3, 3, QStringLiteral("x"));
    w.blank(65536, 256);
    const auto book = load(w);
    QVERIFY(book);
    const xls::Sheet &s = book->activeSheet();
    QCOMPARE(s.mergedAreas().size(), written.size());
    // The reference is a linear search in file order, so when areas overlap the earliest one wins.
    auto firstHolding = [&](int row, int column) -> const xls::MergedArea * {
        for (const xls::MergedArea &a : s.mergedAreas())
            if (a.contains(row, column))
                return &a;
        return nullptr;
    };
    QList<QPoint> probes;
    // Probes hit each area's corners and the cells just past it to the right and below.
    for (const xls::MergedArea &a : std::as_const(written))
        probes << QPoint(a.firstColumn, a.firstRow) << QPoint(a.lastColumn, a.lastRow)
               << QPoint(a.lastColumn + 1, a.lastRow) << QPoint(a.firstColumn, a.lastRow + 1);
    // Half of the random probes stay in the first 500 rows, where the areas are densest.
    for (int i = 0; i < 20000; ++i)
        probes << QPoint(1 + int(random.bounded(256)), 1 + int(random.bounded(i % 2 ? 65536 : 500)));
    for (const QPoint &p : std::as_const(probes))
        QVERIFY2(s.mergeArea(p.y(), p.x()) == firstHolding(p.y(), p.x()),
                 qPrintable(QStringLiteral("row %1, column %2").arg(p.y()).arg(p.x())));
    QVERIFY(!s.mergeArea(0, 1));
    QVERIFY(!s.mergeArea(65537, 1));
    // Row 0, row 65537 and column 257 lie outside the sheet and never find an area.
    QVERIFY(!s.mergeArea(1, 257));

    // The one text lies at C3; areas starting there reach further.
    int lastRow = 3, lastColumn = 3;
    for (const xls::MergedArea &a : std::as_const(written))
        if (a.firstRow == 3 && a.firstColumn == 3)
            lastRow = std::max(lastRow, a.lastRow), lastColumn = std::max(lastColumn, a.lastColumn);
    // lastRow counts the blank cell at the last row, while lastDataRow and lastDataColumn count
    // only the text and the areas anchored on it.
    QCOMPARE(s.lastRow(), 65536);
    QCOMPARE(s.lastDataRow(), lastRow);
    QCOMPARE(s.lastDataColumn(), lastColumn);
}

void TestWorkbook::activeSheetAndLastCell()
{
    WorkbookWriter w(QStringLiteral("Первый"));
    // addSheet returns the new sheet's index, which the cell writers take as their last argument.
    const int second = w.addSheet(QStringLiteral("Дети"));
    w.text(1, 1, QStringLiteral("не этот"));
    w.text(2, 2, QStringLiteral("Фамилия"), second);
    w.number(5, 3, 1, second);
    // A run of blanks from column 2 to column 7 in row 9 sets the last row to 9 and the last
    // column to 7.
    w.mulBlank(9, 2, 7, second);   // formatted blanks count as used
    w.setActive(second);
    const auto book = load(w);
    QVERIFY(book);
    QCOMPARE(book->sheetNames(), (QStringList{"Первый", "Дети"}));
    QCOMPARE(book->activeSheetIndex(), 1);
    const xls::Sheet &s = book->activeSheet();
    QCOMPARE(s.name(), QStringLiteral("Дети"));
    QCOMPARE(s.text(2, 2), QStringLiteral("Фамилия"));
    QCOMPARE(s.text(1, 1), QString());
    QCOMPARE(s.lastRow(), 9);
    QCOMPARE(s.lastColumn(), 7);

    // A tab number past the last sheet falls back to the first.
    WorkbookWriter past;
    past.text(4, 2, QStringLiteral("x"));
    // The workbook has only one sheet, so tab 5 does not exist.
    past.setActive(5);
    const auto first = load(past);
    QVERIFY(first);
    QCOMPARE(first->activeSheetIndex(), 0);
    QCOMPARE(first->activeSheet().lastRow(), 4);
    QCOMPARE(first->activeSheet().lastColumn(), 2);
}

void TestWorkbook::emptySheet()
{
    const auto book = load(WorkbookWriter());
    QVERIFY(book);
    // An empty sheet still reports a last row and last column of 1.
    QCOMPARE(book->activeSheet().lastRow(), 1);
    QCOMPARE(book->activeSheet().lastColumn(), 1);
    QCOMPARE(book->activeSheet().text(1, 1), QString());
    QCOMPARE(book->activeSheet().text(0, 0), QString());
    // Reads outside the sheet return an empty string.
    QCOMPARE(book->activeSheet().text(70000, 300), QString());
}

void TestWorkbook::fileOnDisk_data()
{
    QTest::addColumn<int>("rows");
    // Below 4096 bytes the stream lives in the compound file's mini-stream.
    QTest::newRow("mini stream") << 3;
    // 800 rows push the stream past 4096 bytes, into regular sectors.
    QTest::newRow("big stream") << 800;
}

void TestWorkbook::fileOnDisk()
{
    QFETCH(int, rows);
    QTemporaryDir dir;
    WorkbookWriter w;
    for (int r = 1; r <= rows; ++r) {
        w.text(r, 1, QStringLiteral("Строка %1").arg(r));
        w.number(r, 2, r);
    }
    // The file name is Cyrillic, so the path has to reach the file system unchanged.
    const QString path = dir.filePath(QStringLiteral("книга.xls"));
    QVERIFY(w.save(path));
    xls::Error error;
    const auto book = xls::Workbook::open(path, &error);
    // On failure the error description becomes the failure message.
    QVERIFY2(book, qPrintable(error.description));
    QVERIFY(!error.isError());
    QCOMPARE(book->activeSheet().lastRow(), rows);
    QCOMPARE(book->activeSheet().text(rows, 1), QStringLiteral("Строка %1").arg(rows));
    QCOMPARE(book->activeSheet().text(rows, 2), QString::number(rows));
}

void TestWorkbook::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("description");
    const QString notWorkbook = QStringLiteral("Файл \"test.xls\" не является книгой Microsoft Excel.");
    const QString damaged = QStringLiteral("Книга \"test.xls\" повреждена.");
    const QString old = QStringLiteral("Книга \"test.xls\" сохранена в формате версии Excel старше 97; "
                                       "сохраните ее как книгу Excel 97-2003.");

    QTest::newRow("empty file") << QByteArray() << notWorkbook;
    QTest::newRow("text file") << QByteArray("Фамилия;Имя\nИванов;Петр\n") << notWorkbook;
    // A compound file whose only stream is not a workbook stream.
    QTest::newRow("other compound file")
        << WorkbookWriter::compoundFile(QStringLiteral("WordDocument"), QByteArray(600, 'x')) << notWorkbook;
    // A current stream stored under the name Book is reported as the older format.
    QTest::newRow("Excel 5 stream name")
        << WorkbookWriter::compoundFile(QStringLiteral("Book"), WorkbookWriter().stream()) << old;
    WorkbookWriter biff5;
    // A BOF version the reader treats as older than Excel 97, inside a stream with the usual name.
    biff5.setBofVersion(0x0500);
    QTest::newRow("Excel 5 records") << biff5.file() << old;
    WorkbookWriter encrypted;
    encrypted.setEncrypted(true);
    QTest::newRow("password") << encrypted.file()
                              << QStringLiteral("Книга \"test.xls\" защищена паролем.");
    WorkbookWriter chart;
    // The active sheet is added with a non-default kind and, as the expected message says, does
    // not hold cells.
    chart.setActive(chart.addSheet(QStringLiteral("Диаграмма"), 2));
    QTest::newRow("chart active") << chart.file()
                                  << QStringLiteral("Активный лист книги \"test.xls\" не является листом с ячейками.");
    const QByteArray stream = richWorkbook().stream();
    // The first 60 bytes end inside the workbook globals.
    QTest::newRow("stream cut in the globals")
        << WorkbookWriter::compoundFile(QStringLiteral("Workbook"), stream.left(60)) << damaged;
    QTest::newRow("stream cut in the sheet")
        << WorkbookWriter::compoundFile(QStringLiteral("Workbook"), stream.left(stream.size() - 30)) << damaged;
    // All-zero bytes give no valid record at all.
    QTest::newRow("no records") << WorkbookWriter::compoundFile(QStringLiteral("Workbook"), QByteArray(100, '\0'))
                                << damaged;
}

void TestWorkbook::refusedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, description);
    xls::Error error;
    QVERIFY(!xls::Workbook::openData(file, QStringLiteral("test.xls"), &error));
    // Every refusal uses the same error number; only the description tells the cases apart.
    QCOMPARE(error.number, xls::ErrCannotOpen);
    QCOMPARE(error.description, description);

    // A missing file says so by its name.
    QVERIFY(!xls::Workbook::open(QStringLiteral("/nonexistent/нет.xls"), &error));
    // The message names only the file, without its folder.
    QCOMPARE(error.description, QStringLiteral("Не удается открыть файл \"нет.xls\"."));
}

void TestWorkbook::mutatedFilesNeverCrash()
{
    const WorkbookWriter w = richWorkbook();
    const QByteArray stream = w.stream();
    const QByteArray file = w.file();
    // The unmutated stream must open, otherwise the mutations would test nothing.
    QVERIFY(xls::Workbook::openStream(stream, QStringLiteral("x"), nullptr));
    QRandomGenerator random(20240315);
    int opened = 0;
    // A book that opens must keep its last row within 1..65536 and its last column within 1..256,
    // and must answer reads; a refused one must report ErrCannotOpen.
    auto check = [&](const std::unique_ptr<xls::Workbook> &book, const xls::Error &error) {
        if (book) {
            ++opened;
            const xls::Sheet &s = book->activeSheet();
            QVERIFY(s.lastRow() >= 1 && s.lastRow() <= 65536);
            QVERIFY(s.lastColumn() >= 1 && s.lastColumn() <= 256);
            // Reads are capped at 60 rows and 8 columns to keep thousands of rounds fast.
            for (int r = 1; r <= qMin(s.lastRow(), 60); ++r)
                for (int c = 1; c <= qMin(s.lastColumn(), 8); ++c)
                    (void)s.text(r, c), (void)s.mergeArea(r, c);
        } else {
            QCOMPARE(error.number, xls::ErrCannotOpen);
        }
    };
    auto mutate = [&](QByteArray data) {
        switch (random.bounded(4)) {
        case 0:   // a few bytes changed
            for (int i = 0, n = 1 + random.bounded(8); i < n; ++i)
                data[random.bounded(int(data.size()))] = char(random.bounded(256));
            break;
        case 1:   // cut short
            data.truncate(random.bounded(int(data.size())));
            break;
        case 2:   // a record length or count set to an extreme
            for (int i = 0, n = 1 + random.bounded(3); i < n; ++i) {
                // The range stops one short of the end so at + 1 stays inside the data.
                const int at = random.bounded(int(data.size()) - 1);
                data[at] = char(0xFF);
                // The pair of bytes makes a 16-bit field of 0xFFFF or 0x7FFF wherever it lands.
                data[at + 1] = char(random.bounded(2) ? 0xFF : 0x7F);
            }
            break;
        default:   // a piece repeated
        {
            const int at = random.bounded(int(data.size()));
            // Up to 63 bytes starting at at are copied in again right there.
            data.insert(at, data.mid(at, random.bounded(64)));
            break;
        }
        }
        return data;
    };
    // Mutating the bare stream hits the records directly.
    for (int i = 0; i < 3000; ++i) {
        xls::Error error;
        const auto book = xls::Workbook::openStream(mutate(stream), QStringLiteral("x"), &error);
        check(book, error);
    }
    // Mutating the whole file can also damage the compound-file structure around the stream.
    for (int i = 0; i < 1500; ++i) {
        xls::Error error;
        const auto book = xls::Workbook::openData(mutate(file), QStringLiteral("x"), &error);
        check(book, error);
    }
    QVERIFY(opened > 0);   // many mutations leave a readable workbook
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
