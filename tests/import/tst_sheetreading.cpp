// Reading import rows out of a sheet: the header search, the title rows and
// title columns, the sub-header cells, empty rows and cut texts. No database:
// the field types are given by the test.
#include "import/sheetreading.h"
#include "importsheets.h"
#include "timebound.h"

#include <QtTest>

using xlsfixture::WorkbookWriter;

namespace {

// Text fields of 255 characters everywhere, as most name columns are.
import::ImportFieldInfo textFields(const import::ImportLayout &layout, int size = 255)
{
    import::ImportFieldInfo info;
    for (int i = 0; i < layout.size(); ++i) {
        info.ImportFieldTypes[i] = import::kTypeText;
        info.ImportFieldSizes[i] = quint8(size);
    }
    return info;
}

QList<QStringList> read(const WorkbookWriter &w, int kind, const import::ImportFieldInfo *fields = nullptr)
{
    xls::Error error;
    const auto book = xls::Workbook::openData(w.file(), QStringLiteral("t.xls"), &error);
    if (!book)
        return {{QStringLiteral("error: ") + error.description}};
    const import::ImportLayout layout = import::ImportLayoutOf(kind);
    return import::ReadImportRows(book->activeSheet(), kind, layout, fields ? *fields : textFields(layout));
}

// The cells of one row by caption, for rows of the layout of `kind`.
QStringList pick(const QStringList &row, int kind, const QStringList &captions)
{
    const import::ImportLayout layout = import::ImportLayoutOf(kind);
    QStringList out;
    for (const QString &c : captions)
        out << row.value(int(layout.ImportCaptions.indexOf(c)));
    return out;
}

} // namespace

class TestSheetReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layouts_data();
    void layouts();
    void groupTitleAboveHeader();
    void diagnosisSubHeader();
    void staffHeaderWithoutPositionTitle();
    void titleRules_data();
    void titleRules();
    void targetGuidelineLabels_data();
    void targetGuidelineLabels();
    void noHeaderFound();
    void emptyRowsDownToLastCell();
    void longTextsCut();
    void captionsMatchExactly();
    void manyMergedAreasAndAFarCell_data();
    void manyMergedAreasAndAFarCell();
};

void TestSheetReading::layouts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("lastCaption");
    const struct {
        int kind, columns;
        const char *last;
    } kinds[] = {{2, 3, "Год жизни"}, {3, 4, "Возрастная группа"}, {4, 22, "3"}, {5, 1, "Наименование"},
                 {6, 9, "Дата увольнения"}, {7, 2, "Примечание"}, {8, 6, "Примечание"}, {11, 2, "Примечание"},
                 {12, 2, "Примечание"}, {15, 1, "Наименование"}, {16, 4, "Адрес"}, {18, 2, "Примечание"},
                 {21, 4, "Серия и завод-изготовитель"}, {22, 2, "Наименование"}, {27, 4, "Реализовать до"},
                 {28, 6, "Примечание"}, {29, 3, "Примечание"}, {36, 2, "Наименование"}, {37, 5, "Краткое описание"},
                 {38, 5, "Результат освоения"}, {41, 2, "Описание"}, {42, 1, "Наименование"},
                 {46, 2, "Примечание"}, {48, 2, "Примечание"}, {65, 3, "Полное наименование"},
                 {45, 0, ""}, {59, 0, ""}, {60, 0, ""}};
    for (const auto &k : kinds)
        QTest::addRow("kind %d", k.kind) << k.kind << k.columns << QString::fromUtf8(k.last);
}

void TestSheetReading::layouts()
{
    QFETCH(int, kind);
    QFETCH(int, columns);
    QFETCH(QString, lastCaption);
    const import::ImportLayout l = import::ImportLayoutOf(kind);
    QCOMPARE(l.size(), columns);
    for (int size : {int(l.ImportFields.size()), int(l.ImportLevels.size()), int(l.ImportLookupTables.size()),
                     int(l.ImportLookupFields.size()), int(l.ImportAlignments.size()),
                     int(l.ImportWidthDivisors.size())})
        QCOMPARE(size, columns);
    if (columns > 0)
        QCOMPARE(l.ImportCaptions.last(), lastCaption);
    // Every layout has a required column, so an empty sheet row never passes.
    if (columns > 0)
        QVERIFY(l.ImportLevels.contains(import::LevelRequired) || l.ImportLevels.contains(import::LevelRequiredUnique));
}

