// The import dialog on a sample database: opening it (file choice, refusals,
// the list), the check and write passes of every kind with a layout, the
// rules of conversion and uniqueness, the history rows, and a write that
// fails half-way storing nothing.
#include "importfixture.h"
#include "importsheets.h"
#include "scriptedmessages.h"

#include "core/userfile.h"
#include "platform/jet/jetbackup.h"
#include "platform/ui/settings.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <unistd.h>

using xlsfixture::WorkbookWriter;

namespace {

using importsheets::sheet;
using importsheets::writeRow;

// Clicks the button after checking that it exists. A missing dialog control then fails the test
// instead of crashing it. QVERIFY returns only from this helper, so the caller keeps running after
// such a failure and its own checks report what went wrong next.
void click(QPushButton *button)
{
    QVERIFY(button);
    button->click();
}

// Reference rows the lookups of the layouts find, added to every database.
struct References {
    // Each field holds the key returned by the matching insert, and stays zero until addReferences
    // fills it. Tests compare stored foreign keys against these fields. For example,
    // groupsCheckThenWrite expects both groupp.idtg and j_tgroup.idtg2 to equal ageGroup.
    qint32 ageGroup = 0, programme = 0, direction = 0, indicatorGroup = 0, indicator = 0, illnessKind = 0;
};

// Inserts the reference rows in dependency order. The programme comes before the direction that
// names it. The direction and the age group come before the indicator group, and that group comes
// before the indicator. Each later INSERT embeds, through arg, a key returned by an earlier
// insert, so reordering these steps would write a zero key into the dependent row.
References addReferences()
{
    References r;
    // The name stored here is the one the everyKind rows look up. Row "3 groups" gives it in lower
    // case, and row "65 target guidelines" gives a longer cell. Both are still expected to resolve
    // to this row.
    r.ageGroup = ImportFixture::insert(
        QStringLiteral("INSERT INTO type_group (tgname, status, yj) VALUES (\"Тестовая возрастная\", 0, 9)"),
        QStringLiteral("type_group"), QStringLiteral("IDTG"));
    r.programme = ImportFixture::insert(QStringLiteral("INSERT INTO prog (progname) VALUES (\"Тестовая программа\")"),
                                        QStringLiteral("prog"), QStringLiteral("IDPROG"));
    r.direction = ImportFixture::insert(QStringLiteral("INSERT INTO groupp_param (gpname, IDPROG) VALUES "
                                                       "(\"Тестовое направление\", %1)")
                                            .arg(r.programme),
                                        QStringLiteral("groupp_param"), QStringLiteral("IDGP"));
    r.indicatorGroup = ImportFixture::insert(QStringLiteral("INSERT INTO param (IDGP, IDTG, parname) VALUES "
                                                            "(%1, %2, \"Тестовая группа показателей\")")
                                                 .arg(r.direction)
                                                 .arg(r.ageGroup),
                                             QStringLiteral("param"), QStringLiteral("IDPAR"));
    // This key is what everyKind and everyKindRepeatWithinWrite place in core::ListParamId before
    // opening the dialog.
    r.indicator = ImportFixture::insert(
        QStringLiteral("INSERT INTO ozenka (IDPAR, oname) VALUES (%1, \"Тестовый показатель\")").arg(r.indicatorGroup),
        QStringLiteral("ozenka"), QStringLiteral("IDO"));
    r.illnessKind = ImportFixture::insert(QStringLiteral("INSERT INTO type_ill (tiname) VALUES (\"Тестовый вид\")"),
                                          QStringLiteral("type_ill"), QStringLiteral("IDTI"));
    // Doubled quotes inside the quoted SQL literal store the name with real quote marks around the
    // letter. Row "22 events" finds it only when the sheet cell has the quotes as well. The same
    // name without quotes is the refused cell.
    ImportFixture::exec(QStringLiteral("INSERT INTO category_prof_work (cpwname) VALUES (\"Категория \"\"А\"\"\")"));
    // Added with exec because no test needs its key. Row "27 stock" finds this medicine by name.
    ImportFixture::exec(QStringLiteral("INSERT INTO meds (mname, status) VALUES (\"Тестовое средство\", 0)"));
    return r;
}

} // namespace

// Each private slot is one test function. Data-driven slots run once per row of their _data
// partner, with init and cleanup around every run.
class TestImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openingReadsTheSheet();
    void openingEndsEarly_data();
    void openingEndsEarly();
    void workingDatabaseIsRefused_data();
    void workingDatabaseIsRefused();
    void everyKind_data();
    void everyKind();
    void everyKindRepeatWithinWrite_data() { everyKind_data(); }
    void everyKindRepeatWithinWrite();
    void childrenWithGroupTitle();
    void childrenLookupsAndSelectedRows();
    void groupsCheckThenWrite_data();
    void groupsCheckThenWrite();
    void medicineConversions();
    void staffRules();
    void uniquenessAndUnsafeCells();
    void childrenRepeatsAndNames_data();
    void childrenRepeatsAndNames();
    void markedRowMarksNoOther();
    void checkLeavesNoTransaction();
    void failedWriteStoresNothing();
    void columnClickSorts();
    void emptyList();

private:
    // Owned by the test object. It is replaced before every test function and destroyed after it,
    // so no test sees the fixture of the one before.
    std::unique_ptr<ImportFixture> fx_;
};

void TestImport::init()
{
    // A new fixture for every test function and every data row. If it cannot be built, QVERIFY
    // fails at once rather than letting the test body touch a broken fixture.
    fx_ = std::make_unique<ImportFixture>();
    QVERIFY(fx_->isValid());
}

void TestImport::cleanup()
{
    // Destroys the fixture, and everything it owns, as soon as each test function or data row
    // ends.
    fx_.reset();
}