void TestSheetReading::groupTitleAboveHeader()
{
    const WorkbookWriter w = importsheets::childrenUnderGroupTitle(QStringLiteral("Иванов"), QStringLiteral("Петрова"));
    const QList<QStringList> rows = read(w, 4);
    QCOMPARE(rows.size(), 2);
    const QStringList captions{"Фамилия", "Отчество", "Дата рождения", "Дата зачисления", "Группа", "Выпущен"};
    QCOMPARE(pick(rows.at(0), 4, captions), (QStringList{"Иванов", "", "12.03.2020", "01.09.2023", "Ромашка", ""}));
    QCOMPARE(pick(rows.at(1), 4, captions),
             (QStringList{"Петрова", "Сергеевна", "05.06.2019", "01.09.2023", "Ромашка", ""}));
}

void TestSheetReading::diagnosisSubHeader()
{
    WorkbookWriter w;
    importsheets::writeRow(w, 2, {"Фамилия", "Имя", "Пол", "Выпущен", "Дата зачисления", "Группа",
                                  "Обслуживающая поликлиника"});
    w.merge(2, 8, 2, 10);
    w.text(2, 8, QStringLiteral("Диагноз"));
    importsheets::writeRow(w, 3, {"1", "2", "3"}, 8);
    w.text(4, 1, QStringLiteral("Орлова"));
    w.text(4, 8, QStringLiteral("ОРВИ"));
    w.text(4, 10, QStringLiteral("Ангина"));
    w.text(5, 1, QStringLiteral("Смирнов"));
    const QList<QStringList> rows = read(w, 4);
    QCOMPARE(rows.size(), 2);   // data start two rows below the first header row
    QCOMPARE(pick(rows.at(0), 4, {"Фамилия", "1", "2", "3"}), (QStringList{"Орлова", "ОРВИ", "", "Ангина"}));
    QCOMPARE(pick(rows.at(1), 4, {"Фамилия"}), QStringList{"Смирнов"});
}

void TestSheetReading::staffHeaderWithoutPositionTitle()
{
    // Without a position title the row under the header is taken for a
    // second header row.
    WorkbookWriter w;
    importsheets::writeRow(w, 1, {"ФИО", "Должность"});
    w.text(2, 1, QStringLiteral("Пропущенная"));
    w.text(3, 1, QStringLiteral("Иванова"));
    w.text(3, 2, QStringLiteral("Воспитатель"));
    QCOMPARE(read(w, 6).size(), 1);
    QCOMPARE(pick(read(w, 6).at(0), 6, {"ФИО", "Должность"}), (QStringList{"Иванова", "Воспитатель"}));

    // A merged position title fills the column and keeps the first row.
    WorkbookWriter titled;
    titled.merge(1, 1, 1, 3);
    titled.text(1, 1, QStringLiteral("Должность: Логопед"));
    importsheets::writeRow(titled, 2, {"ФИО", "Телефон"});
    titled.text(3, 1, QStringLiteral("Сидорова"));
    const QList<QStringList> rows = read(titled, 6);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(pick(rows.at(0), 6, {"ФИО", "Должность"}), (QStringList{"Сидорова", "Логопед"}));
}