void TestImport::openingReadsTheSheet()
{
    const QString path = fx_->save(sheet({"Наименование", "Примечание"}, {{"Кабинет", "первый"}, {"Зал", ""}}));
    QStringList headers;
    QString status;
    QList<QStringList> rows;
    bool firstHidden = false;
    // The callback runs while the dialog is open. Values are copied into locals and compared after
    // run returns, because a failing QCOMPARE inside the lambda only leaves the lambda.
    const ImportFixture::Run run = fx_->run(11, path, [&](import::frmImport &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Импорт данных"));
        // Collects the text of every column, the hidden first one included, so the comparison
        // below also checks that sort column's heading.
        for (int c = 0; c < d.Спр->columnCount(); ++c)
            headers << d.Спр->headerText(c);
        // Either hiding the column or giving it zero width counts as hidden, so the check does not
        // depend on which way the dialog hides it.
        firstHidden = d.Спр->isColumnHidden(0) || d.Спр->columnWidth(0) == 0;
        status = d.Label1[0]->text();
        rows = ImportFixture::listRows(d);
        QVERIFY(d.Спр->isVisible());
    });
    QVERIFY(run.importShown);
    QCOMPARE(run.fileDialogTitle, QStringLiteral("Импорт"));
    QCOMPARE(run.fileDialogFilters, QStringList{"Таблица Microsoft Excel (*.xls)"});
    QCOMPARE(headers, (QStringList{"Сортировка", "Наименование", "Примечание"}));
    QVERIFY(firstHidden);
    // listRows yields only the sheet's own cells: two values per row, although the list has three
    // columns. An empty sheet cell comes back as an empty string.
    QCOMPARE(rows, (QList<QStringList>{{"Кабинет", "первый"}, {"Зал", ""}}));
    // The row count in this text is the number of sheet rows loaded, two here.
    QCOMPARE(status, QStringLiteral("Строк: 2. Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
    // Index 0 of statusTexts holds the message set once loading ends. The pass tests below skip it
    // with mid(1).
    QCOMPARE(fx_->statusTexts.value(0), QStringLiteral("Данные загружены в окно диалога."));
    // The folder of the workbook is offered next time.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("frmImpFile")), QFileInfo(path).absolutePath());
    // The filter choice is stored as well, as the string "1".
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("frmImpFltr")), QStringLiteral("1"));
    // An empty path cancels the file dialog, as the "cancelled" row of openingEndsEarly shows.
    // This run is only used to read the folder the file dialog opened in.
    const ImportFixture::Run again = fx_->run(11, QString());
    QCOMPARE(again.fileDialogFolder, QFileInfo(path).absolutePath());
    // Closing the dialog by Cancel writes nothing.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM room WHERE rname=\"Кабинет\"")), 0);
}

// Three ways that opening stops before the import dialog is shown: the file dialog is cancelled,
// the file is no workbook, or the workbook is fine but kind 45 has no layout. Each refusal expects
// its exclamation message word for word.
void TestImport::openingEndsEarly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("file");   // "": the file dialog is cancelled
    QTest::addColumn<QString>("message");
    // An empty file means no path at all, and the empty message means no message is expected.
    QTest::newRow("cancelled") << 11 << QByteArray() << QString();
    // A line of text with semicolons, saved under an .xls name, so only the content can reveal
    // that it is no workbook.
    QTest::newRow("not a workbook") << 11 << QByteArray("Фамилия;Имя\n")
                                    << "Произошла непредвиденная ошибка: 1004 Файл \"данные.xls\" не является "
                                       "книгой Microsoft Excel.";
    // A valid workbook written by WorkbookWriter with nothing added, so the refusal here comes
    // from the kind and not from the file.
    QTest::newRow("kind without a layout") << 45 << WorkbookWriter().file()
                                           << "Произошла непредвиденная ошибка: 9 Индекс выходит за пределы "
                                              "допустимого диапазона";
}

void TestImport::openingEndsEarly()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QString path;
    // Writes the bytes under a fixed name, because the expected message quotes that file name.
    // When the file is empty, path stays empty and the fixture cancels the file dialog.
    if (!file.isEmpty()) {
        path = fx_->env().path(QStringLiteral("данные.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
    }
    // Created in every row. It gets an expectation only when the row names a message.
    ScriptedMessages messages;
    if (!message.isEmpty())
        messages.expect(message);
    const ImportFixture::Run run = fx_->run(kind, path);
    // Every row reaches the file dialog, and none reaches the import dialog.
    QVERIFY(run.fileDialogShown);
    QVERIFY(!run.importShown);
    if (!message.isEmpty())
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    // The loading status is never set, so nothing was read into a list.
    QVERIFY(fx_->statusTexts.isEmpty());
}

void TestImport::workingDatabaseIsRefused_data()
{
    // True runs the same refusal through a second name for the database file.
    QTest::addColumn<bool>("link");
    QTest::newRow("its own name") << false;
    QTest::newRow("a hard link") << true;
}

// The workbook reader would open and close the working database through a
// descriptor of its own: it is refused before anything opens it.
void TestImport::workingDatabaseIsRefused()
{
    QFETCH(bool, link);
    // The path of the database the program has open, used as the chosen workbook.
    QString path = core::Db->path();
    if (link) {
        const QString other = fx_->env().path(QStringLiteral("книга.xls"));
        // link makes a second directory entry for the same file. This row passes only if the
        // refusal recognises the file itself, not just its path.
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        path = other;
    }
    ScriptedMessages messages;
    // The expected text is built from the chosen path, which in the link row is the link's name,
    // not the database's own name.
    messages.expect(core::WorkingDatabaseChosenText(path));
    const ImportFixture::Run run = fx_->run(11, path);
    QVERIFY(run.fileDialogShown);
    QVERIFY(!run.importShown);
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    // After the refusal the database must still be open and must pass the integrity check, so
    // nothing has closed or damaged it.
    QVERIFY(core::Db && core::Db->isOpen());
    QStringList problems;
    QVERIFY(jet::CheckIntegrity(*core::Db, &problems));
}

// One row per kind that has a layout. Each row gives the sheet header, one row the dialog must
// accept, one it must refuse, a query finding the accepted row once written, and the fields and
// values expected in it. "<null>" marks a field expected to be empty.
void TestImport::everyKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("good");
    QTest::addColumn<QStringList>("bad");         // refused: a required cell is empty or unknown
    QTest::addColumn<QString>("query");           // finds the row written
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");

    // The age group is accepted with "12" and refused only because its name is empty. The stored
    // status is expected to be "-1".
    QTest::newRow("2 age groups") << 2 << QStringList{"Наименование", "Вид группы", "Год жизни"}
                                  << QStringList{"Тестовая ясельная", "ясельная", "12"}
                                  << QStringList{"", "ясельная", "13"}
                                  << "SELECT * FROM type_group WHERE tgname=\"Тестовая ясельная\""
                                  << QStringList{"status", "yj"} << QStringList{"-1", "12"};
    // The written group is checked together with its history row: the date from the sheet, idtg1
    // 0, and idtg2 equal to the group's own age group. The bad row names an age group that does
    // not exist.
    QTest::newRow("3 groups") << 3 << QStringList{"Номер", "Наименование", "Существует с", "Возрастная группа"}
                              << QStringList{"77", "Тестовая группа", "01.09.2023", "тестовая возрастная"}
                              << QStringList{"78", "Другая группа", "01.09.2023", "Нет такой"}
                              << "SELECT groupp.num, type_group.tgname, j_tgroup.jtgdate, j_tgroup.idtg1 FROM groupp, "
                                 "type_group, j_tgroup WHERE groupp.idtg=type_group.idtg AND j_tgroup.idg=groupp.idg "
                                 "AND j_tgroup.idtg2=groupp.idtg AND gname=\"Тестовая группа\""
                              << QStringList{"num", "tgname", "jtgdate", "idtg1"}
                              << QStringList{"77", "Тестовая возрастная", "01.09.2023", "0"};
    QTest::newRow("5 positions") << 5 << QStringList{"Наименование"} << QStringList{"Музыкальный руководитель"}
                                 << QStringList{""} << "SELECT * FROM work WHERE wname=\"Музыкальный руководитель\""
                                 << QStringList{"wname"} << QStringList{"Музыкальный руководитель"};
    QTest::newRow("7 illness kinds") << 7 << QStringList{"Наименование", "Примечание"}
                                     << QStringList{"Новый вид", "прим"} << QStringList{"", "без имени"}
                                     << "SELECT * FROM type_ill WHERE tiname=\"Новый вид\""
                                     << QStringList{"comment"} << QStringList{"прим"};
    // The average length keeps its decimal comma, "7,5". The answer "да" is expected to be stored
    // as status -1, and the empty note as null. The bad row is refused for its unknown illness
    // kind.
    QTest::newRow("8 illnesses")
        << 8
        << QStringList{"Вид заболевания", "Наименование", "Краткое наименование", "Ср. продолж-ть, сут.",
                       "Частое/длительное заболевание", "Примечание"}
        << QStringList{"Тестовый вид", "Тестовая болезнь", "ТСТ", "7,5", "да", ""}
        << QStringList{"Неизвестный вид", "Другая болезнь", "ДРБ", "", "", ""}
        << "SELECT ill.*, type_ill.tiname FROM ill, type_ill WHERE ill.idti=type_ill.idti AND iname=\"Тестовая болезнь\""
        << QStringList{"tiname", "siname", "AVGIL", "status", "comment"}
        << QStringList{"Тестовый вид", "ТСТ", "7,5", "-1", "<null>"};
    QTest::newRow("11 rooms") << 11 << QStringList{"Наименование", "Примечание"}
                              << QStringList{"Тестовый кабинет", "2 этаж"} << QStringList{"", "1 этаж"}
                              << "SELECT * FROM room WHERE rname=\"Тестовый кабинет\""
                              << QStringList{"comment"} << QStringList{"2 этаж"};
    // An empty note is written as null, not as an empty string.
    QTest::newRow("12 sanitary works") << 12 << QStringList{"Наименование", "Примечание"}
                                       << QStringList{"Тестовая уборка", ""} << QStringList{"", "x"}
                                       << "SELECT * FROM room_work WHERE rwname=\"Тестовая уборка\""
                                       << QStringList{"comment"} << QStringList{"<null>"};
    QTest::newRow("15 event categories") << 15 << QStringList{"Наименование"} << QStringList{"Тестовая категория"}
                                         << QStringList{""}
                                         << "SELECT * FROM category_prof_work WHERE cpwname=\"Тестовая категория\""
                                         << QStringList{"cpwname"} << QStringList{"Тестовая категория"};
    QTest::newRow("16 clinics") << 16 << QStringList{"Наименование", "Краткое наименование", "Телефон", "Адрес"}
                                << QStringList{"Тестовая поликлиника", "ТПК", "123-45-67", "ул. Тестовая, 1"}
                                << QStringList{"Поликлиника без краткого", "", "", ""}
                                << "SELECT * FROM clinic WHERE cname=\"Тестовая поликлиника\""
                                << QStringList{"chname", "pfone", "address"}
                                << QStringList{"ТПК", "123-45-67", "ул. Тестовая, 1"};
    QTest::newRow("18 vaccinations") << 18 << QStringList{"Наименование", "Примечание"}
                                     << QStringList{"Тестовая прививка", "вакцина"} << QStringList{"", "x"}
                                     << "SELECT * FROM priviv WHERE pname=\"Тестовая прививка\""
                                     << QStringList{"comment"} << QStringList{"вакцина"};
    // The accepted cell matches the quoted category added by addReferences. The same words without
    // quotes are refused.
    QTest::newRow("22 events") << 22 << QStringList{"Категория мероприятия", "Наименование"}
                               << QStringList{"Категория \"А\"", "Тестовое мероприятие"}
                               << QStringList{"Категория А", "Другое мероприятие"}
                               << "SELECT cpwname FROM prof_work, category_prof_work WHERE "
                                  "prof_work.idcpw=category_prof_work.idcpw AND pwname=\"Тестовое мероприятие\""
                               << QStringList{"cpwname"} << QStringList{"Категория \"А\""};
    // Stock needs the medicine added by addReferences. The bad row is refused only for its empty
    // quantity.
    QTest::newRow("27 stock") << 27 << QStringList{"Средство", "Количество", "Цена", "Реализовать до"}
                              << QStringList{"Тестовое средство", "10,5", "12", "31.12.2025"}
                              << QStringList{"Тестовое средство", "", "12", "31.12.2025"}
                              << "SELECT storage.* FROM storage, meds WHERE storage.idm=meds.idm AND "
                                 "mname=\"Тестовое средство\""
                              << QStringList{"quantity1", "cost", "date_realization"}
                              << QStringList{"10,5", "12", "31.12.2025"};
    QTest::newRow("28 suppliers")
        << 28 << QStringList{"Наименование", "Контактное лицо", "Телефон", "Адрес", "Директор", "Примечание"}
        << QStringList{"Тестовый поставщик", "Иванов", "111", "Москва", "Петров", "надёжный"}
        << QStringList{"", "Сидоров", "", "", "", ""}
        << "SELECT * FROM supplier WHERE sname=\"Тестовый поставщик\""
        << QStringList{"contact", "phone", "address", "director", "notes"}
        << QStringList{"Иванов", "111", "Москва", "Петров", "надёжный"};
    QTest::newRow("29 manufacturers") << 29 << QStringList{"Полное наименование", "Краткое наименование", "Примечание"}
                                      << QStringList{"Тестовый завод", "ТЗ", ""} << QStringList{"Завод", "", ""}
                                      << "SELECT * FROM zavod WHERE zname=\"Тестовый завод\""
                                      << QStringList{"zshname"} << QStringList{"ТЗ"};
    QTest::newRow("36 development areas") << 36 << QStringList{"Программа развития", "Наименование"}
                                          << QStringList{"Тестовая программа", "Новое направление"}
                                          << QStringList{"Нет такой программы", "Ещё направление"}
                                          << "SELECT progname FROM groupp_param, prog WHERE "
                                             "groupp_param.idprog=prog.idprog AND gpname=\"Новое направление\""
                                          << QStringList{"progname"} << QStringList{"Тестовая программа"};
    QTest::newRow("37 indicator groups")
        << 37
        << QStringList{"Возрастная группа", "Программа развития", "Направление развития", "Описание",
                       "Краткое описание"}
        << QStringList{"Тестовая возрастная", "Тестовая программа", "Тестовое направление", "Новая группа показателей",
                       "НГП"}
        << QStringList{"Тестовая возрастная", "Нет такой программы", "Тестовое направление", "Группа без программы",
                       "ГБП"}
        << "SELECT tgname, gpname, KratOp FROM param, type_group, groupp_param WHERE param.idtg=type_group.idtg AND "
           "param.idgp=groupp_param.idgp AND parname=\"Новая группа показателей\""
        << QStringList{"tgname", "gpname", "KratOp"}
        << QStringList{"Тестовая возрастная", "Тестовое направление", "НГП"};
    QTest::newRow("38 indicators")
        << 38
        << QStringList{"Программа развития", "Возрастная группа", "Группа показателей", "Описание",
                       "Результат освоения"}
        << QStringList{"Тестовая программа", "Тестовая возрастная", "Тестовая группа показателей",
                       "Новый показатель", "Освоено"}
        << QStringList{"Тестовая программа", "Младшая неизвестная", "Тестовая группа показателей",
                       "Показатель без группы", ""}
        << "SELECT parname, purpose FROM ozenka, param WHERE ozenka.idpar=param.idpar AND oname=\"Новый показатель\""
        << QStringList{"parname", "purpose"} << QStringList{"Тестовая группа показателей", "Освоено"};
    QTest::newRow("41 result types") << 41 << QStringList{"Условное обозначение", "Описание"}
                                     << QStringList{"ТР", "Тестовый результат"} << QStringList{"ТХ", ""}
                                     << "SELECT * FROM balls WHERE shname=\"ТР\"" << QStringList{"bname"}
                                     << QStringList{"Тестовый результат"};
    // The refused name is the programme that addReferences already stored, so this row tests the
    // stored-name check, not an empty cell.
    QTest::newRow("42 programmes") << 42 << QStringList{"Наименование"} << QStringList{"Новая программа"}
                                   << QStringList{"Тестовая программа"}   // already stored
                                   << "SELECT * FROM prog WHERE progname=\"Новая программа\""
                                   << QStringList{"progname"} << QStringList{"Новая программа"};
    QTest::newRow("46 fridges") << 46 << QStringList{"Наименование", "Примечание"}
                                << QStringList{"Тестовый холодильник", "кухня"} << QStringList{"", "склад"}
                                << "SELECT * FROM FRIDGE WHERE name=\"Тестовый холодильник\""
                                << QStringList{"comment"} << QStringList{"кухня"};
    QTest::newRow("48 pathogens") << 48 << QStringList{"Наименование", "Примечание"}
                                  << QStringList{"Тестовый возбудитель", ""} << QStringList{"", "x"}
                                  << "SELECT * FROM infect_agents WHERE name=\"Тестовый возбудитель\""
                                  << QStringList{"name"} << QStringList{"Тестовый возбудитель"};
    // The age group cell is longer than the stored name "Тестовая возрастная", yet the joined
    // tgname is expected to be that stored name.
    QTest::newRow("65 target guidelines")
        << 65 << QStringList{"Возрастная группа", "Показатель развития", "Полное наименование"}
        << QStringList{"Тестовая возрастная группа", "Тестовый показатель", "Умеет считать до десяти"}
        << QStringList{"Группа, которой нет", "Тестовый показатель", "Знает цифры"}
        << "SELECT tgname, oname FROM REZ_OSV, type_group, ozenka WHERE REZ_OSV.idtg=type_group.idtg AND "
           "REZ_OSV.ido=ozenka.ido AND NAIM=\"Умеет считать до десяти\""
        << QStringList{"tgname", "oname"} << QStringList{"Тестовая возрастная", "Тестовый показатель"};
}