void TestSheetReading::titleRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("header");    // a caption of the kind, so the header row is found
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");   // the title column read
    QTest::addColumn<QString>("value");
    QTest::newRow("group") << 4 << "Фамилия" << "Группа: Ромашка год жизни - 3" << "Группа" << "Ромашка";
    // Without a colon the text is taken from its first character.
    QTest::newRow("group without colon") << 4 << "Фамилия" << "Группа Ромашка год жизни - 3" << "Группа"
                                         << "Группа";
    QTest::newRow("group without year of life") << 4 << "Фамилия" << "Группа: Солнышко" << "Группа" << "Солнышко";
    QTest::newRow("age group") << 37 << "Описание" << "Возрастная группа: Младшая" << "Возрастная группа"
                               << "Младшая";
    QTest::newRow("programme") << 36 << "Наименование" << "Программа развития: От рождения до школы"
                               << "Программа развития" << "От рождения до школы";
    QTest::newRow("programme without colon") << 36 << "Наименование" << "Программа развития (не указана)"
                                             << "Программа развития" << "";
    QTest::newRow("kind of illness") << 8 << "Наименование" << "Вид заболеваний: Инфекционные" << "Вид заболевания"
                                     << "Инфекционные";
    QTest::newRow("kind of medicine") << 21 << "Наименование" << "Вид средства: Вакцины" << "Вид средства"
                                      << "Вакцины";
    QTest::newRow("letter case counts") << 21 << "Наименование" << "вид средства: Вакцины" << "Вид средства" << "";
}

void TestSheetReading::titleRules()
{
    QFETCH(int, kind);
    QFETCH(QString, header);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    WorkbookWriter w;
    w.merge(1, 1, 1, 4);
    w.text(1, 1, title);
    w.text(3, 1, header);
    w.text(4, 1, QStringLiteral("Строка"));
    const QList<QStringList> rows = read(w, kind);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(pick(rows.at(0), kind, {header, caption}), (QStringList{"Строка", value}));
}

void TestSheetReading::targetGuidelineLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<QStringList>>("rows");
    // The bare label equals the caption of column 0: the header search stops
    // in its row, and every row below it becomes an item, its column 0 read
    // from the label's last column.
    QTest::newRow("label is a caption")
        << "Возрастная группа"
        << QList<QStringList>{{"Показатель развития:", "", ""}, {"", "", ""}, {"", "", ""},
                              {"", "", ""}, {"", "", ""}};
    // With a colon the label is only a title, and so is the indicator's.
    QTest::newRow("label with colon")
        << "Возрастная группа:"
        << QList<QStringList>{{"Средняя группа", "Счёт", "Умеет считать до десяти"},
                              {"Средняя группа", "Счёт", "Знает цифры"}};
}

void TestSheetReading::targetGuidelineLabels()
{
    QFETCH(QString, label);
    QFETCH(QList<QStringList>, rows);
    WorkbookWriter w;
    w.merge(1, 1, 1, 2);
    w.text(1, 1, label);
    w.text(1, 3, QStringLiteral("Средняя группа"));
    w.merge(2, 1, 2, 2);
    w.text(2, 1, QStringLiteral("Показатель развития:"));
    w.text(2, 3, QStringLiteral("Счёт"));
    w.text(4, 1, QStringLiteral("Полное наименование"));
    w.text(5, 1, QStringLiteral("Умеет считать до десяти"));
    w.text(6, 1, QStringLiteral("Знает цифры"));
    QCOMPARE(read(w, 65), rows);
}

void TestSheetReading::noHeaderFound()
{
    WorkbookWriter w;
    w.merge(1, 1, 1, 3);
    w.text(1, 1, QStringLiteral("Группа: Ромашка год жизни - 3"));
    w.text(2, 1, QStringLiteral("фамилия"));
    w.text(3, 1, QStringLiteral("Иванов"));
    const QList<QStringList> rows = read(w, 4);
    QCOMPARE(rows.size(), 3);   // every row from row 1
    for (const QStringList &row : rows)
        QCOMPARE(pick(row, 4, {"Фамилия", "Группа"}), (QStringList{"", "Ромашка"}));
}

void TestSheetReading::emptyRowsDownToLastCell()
{
    WorkbookWriter w;
    importsheets::writeRow(w, 1, {"Наименование", "Примечание"});
    w.text(2, 1, QStringLiteral("Кабинет"));
    w.text(4, 1, QStringLiteral("Зал"));
    w.blank(6, 2);   // a formatted cell further down is still used
    const QList<QStringList> rows = read(w, 11);
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(0), (QStringList{"Кабинет", ""}));
    QCOMPARE(rows.at(1), (QStringList{"", ""}));
    QCOMPARE(rows.at(2), (QStringList{"Зал", ""}));
    QCOMPARE(rows.at(4), (QStringList{"", ""}));
}