// Runs the dialog three times on the same sheet, with the bad row above the good one. The first
// run checks only, the second writes without a check, and the third writes again to test repeats
// against what is now stored.
void TestImport::everyKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, header);
    QFETCH(QStringList, good);
    QFETCH(QStringList, bad);
    QFETCH(QString, query);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    const References refs = addReferences();
    // Points the global at the indicator added just above, before the first run. It stays set for
    // all three runs.
    core::ListParamId = refs.indicator;
    // The bad row comes first, so the refused row sits before the accepted one in the list.
    const QString path = fx_->save(sheet(header, {bad, good}));

    // The check removes the refused row and stores nothing.
    QString checked;
    QList<QStringList> left;
    // The callback only clicks the check button. The fixture then ends the dialog, which writes
    // nothing.
    fx_->run(kind, path, [&](import::frmImport &d) {
        click(d.CheckIt);
        checked = d.Label1[0]->text();
        left = ImportFixture::listRows(d);
    });
    QCOMPARE(checked, QStringLiteral("Строк к добавлению: 1"));
    QCOMPARE(left, QList<QStringList>{good});
    // Skips the load message and expects exactly the start and end messages of the check.
    QCOMPARE(fx_->statusTexts.mid(1), (QStringList{"Идет проверка данных.", "Проверка завершена."}));
    QCOMPARE(ImportFixture::count(query), 0);

    // The write without a check leaves the refused row out as well.
    fx_->statusTexts.clear();
    {
        // The block ends this ScriptedMessages before the third run creates its own expectation.
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Импортировано строк: 1."));
        bool closed = false;
        fx_->run(kind, path, [&](import::frmImport &d) {
            click(d.OKButton);
            // Read right after the click: a successful write closes the dialog.
            closed = !d.isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(messages.last().icon, ui::Icon::Information);
    }
    // The write reports its own start and end, again after the load message.
    QCOMPARE(fx_->statusTexts.mid(1), (QStringList{"Идет импорт данных.", "Импорт завершен."}));
    QCOMPARE(ImportFixture::rows(query, fields), QList<QStringList>{values});

    // The same sheet again: the stored row now repeats a unique value (stock
    // batches have none, so they go in again).
    const QString again = kind == 27 ? QStringLiteral("1") : QStringLiteral("0");
    // The expected count is "1" only for kind 27, where the row goes in a second time. Every other
    // kind expects "0".
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Импортировано строк: ") + again + QLatin1Char('.'));
    fx_->run(kind, path, [](import::frmImport &d) { click(d.OKButton); });
}

void TestImport::everyKindRepeatWithinWrite()
{
    // A write without a check stores the first of two equal sheet rows and
    // refuses the second, which repeats the row just stored.
    QFETCH(int, kind);
    QFETCH(QStringList, header);
    QFETCH(QStringList, good);
    QFETCH(QString, query);
    const References refs = addReferences();
    core::ListParamId = refs.indicator;
    // Two equal good rows and no bad row. Both rows reach the write, because the check is never
    // clicked.
    const QString path = fx_->save(sheet(header, {good, good}));
    ScriptedMessages messages;
    // Stock batches have no unique column: both go in.
    messages.expect(QStringLiteral("Импортировано строк: ") + (kind == 27 ? QStringLiteral("2") : QStringLiteral("1"))
                    + QLatin1Char('.'));
    fx_->run(kind, path, [](import::frmImport &d) { click(d.OKButton); });
    // The database must hold as many rows as were imported. Each stored row also matches the
    // query, so a repeat that was refused leaves exactly one row.
    QCOMPARE(ImportFixture::count(query), kind == 27 ? 2 : 1);
}

void TestImport::childrenWithGroupTitle()
{
    const WorkbookWriter w = importsheets::childrenUnderGroupTitle(QStringLiteral("Тестов"), QStringLiteral("Тестова"));
    // Key of the group the sheet's title names, taken from the sample database. The children
    // written must carry it.
    const QString group = core::LookupValue(QStringLiteral("SELECT idg FROM groupp WHERE gname=\"Ромашка\""),
                                            QStringLiteral("idg"))
                              .toString();
    // Counted before the run, because the sample database already holds history rows.
    const int historyBefore = ImportFixture::count(QStringLiteral("SELECT * FROM j_gchild"));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Импортировано строк: 2."));
        // Both children are written, so both must have passed the group title, the dates and the
        // remaining cells.
        fx_->run(4, fx_->save(w), [](import::frmImport &d) { click(d.OKButton); });
    }
    const QString children = QStringLiteral("SELECT * FROM child WHERE fam IN (\"Тестов\", \"Тестова\") ORDER BY fam");
    // The first child has no patronymic in the sheet, which is expected as null. Both children
    // must get the group from the title, the arrival date and status 0.
    QCOMPARE(ImportFixture::rows(children, {"fam", "otch", "IDG", "date_ofbirth", "date_arrival", "status"}),
             (QList<QStringList>{{"Тестов", "<null>", group, "12.03.2020", "01.09.2023", "0"},
                                 {"Тестова", "Сергеевна", group, "05.06.2019", "01.09.2023", "0"}}));
    // One group-history row per child: from nowhere into the group.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM j_gchild")), historyBefore + 2);
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT j_gchild.* FROM j_gchild, child WHERE "
                                                "j_gchild.idch=child.idch AND fam=\"Тестов\""),
                                 {"idg1", "idg2", "jgcdate"}),
             (QList<QStringList>{{"0", group, "01.09.2023"}}));
}