void TestSheetReading::longTextsCut()
{
    const QString longText(300, QChar(u'ж'));
    WorkbookWriter w;
    importsheets::writeRow(w, 1, {"Наименование", "Примечание"});
    w.text(2, 1, longText);
    w.text(2, 2, longText);
    import::ImportFieldInfo fields = textFields(import::ImportLayoutOf(7));
    fields.ImportFieldTypes[1] = quint8(jet::FieldType::Memo);
    fields.ImportFieldSizes[1] = 0;
    const QList<QStringList> rows = read(w, 7, &fields);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0), longText.left(255));
    QCOMPARE(rows.at(0).at(1), longText);   // a memo keeps every character

    fields.ImportFieldSizes[0] = 50;
    QCOMPARE(read(w, 7, &fields).at(0).at(0), longText.left(50));
}

void TestSheetReading::captionsMatchExactly()
{
    WorkbookWriter w;
    w.text(1, 1, QStringLiteral("  Фамилия  "));     // a header cell is trimmed
    w.text(1, 2, QStringLiteral("имя"));             // letter case counts
    w.merge(1, 3, 1, 4);
    w.text(1, 3, QStringLiteral(" Отчество "));     // a merged one is not trimmed
    w.text(1, 5, QStringLiteral("Направлен в"));     // the colon belongs to the caption
    w.text(2, 1, QStringLiteral(" Иванов "));
    w.text(2, 2, QStringLiteral("Петр"));
    w.text(2, 3, QStringLiteral("Ильич"));
    w.text(2, 5, QStringLiteral("школа"));
    const QList<QStringList> rows = read(w, 4);
    QCOMPARE(rows.size(), 1);
    // Data cells are read as they stand.
    QCOMPARE(pick(rows.at(0), 4, {"Фамилия", "Имя", "Отчество", "Направлен в:"}),
             (QStringList{" Иванов ", "", "", ""}));
}

void TestSheetReading::manyMergedAreasAndAFarCell_data()
{
    QTest::addColumn<bool>("withHeader");
    QTest::newRow("header found") << true;
    QTest::newRow("no header: every row is searched") << false;
}

// A small workbook with 10,000 merged areas and a formatted cell at IV65536
// reads in linear time: the merged areas are found through their index, and
// nothing beyond the last cell showing a text is searched.
void TestSheetReading::manyMergedAreasAndAFarCell()
{
    QFETCH(bool, withHeader);
    WorkbookWriter w;
    if (withHeader)
        importsheets::writeRow(w, 1, {"Наименование", "Примечание"});
    for (int r = 2; r <= 80; ++r)
        w.text(r, 1, QStringLiteral("Кабинет %1").arg(r));
    w.merge(5, 2, 7, 2);
    w.text(5, 2, QStringLiteral("общий"));
    for (int i = 0; i < 10000; ++i) {
        const int row = 100 + i / 100, column = 3 + (i % 100) * 2;
        w.merge(row, column, row, column + 1);
    }
    w.blank(65536, 256);
    QElapsedTimer timer;
    timer.start();
    const QList<QStringList> rows = read(w, 11);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed < testsupport::TimeBound(500), qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    // Without a header no column is found: every row from row 1 is empty.
    const int first = withHeader ? 2 : 1;   // the sheet row of rows.at(0)
    auto expected = [&](const char *name, const char *note) {
        return withHeader ? QStringList{QString::fromUtf8(name), QString::fromUtf8(note)} : QStringList{"", ""};
    };
    QCOMPARE(rows.size(), 65536 - first + 1);
    QCOMPARE(rows.at(5 - first), expected("Кабинет 5", "общий"));
    QCOMPARE(rows.at(7 - first), expected("Кабинет 7", "общий"));
    QCOMPARE(rows.at(8 - first), expected("Кабинет 8", ""));
    QCOMPARE(rows.at(80 - first), expected("Кабинет 80", ""));
    QCOMPARE(rows.at(81 - first), (QStringList{"", ""}));
    QCOMPARE(rows.constLast(), (QStringList{"", ""}));
}

QTEST_GUILESS_MAIN(TestSheetReading)
#include "tst_sheetreading.moc"