void TestImport::childrenLookupsAndSelectedRows()
{
    // Illness with a short name that the sheet gives in lower case, "орви-т". That cell must find
    // it, and its key is expected in IDI1.
    const qint32 illness = ImportFixture::insert(
        QStringLiteral("INSERT INTO ill (IDTI, iname, siname) VALUES (1, \"Острая вирусная\", \"ОРВИ-Т\")"),
        QStringLiteral("ill"), QStringLiteral("IDI"));
    // Clinic whose full name holds a quoted word. The sheet cell with just the quoted word must
    // find it, and its key is expected in IDC.
    const qint32 clinic = ImportFixture::insert(
        QStringLiteral("INSERT INTO clinic (cname, chname) VALUES (\"Поликлиника \"\"Здоровье\"\"\", \"Здоровье\")"),
        QStringLiteral("clinic"), QStringLiteral("IDC"));
    WorkbookWriter w;
    // The header row is sheet row 2, and data start at row 4.
    writeRow(w, 2, {"Фамилия", "Имя", "Пол", "Выпущен", "Дата зачисления", "Группа", "Обслуживающая поликлиника"});
    // Merges row 2 across columns 8 to 10 under one heading. Row 3 below gives numbered
    // sub-headings in the same columns, so the diagnosis spreads over three cells.
    w.merge(2, 8, 2, 10);
    w.text(2, 8, QStringLiteral("Диагноз"));
    writeRow(w, 3, {"1", "2", "3"}, 8);
    // One row per case: a known illness and a woman; a clinic given by its quoted word and "0" for
    // the released cell; a Latin "M" with "да"; a group that does not exist; and a plain row used
    // only for selection.
    const QList<QStringList> rows{
        {"Проверкина", "Нина", "ж", "нет", "01.09.2023", "Ромашка", "Поликлиника №1", "орви-т"},
        {"Проверкин", "Олег", "м", "0", "01.09.2023", "солнышко", "\"Здоровье\"", ""},
        {"Латинский", "Марк", "M", "да", "01.09.2023", "Ромашка", "", "Неизвестная"},
        {"Безгруппный", "Иван", "м", "", "01.09.2023", "Нет такой группы", "", ""},
        {"Невыбранный", "Пётр", "м", "", "01.09.2023", "Ромашка", "", ""},
    };
    for (int r = 0; r < rows.size(); ++r)
        writeRow(w, 4 + r, rows.at(r));
    const QString path = fx_->save(w);

    // Two rows selected: only those are written (the second is refused).
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Импортировано строк: 1."));
        fx_->run(4, path, [](import::frmImport &d) {
            QCOMPARE(d.Спр->rowCount(), 5);   // data start two rows below the first header row
            // Rows index from zero, so these are the third and fourth sheet rows: the Latin "M"
            // row and the row with an unknown group.
            d.Спр->row(2)->setSelected(true);
            d.Спр->row(3)->setSelected(true);
            click(d.OKButton);
        });
    }
    // Only the selected row that was accepted is stored. The next query shows that no unselected
    // row leaked in.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM child WHERE fam=\"Латинский\"")), 1);
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM child WHERE fam IN (\"Проверкина\", \"Проверкин\", "
                                                 "\"Безгруппный\", \"Невыбранный\")")),
             0);

    // One row selected: every row is taken; the stored one now repeats nothing
    // unique, so it goes in again.
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Импортировано строк: 4."));
        fx_->run(4, path, [](import::frmImport &d) {
            // With one row selected, 4 rows are imported: all five sheet rows except the one whose
            // group does not exist.
            d.Спр->row(0)->setSelected(true);
            click(d.OKButton);
        });
    }
    const QString group1 = core::LookupValue(QStringLiteral("SELECT idg FROM groupp WHERE gname=\"Ромашка\""),
                                             QStringLiteral("idg")).toString();
    const QString group2 = core::LookupValue(QStringLiteral("SELECT idg FROM groupp WHERE gname=\"Солнышко\""),
                                             QStringLiteral("idg")).toString();
    // Rows are ordered by name and then key. Both writes of the Latin "M" row are expected to be
    // identical: pol 0, status -1, the first group, no clinic and IDI1 0. "0" and "м" are expected
    // to give status -1 and pol -1. "нет" is expected to give status 0, and the unknown clinic
    // name IDC 0.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT * FROM child WHERE fam IN (\"Проверкина\", \"Проверкин\", "
                                                "\"Латинский\") ORDER BY fam, IDCH"),
                                 {"fam", "pol", "status", "IDG", "IDC", "IDI1", "IDI2"}),
             (QList<QStringList>{{"Латинский", "0", "-1", group1, "<null>", "0", "<null>"},
                                 {"Латинский", "0", "-1", group1, "<null>", "0", "<null>"},
                                 {"Проверкин", "-1", "-1", group2, QString::number(clinic), "<null>", "<null>"},
                                 {"Проверкина", "0", "0", group1, "0", QString::number(illness), "<null>"}}));
    // The row with an unknown group is refused in both writes.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM child WHERE fam=\"Безгруппный\"")), 0);
    // Every child has its group-history row.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM child WHERE idch NOT IN (SELECT idch FROM j_gchild)")),
             0);
}

void TestImport::groupsCheckThenWrite_data()
{
    // Both ways must end in the same single stored group.
    QTest::addColumn<bool>("checkFirst");
    QTest::newRow("check, then write") << true;
    QTest::newRow("write at once") << false;
}

void TestImport::groupsCheckThenWrite()
{
    QFETCH(bool, checkFirst);
    const References refs = addReferences();
    // Only "Ёлочка" is accepted. "Берёзка" repeats number 71 of the row above. "Солнце" names an
    // unknown age group. "Ива" has no start date. The first row's lower-case age group still
    // resolves.
    const QString path = fx_->save(sheet({"Номер", "Наименование", "Существует с", "Возрастная группа"},
                                         {{"71", "Ёлочка", "01.09.2023", "тестовая возрастная"},
                                          {"71", "Берёзка", "01.09.2023", "Тестовая возрастная"},
                                          {"72", "Солнце", "01.09.2023", "Нет такой"},
                                          {"73", "Ива", "", "Тестовая возрастная"}}));
    const int groupsBefore = ImportFixture::count(QStringLiteral("SELECT * FROM groupp"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Импортировано строк: 1."));
    fx_->run(3, path, [&](import::frmImport &d) {
        if (checkFirst) {
            click(d.CheckIt);
            // The list shrinks to the one row the check accepts, and the database is still
            // unchanged after the check.
            QCOMPARE(d.Label1[0]->text(), QStringLiteral("Строк к добавлению: 1"));
            QCOMPARE(ImportFixture::listRows(d).size(), 1);
            QCOMPARE(ImportFixture::listRows(d).at(0).at(1), QStringLiteral("Ёлочка"));
            QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM groupp")), groupsBefore);
        }
        // In the write-at-once data row, this click alone must refuse the same three rows.
        click(d.OKButton);
    });
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM groupp")), groupsBefore + 1);
    // The new group gets a history row from age group 0 to the age group of addReferences, dated
    // from the sheet.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT groupp.num, groupp.idtg, j_tgroup.idtg1, j_tgroup.idtg2, "
                                                "j_tgroup.jtgdate FROM groupp, j_tgroup WHERE j_tgroup.idg=groupp.idg "
                                                "AND gname=\"Ёлочка\""),
                                 {"num", "idtg", "idtg1", "idtg2", "jtgdate"}),
             (QList<QStringList>{{"71", QString::number(refs.ageGroup), "0", QString::number(refs.ageGroup),
                                  "01.09.2023"}}));
}

void TestImport::medicineConversions()
{
    // Expected conversions for kind 21. "10 сут." becomes 10 with period 2. "6 мес." becomes 6
    // with period 4. "10" with no unit becomes 0 with a null period. "1,5 мес." becomes 2 with
    // period 4. "10 дней" becomes 10 with a null period. "да", "1" and "TRUE" give seriazav -1,
    // and "нет" gives 0.
    const QString path = fx_->save(sheet({"Вид средства", "Наименование", "Срок хранения", "Серия и завод-изготовитель"},
                                         {{"Вакцины", "АДС-Т", "10 сут.", "да"},
                                          {"Дезинфицирующие средства", "Хлорамин-Т", "6 мес.", "1"},
                                          {"вакцины", "БЦЖ-Т", "10", "нет"},
                                          {"Медикаменты", "Мазь-Т", "1,5 мес.", "TRUE"},
                                          {"Медикаменты", "Сироп-Т", "10 дней", "нет"},
                                          {"Медикаменты", "АДС-Т", "5 г.", "нет"}}));
    ScriptedMessages messages;
    // Five of six rows are imported. The last row repeats the name "АДС-Т" of the first and is
    // refused.
    messages.expect(QStringLiteral("Импортировано строк: 5."));
    fx_->run(21, path, [](import::frmImport &d) { click(d.OKButton); });
    // The kind cell is expected to give status 2 for "Вакцины" and 1 for the disinfectant kind.
    // Both "Медикаменты" and the lower-case "вакцины" give 0.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT * FROM meds WHERE mname IN (\"АДС-Т\", \"Хлорамин-Т\", "
                                                "\"БЦЖ-Т\", \"Мазь-Т\", \"Сироп-Т\") ORDER BY IDM"),
                                 {"mname", "status", "time_storage", "time_period", "seriazav"}),
             (QList<QStringList>{{"АДС-Т", "2", "10", "2", "-1"},
                                 {"Хлорамин-Т", "1", "6", "4", "-1"},
                                 {"БЦЖ-Т", "0", "0", "<null>", "0"},
                                 {"Мазь-Т", "0", "2", "4", "-1"},
                                 {"Сироп-Т", "0", "10", "<null>", "0"}}));
}

void TestImport::staffRules()
{
    WorkbookWriter w;
    // A merged title above the header. The position for every staff row comes from the text after
    // the colon, not from a column.
    w.merge(1, 1, 1, 3);
    w.text(1, 1, QStringLiteral("Должность: Воспитатель"));
    writeRow(w, 2, {"ФИО", "Уволен", "Дата приема на работу", "Дата увольнения", "Работает на группе"});
    // Four cases: a current worker with a group, a dismissed worker with a date and no group, a
    // dismissal dated before hiring, and an unknown group with no hiring date.
    writeRow(w, 3, {"Работает Анна", "нет", "01.09.2020", "", "Ромашка"});
    writeRow(w, 4, {"Уволена Вера", "Да", "01.09.2020", "31.05.2023", ""});
    writeRow(w, 5, {"Наоборот Галина", "нет", "01.09.2023", "31.05.2023", ""});
    writeRow(w, 6, {"Чужая Дарья", "нет", "", "", "Нет такой группы"});
    ScriptedMessages messages;
    // Only the first two rows pass. The reversed dates and the unknown group are refused.
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    fx_->run(6, fx_->save(w), [](import::frmImport &d) { click(d.OKButton); });
    const QString position = core::LookupValue(QStringLiteral("SELECT IDW FROM work WHERE wname=\"Воспитатель\""),
                                               QStringLiteral("IDW")).toString();
    const QString group = core::LookupValue(QStringLiteral("SELECT idg FROM groupp WHERE gname=\"Ромашка\""),
                                            QStringLiteral("idg")).toString();
    // The working person has status 0, the group and no dismissal date. The dismissed person has
    // status -1, no group and the dismissal date.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT * FROM personal WHERE pname IN (\"Работает Анна\", "
                                                "\"Уволена Вера\", \"Наоборот Галина\", \"Чужая Дарья\") ORDER BY IDP"),
                                 {"pname", "IDW", "status", "IDG", "pdate2"}),
             (QList<QStringList>{{"Работает Анна", position, "0", group, "<null>"},
                                 {"Уволена Вера", position, "-1", "<null>", "31.05.2023"}}));
}

void TestImport::uniquenessAndUnsafeCells()
{
    // Kind 3: a number cell that is no number is refused and never reaches a
    // query; a stored name repeats; a name with blanks around it repeats too.
    const References refs = addReferences();
    // The references are added only so that the age group named in every row resolves. Their keys
    // are never read.
    Q_UNUSED(refs);
    // The first row's number is SQL text and is refused. " Ромашка " matches the stored name once
    // trimmed, and is refused. "РОМАШКА" differs only in case and is kept. The two quoted names
    // repeat each other, so the check keeps only the first.
    const QString path = fx_->save(sheet({"Номер", "Наименование", "Существует с", "Возрастная группа"},
                                         {{"1) or (1=1", "Новая-1", "01.09.2023", "Тестовая возрастная"},
                                          {"81", " Ромашка ", "01.09.2023", "Тестовая возрастная"},
                                          {"82", "РОМАШКА", "01.09.2023", "Тестовая возрастная"},
                                          {"83", "Новая \"Кавычка\"", "01.09.2023", "Тестовая возрастная"},
                                          {"84", "Новая \"Кавычка\"", "01.09.2023", "Тестовая возрастная"}}));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    fx_->run(3, path, [](import::frmImport &d) {
        click(d.CheckIt);
        // The sheet repeats "Новая "Кавычка"": the check keeps the first.
        QCOMPARE(ImportFixture::listRows(d).size(), 2);
        click(d.OKButton);
    });
    // Letter case apart, a name is no repetition.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT * FROM groupp WHERE num >= 81 ORDER BY num"), {"num", "gname"}),
             (QList<QStringList>{{"82", "РОМАШКА"}, {"83", "Новая \"Кавычка\""}}));
    // The row with the SQL text in its number cell stored nothing.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM groupp WHERE gname=\"Новая-1\"")), 0);
}

void TestImport::childrenRepeatsAndNames_data()
{
    QTest::addColumn<bool>("checkFirst");
    QTest::newRow("check, then write") << true;
    QTest::newRow("write at once") << false;
}

void TestImport::childrenRepeatsAndNames()
{
    // Names are found whatever their letter case, Russian letters too, but
    // "е" is not "ё". A unique number repeats when it equals, letter for
    // letter after trimming, the first stored number that the database
    // matches without regard to case.
    QFETCH(bool, checkFirst);
    // The group the sheet names in several spellings, with number 61 and age group key 1.
    const QString group = QString::number(ImportFixture::insert(
        QStringLiteral("INSERT INTO groupp (gname, num, IDTG) VALUES (\"Ёлочка\", 61, 1)"), QStringLiteral("groupp"),
        QStringLiteral("IDG")));
    // Two stored children with the same number in different case. The first, "Аб-1", also has
    // SNILS 111. Both are inserted without history rows.
    QVERIFY(ImportFixture::exec(QStringLiteral("INSERT INTO child (fam, IDG, police, snils) VALUES "
                                               "(\"Старый\", ") + group + QStringLiteral(", \"Аб-1\", \"111\")")));
    QVERIFY(ImportFixture::exec(QStringLiteral("INSERT INTO child (fam, IDG, police) VALUES (\"Старый\", ") + group
                                + QStringLiteral(", \"аб-1\")")));
    // Children stored without a history row get one; others keep theirs.
    const QString orphan = QString::number(ImportFixture::insert(
        QStringLiteral("INSERT INTO child (fam, IDG, date_arrival) VALUES (\"Безысторный\", ") + group
            + QStringLiteral(", #09/01/2022#)"),
        QStringLiteral("child"), QStringLiteral("IDCH")));
    const int historyBefore = ImportFixture::count(QStringLiteral("SELECT * FROM j_gchild"));

    // Traced through the rules above. Row 1 repeats stored "Аб-1". Row 2's "аб-1" is not equal,
    // letter for letter, to the first stored match "Аб-1", so it is kept. Row 3's "Елочка" finds
    // no group. Row 4 is stored trimmed. Row 5 repeats row 4. Row 6's "вг-7" differs from "ВГ-7".
    // Row 7 repeats SNILS 111.
    const QString path = fx_->save(sheet({"Фамилия", "Имя", "Дата зачисления", "Группа", "Медицинский полис", "СНИЛС"},
                                         {{"Новый-1", "А", "01.09.2023", "ЁЛОЧКА", "Аб-1", ""},
                                          {"Новый-2", "А", "01.09.2023", "ёлочка", "аб-1", ""},
                                          {"Новый-3", "А", "01.09.2023", "Елочка", "", ""},
                                          {"Новый-4", "А", "01.09.2023", "Ёлочка", " ВГ-7 ", "222"},
                                          {"Новый-5", "А", "01.09.2023", "Ёлочка", "ВГ-7", ""},
                                          {"Новый-6", "А", "01.09.2023", "Ёлочка", "вг-7", ""},
                                          {"Новый-7", "А", "01.09.2023", "Ёлочка", "", " 111 "}}));
    ScriptedMessages messages;
    // Three children are stored in both data rows: Новый-2, Новый-4 and Новый-6.
    messages.expect(QStringLiteral("Импортировано строк: 3."));
    fx_->run(4, path, [&](import::frmImport &d) {
        if (checkFirst) {
            click(d.CheckIt);
            // Numbers of level 3 are not compared between sheet rows: the
            // fifth row goes only when the fourth has been stored.
            QStringList left;
            for (const QStringList &row : ImportFixture::listRows(d))
                left << row.at(1);   // after "Выпущен"
            QCOMPARE(left, (QStringList{"Новый-2", "Новый-4", "Новый-5", "Новый-6"}));
            QCOMPARE(d.Label1[0]->text(), QStringLiteral("Строк к добавлению: 4"));
            // The pattern uses the Jet wildcard "*", which matches every imported name.
            QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM child WHERE fam LIKE \"Новый*\"")), 0);
        }
        click(d.OKButton);
    });
    // The written police numbers keep their letter case. Row 4's blanks are trimmed. An empty
    // SNILS is written as null.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT * FROM child WHERE fam LIKE \"Новый*\" ORDER BY IDCH"),
                                 {"fam", "IDG", "police", "snils"}),
             (QList<QStringList>{{"Новый-2", group, "аб-1", "<null>"},
                                 {"Новый-4", group, "ВГ-7", "222"},
                                 {"Новый-6", group, "вг-7", "<null>"}}));
    // The child that had no history gets a row from group 0 into its group, dated from its arrival
    // date.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT * FROM j_gchild WHERE idch=") + orphan,
                                 {"idg1", "idg2", "jgcdate"}),
             (QList<QStringList>{{"0", group, "01.09.2022"}}));
    // One row for each imported child and for the one without history; the
    // two stored with history rows missing got theirs too.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM j_gchild")), historyBefore + 3 + 3);
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM child WHERE idch NOT IN (SELECT idch FROM j_gchild)")),
             0);
}

void TestImport::markedRowMarksNoOther()
{
    // The check removes a later row repeating an unmarked earlier row in a
    // column of level 2; a row already marked marks no other. A number
    // already stored is refused too.
    const References refs = addReferences();
    Q_UNUSED(refs);
    QVERIFY(ImportFixture::exec(QStringLiteral("INSERT INTO groupp (gname, num, IDTG) VALUES (\"Стоящая\", 95, 1)")));
    // "91 Альфа" is kept. "91 Бета" repeats the number of unmarked "Альфа" and is marked. "92
    // Бета" repeats only the name of that marked row, so it stays. "93 Альфа" repeats the name of
    // unmarked "Альфа" and is marked. "95" is already stored.
    const QString path = fx_->save(sheet({"Номер", "Наименование", "Существует с", "Возрастная группа"},
                                         {{"91", "Альфа", "01.09.2023", "Тестовая возрастная"},
                                          {"91", "Бета", "01.09.2023", "Тестовая возрастная"},
                                          {"92", "Бета", "01.09.2023", "Тестовая возрастная"},
                                          {"93", "Альфа", "01.09.2023", "Тестовая возрастная"},
                                          {"95", "Дельта", "01.09.2023", "Тестовая возрастная"}}));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    fx_->run(3, path, [](import::frmImport &d) {
        click(d.CheckIt);
        QCOMPARE(ImportFixture::listRows(d),
                 (QList<QStringList>{{"91", "Альфа", "01.09.2023", "Тестовая возрастная"},
                                     {"92", "Бета", "01.09.2023", "Тестовая возрастная"}}));
        QCOMPARE(d.Label1[0]->text(), QStringLiteral("Строк к добавлению: 2"));
        click(d.OKButton);
    });
    // The stored group "Стоящая" keeps number 95, and "Дельта" is not written.
    QCOMPARE(ImportFixture::rows(QStringLiteral("SELECT * FROM groupp WHERE num >= 91 ORDER BY num"), {"num", "gname"}),
             (QList<QStringList>{{"91", "Альфа"}, {"92", "Бета"}, {"95", "Стоящая"}}));
}

void TestImport::checkLeavesNoTransaction()
{
    // The check stores no row and leaves no transaction open; the keys its
    // new rows used up stay used, as they would outside a transaction.
    const QString add = QStringLiteral("INSERT INTO room (rname) VALUES (\"Пробная\")");
    // Stores one room so that its key gives the starting point for the comparison at the end.
    const qint32 before = ImportFixture::insert(add, QStringLiteral("room"), QStringLiteral("IDR"));
    QVERIFY(before > 0);
    // The empty middle row is refused, so the check finds two rows to add.
    const QString path = fx_->save(sheet({"Наименование"}, {{"Первая"}, {""}, {"Третья"}}));
    fx_->run(11, path, [](import::frmImport &d) {
        click(d.CheckIt);
        QCOMPARE(d.Label1[0]->text(), QStringLiteral("Строк к добавлению: 2"));
    });
    // A commit with no open transaction is expected to fail, which shows the check left none open.
    QVERIFY(!core::Db->commitTrans());   // none to commit
    // Clears the error the failed commit leaves before the test runs more queries.
    core::Db->clearError();
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM room WHERE rname IN (\"Первая\", \"Третья\")")), 0);
    // The next key lies beyond before + 1, so the keys taken by the check's inserts stay used
    // although their rows are gone.
    QCOMPARE(ImportFixture::insert(add, QStringLiteral("room"), QStringLiteral("IDR")), before + 4);
}

void TestImport::failedWriteStoresNothing()
{
    // A unique index the pass's own test cannot see (it tells letter case
    // apart, the index does not) makes the database refuse the second row.
    jet::IndexDef index;
    // A unique ascending index on wname, created before the sheet is saved and the dialog opens.
    index.name = QStringLiteral("wnameUnique");
    index.fields = QStringLiteral("+wname");
    index.unique = true;
    QVERIFY(core::Db->createIndex(QStringLiteral("work"), index));
    // The first name is new. The second is expected to clash with a stored name only through the
    // index, which ignores letter case.
    const QString path = fx_->save(sheet({"Наименование"}, {{"Инструктор по плаванию"}, {"ЛОГОПЕД"}}));
    const int before = ImportFixture::count(QStringLiteral("SELECT * FROM work"));
    bool stillOpen = false;
    QString status;
    {
        ScriptedMessages messages;
        // Answers the error message with Ok so the run can go on.
        messages.answer(ui::Button::Ok);
        fx_->run(5, path, [&](import::frmImport &d) {
            click(d.OKButton);
            // Read after the failed write: the dialog stays open and keeps both rows.
            stillOpen = d.isVisible();
            QCOMPARE(d.Спр->rowCount(), 2);
        });
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, "
                                                               "изменились ли данные в справочнике. Ошибка: ")));
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    }
    QVERIFY(stillOpen);
    // Neither row is stored, not even the first one, which the index allowed.
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM work")), before);
    QCOMPARE(ImportFixture::count(QStringLiteral("SELECT * FROM work WHERE wname=\"Инструктор по плаванию\"")), 0);
}

void TestImport::columnClickSorts()
{
    // Notes hold 2, 3 and 1, so sorting by notes gives a different name order than sorting by
    // name.
    const QString path = fx_->save(sheet({"Наименование", "Примечание"},
                                         {{"Бета", "2"}, {"альфа", "3"}, {"Гамма", "1"}}));
    fx_->run(11, path, [](import::frmImport &d) {
        auto names = [&] {
            QStringList out;
            for (const QStringList &row : ImportFixture::listRows(d))
                out << row.at(0);
            return out;
        };
        // Emits the header signal as a click would. Column 0 is the hidden sort column, so the
        // order stays as loaded.
        d.Спр->header()->sectionClicked(0);   // the hidden column does nothing
        QCOMPARE(names(), (QStringList{"Бета", "альфа", "Гамма"}));
        d.Спр->header()->sectionClicked(1);
        // "альфа" comes before "Бета" although lower-case Cyrillic letters have higher codes than
        // upper-case ones, so the name sort ignores letter case.
        QCOMPARE(names(), (QStringList{"альфа", "Бета", "Гамма"}));
        d.Спр->header()->sectionClicked(1);   // the same column again: the other way
        QCOMPARE(names(), (QStringList{"Гамма", "Бета", "альфа"}));
        d.Спр->header()->sectionClicked(2);   // another column keeps the direction
        // Still descending: notes 3, 2, 1 give "альфа", "Бета", "Гамма".
        QCOMPARE(names(), (QStringList{"альфа", "Бета", "Гамма"}));
    });
}

void TestImport::emptyList()
{
    // A header with nothing below it gives an empty list.
    const QString path = fx_->save(sheet({"Наименование", "Примечание"}, {}));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Импортировано строк: 0."));
    fx_->run(11, path, [](import::frmImport &d) {
        QCOMPARE(d.Label1[0]->text(),
                 QStringLiteral("Строк: 0. Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
        // The check runs on an empty list and reports zero rows to add.
        click(d.CheckIt);
        QCOMPARE(d.Label1[0]->text(), QStringLiteral("Строк к добавлению: 0"));
        // Writing zero rows is still a success: the message is shown and the dialog closes.
        click(d.OKButton);
        QVERIFY(!d.isVisible());
    });
}

// Creates the application object and runs every private slot of TestImport as a test.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
