// The record editor's refusals: one row per rule of the required, input
// class, uniqueness, per-kind, duplicate-entry and date-order checks. Each
// refusal shows its exact message, keeps the editor open and writes nothing.
#include "core/dbaccess.h"
#include "sampledatabase.h"
#include "core/globals.h"
#include "core/registry.h"
#include "database/newdatabase.h"
#include "editor/frmsd1.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "support/scriptedmessages.h"
#include "support/sampledatabase.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimeEdit>
#include <QtTest>
#include <functional>

using editor::frmSD1;
using namespace core;

namespace {

// One row of the refusal table: `kind` is written to `CurrentKind` and picks the table whose row
// count is checked, `record` is turned into `RecordId` by `keyOf`, `fill` enters the offending
// values, and `message` is what the one expected message must say.
struct Case {
    const char *name;
    int kind;
    // Only `Copy` changes anything directly, by setting `CopyMode`; `New` and `Edit` rows differ
    // only in whether `record` is given (every `New` row passes nullptr, every `Edit` and `Copy`
    // row a query).
    enum Mode { New, Edit, Copy } mode;
    // The record edited or copied (a query giving its key in column k).
    const char *record;
    // Runs after the editor is loaded and shown and before the rows are counted. Some fills also
    // reassign `DocumentId`, overriding the value `refusals` set.
    std::function<void(frmSD1 &)> fill;
    // The exact text; %1, %2 stand for the shown texts of the fields in `texts`.
    QString message;
    // Field indexes read with `fieldText` after `fill`, in order: each one replaces the lowest
    // placeholder still left in `message`. For example, {2, 0} puts field 2's text in %1 and field
    // 0's in %2.
    QList<int> texts = {};
};

// The query must name its key column `k`. `refusals` and `typedTextThatIsNoDate` check that the
// result is above 0 before using it as `RecordId`.
qint32 keyOf(const QString &sql)
{
    return qint32(LookupValue(sql, QStringLiteral("k")).toInt());
}

// Picks the entry with the queried key in list `i` of the editor. A failing QVERIFY here returns
// only from this helper: the row is marked failed, but the rest of the caller's fill still runs.
void select(frmSD1 &e, int i, const QString &sql)
{
    QVERIFY(e.SelectByKey(i, keyOf(sql), false));
}

// Built once on the first call and then shared. `refusals_data` names its rows after it, and
// `refusals` looks each case up by position, so the order of this list is the row index.
const QList<Case> &cases()
{
    static const QList<Case> list = {
        {"required text", KindRooms, Case::New, nullptr, [](frmSD1 &) {},
         QStringLiteral("Необходимо обязательно заполнить поле \"Наименование\".")},
        {"required list", KindIllnesses, Case::New, nullptr,
         [](frmSD1 &e) {
             // The list is left with no choice while the name field is filled, so the only thing
             // missing is the list selection.
             e.Cm1.at(0)->chooseNothing();
             e.setFieldText(1, QStringLiteral("Новая болезнь"));
         },
         QStringLiteral("Необходимо обязательно выбрать строку в списке \"Вид заболевания\".")},
        {"decimal zero", KindAnthropometryJournal, Case::New, nullptr,
         [](frmSD1 &e) {
             // A child must be chosen so that the weight of "0,0" (decimal comma) is the value
             // that gets refused.
             select(e, 1, QStringLiteral("select idch as k from child where fam=\"Тестова\""));
             e.setFieldText(3, QStringLiteral("0,0"));
         },
         QStringLiteral("Значение \"0,0\" поля \"Вес\" некорректно. Измените введенное значение.")},
        {"unique text, other letter case", KindRooms, Case::New, nullptr,
         [](frmSD1 &e) { e.setFieldText(0, QStringLiteral("КАБИНЕТ ВРАЧА")); },
         QStringLiteral("Значение \"КАБИНЕТ ВРАЧА\" поля \"Наименование\" уже имеется в другой строке справочника. Измените введенное значение.")},
        {"unique text with quotes", KindSuppliers, Case::New, nullptr,
         [](frmSD1 &e) { e.setFieldText(0, QStringLiteral("Аптека \"Здоровье\" O'Brien")); },
         QStringLiteral("Значение \"Аптека \"Здоровье\" O'Brien\" поля \"Наименование\" уже имеется в другой строке справочника. Измените введенное значение.")},
        {"unique text of a copy", KindRooms, Case::Copy, "select idr as k from room where rname=\"Кабинет врача\"",
         [](frmSD1 &) {},
         QStringLiteral("Значение \"Кабинет врача\" поля \"Наименование\" уже имеется в другой строке справочника. Измените введенное значение.")},
        {"unique number", KindGroups, Case::New, nullptr,
         [](frmSD1 &e) {
             // The fixture added group number 55. The name is set to a different value, so only
             // the number clashes.
             e.setFieldText(0, QStringLiteral("55"));
             e.setFieldText(1, QStringLiteral("Другая группа"));
         },
         QStringLiteral("Значение \"55\" поля \"Номер\" уже имеется в другой строке справочника. Измените введенное значение.")},
        {"account number", KindChildren, Case::New, nullptr,
         [](frmSD1 &e) { e.setFieldText(28, QStringLiteral(" 101 ")); },
         QStringLiteral("Значение \"101\" поля \"Номер л/с\" уже имеется в другой строке справочника. Измените введенное значение.")},
        {"child born after enrolment", KindChildren, Case::Edit, "select idch as k from child where fam=\"Тестова\"",
         [](frmSD1 &e) { e.setFieldDate(4, e.dateValue(19).addDays(1)); },
         QStringLiteral("Значение поля \"Дата рождения\" некорректно.")},
        {"percentage above 100", KindChildren, Case::Edit, "select idch as k from child where fam=\"Тестова\"",
         [](frmSD1 &e) { e.setFieldText(30, QStringLiteral("100,5")); },
         QStringLiteral("Значение поля \"Процент фиксированной стоимсоти дня\" должно находиться в пределах от 0 до 100.")},
        {"assessment period twice", KindAssessmentPeriods, Case::Copy, "select idperoz as k from period_ozenki", [](frmSD1 &) {},
         QStringLiteral("Значение \"%1\" поля \"Месяц оценки\" уже имеется в другой строке справочника. Измените введенное значение."), {1}},
        {"day cost twice", KindFixedDayCost, Case::Copy, "select idfix as k from fixstoim", [](frmSD1 &) {},
         QStringLiteral("На выбранную дату уже введена фиксированная стоимость дня.")},
        {"vaccination done before plan", KindVaccinationJournal, Case::Edit, "select idjpr as k from j_priviv where p_doza=7",
         [](frmSD1 &e) {
             // Every other field of the vaccination is filled; the fact date in field 6 is one day
             // before the date in field 4, and that is the only violation.
             e.selectPosition(0, 0);
             e.setChecked(5, true);
             e.setFieldDate(6, e.dateValue(4).addDays(-1));
             e.setFieldText(7, QStringLiteral("1"));
             e.selectPosition(8, 0);
         },
         QStringLiteral("Значение поля \"Дата факта\" некорректно.")},
        {"reaction control on the test day", KindReactionJournal, Case::Edit,
         "select idjprr as k from j_priviv_reaction where ruka=\"левая\"",
         [](frmSD1 &e) {
             // The control date in field 8 is set equal to the date in field 3, which is what this
             // row expects to be refused.
             e.selectPosition(0, 0);
             e.selectPosition(4, 0);
             e.setFieldDate(8, e.dateValue(3));
         },
         QStringLiteral("Значение поля \"Контроль\" некорректно.")},
        {"quarantine ends before start", KindQuarantineJournal, Case::Edit, "select idjkar as k from j_kar where date1=#03/01/2024#",
         [](frmSD1 &e) { e.setFieldDate(5, e.dateValue(4).addDays(-1)); }, QStringLiteral("Значение поля \"По\" некорректно.")},
        {"quarantine repeated", KindQuarantineJournal, Case::Copy, "select idjkar as k from j_kar where date1=#03/01/2024#", [](frmSD1 &) {},
         QStringLiteral("На 01.03.2024 - 10.03.2024 уже назначен карантин по болезни \"%1\". Измените, пожалуйста, период карантина."), {2}},
        {"quarantine same start", KindQuarantineJournal, Case::Copy, "select idjkar as k from j_kar where date1=#03/01/2024#",
         [](frmSD1 &e) { e.setFieldDate(5, e.dateValue(5).addDays(5)); },
         QStringLiteral("Карантин по болезни \"%1\" в выбранный период уже назначен. Пожалуйста, измените дату начала периода, либо дату окончания."), {2}},
        {"quarantine of another disease", KindQuarantineJournal, Case::Copy, "select idjkar as k from j_kar where date1=#03/01/2024#",
         [](frmSD1 &e) { e.selectPosition(2, e.listIndex(2) == 0 ? 1 : 0); },
         QStringLiteral("На 01.03.2024 - 10.03.2024 уже назначен карантин по другой болезни. Измените, пожалуйста, период карантина.")},
        {"treatment before examination", KindParasiteTestJournal, Case::New, nullptr,
         [](frmSD1 &e) {
             // Examination on 10 March 2024 and treatment on 9 March, one day earlier; the rest of
             // the treatment section is filled so that only this order is refused.
             select(e, 1, QStringLiteral("select idch as k from child where fam=\"Тестова\""));
             e.setFieldDate(3, QDate(2024, 3, 10));
             e.selectPosition(5, 0);
             e.setChecked(6, true);
             e.setFieldDate(7, QDate(2024, 3, 9));
         },
         QStringLiteral("Значение поля \"Дата лечения\" в разделе \"Лечение\" некорректно.")},
        {"illness ends before start", KindMorbidityJournal, Case::Edit, "select idji as k from j_ill where date1=#03/05/2024#",
         [](frmSD1 &e) { e.setFieldDate(4, e.dateValue(3).addDays(-1)); },
         QStringLiteral("Значение правой границы периода болезни некорректно.")},
        {"illness inside another", KindMorbidityJournal, Case::Edit, "select idji as k from j_ill where date1=#03/05/2024#",
         [](frmSD1 &e) {
             // 26 and 27 February 2024 lie inside the child's other illness, which runs from 20 to
             // 29 February in the fixture.
             e.setFieldDate(3, QDate(2024, 2, 26));
             e.setFieldDate(4, QDate(2024, 2, 27));
         },
         QStringLiteral("Границы периода болезни определены некорректно. Измените границы.")},
        {"illness beyond the school year", KindMorbidityJournal, Case::Edit, "select idji as k from j_ill where date1=#03/05/2024#",
         [](frmSD1 &e) { e.setFieldDate(4, QDate(2024, 9, 1)); },
         QStringLiteral("Значение правой границы периода болезни выходит за рамки учебного года. Измените введенное значение.")},
        {"staff born today", KindStaff, Case::Edit, "select idp as k from personal where pname=\"Сотрудник O'Brien\"",
         [](frmSD1 &e) { e.setFieldDate(4, QDate(2024, 3, 15)); }, QStringLiteral("Значение поля \"Дата рождения\" некорректно.")},
        {"dismissed before hired", KindStaff, Case::Edit, "select idp as k from personal where pname=\"Сотрудник O'Brien\"",
         [](frmSD1 &e) {
             // The dismissal box is ticked so its date counts; that date is set one day before the
             // hiring date in field 3.
             e.setChecked(7, true);
             e.setFieldDate(8, e.dateValue(3).addDays(-1));
         },
         QStringLiteral("Значение поля \"Дата увольнения\" некорректно.")},
        {"whole staff member again", KindStaff, Case::Copy, "select idp as k from personal where pname=\"Сотрудник O'Brien\"",
         [](frmSD1 &) {}, QStringLiteral("Запись с такими значениями полей уже есть в справочнике. Измените введенные значения.")},
        {"anthropometry twice a day", KindAnthropometryJournal, Case::Copy, "select idjanizm as k from j_anizm where jdate=#03/04/2024#",
         [](frmSD1 &) {},
         QStringLiteral("У выбранного ребенка \"%1\" на дату 04.03.2024 запись об антропометрических измерениях уже имеется в данном журнале."),
         {1}},
        {"sanitary work twice", KindSanitaryJournal, Case::Copy, "select idjrw as k from j_room_work where jdate=#03/04/2024#",
         [](frmSD1 &) {}, QStringLiteral("Запись в журнале на \"%1\" на дату 04.03.2024 уже имеется в данном журнале!"), {1}},
        {"medical check twice a day", KindStaffMedicalJournal, Case::Copy, "select idpm as k from personal_med where pmdate=#03/04/2024#",
         [](frmSD1 &) {}, QStringLiteral("Запись в журнале на \"%1\" на дату 04.03.2024 уже имеется в данном журнале!"), {0}},
        {"medical check dates in order", KindStaffMedicalJournal, Case::Edit, "select idpm as k from personal_med",
         [](frmSD1 &e) { e.setFieldDate(3, e.dateValue(2).addDays(-1)); },
         QStringLiteral("\"Дата медосмотра\" не может превышать \"Дата предстоящего медосмотра\".")},
        {"referral dates in order", KindTuberculosisReferralJournal, Case::New, nullptr,
         [](frmSD1 &e) {
             // Referral (field 5) on 10 March and consultation (field 6) on 9 March 2024; every
             // other required field is filled.
             select(e, 1, QStringLiteral("select idch as k from child where fam=\"Тестова\""));
             e.setFieldDate(3, QDate(2024, 3, 1));
             e.setFieldDate(5, QDate(2024, 3, 10));
             e.setFieldDate(6, QDate(2024, 3, 9));
             e.selectPosition(7, 0);
             e.selectPosition(8, 0);
         },
         QStringLiteral("\"Дата направления\" не может превышать \"Дата консультации\".")},
        {"vaccine twice in a vaccination", KindVaccinations, Case::New, nullptr,
         [](frmSD1 &e) { select(e, 0, QStringLiteral("select idm as k from med_priv where idpr=%1").arg(DocumentId)); },
         QStringLiteral("Значение \"%1\" поля \"Наименование вакцины\" уже имеется в другой строке справочника. Измените введенное значение."),
         {0}},
        {"order line twice", KindOrders, Case::New, nullptr,
         [](frmSD1 &e) {
             // `DocumentId` holds the fixture's order, and its existing line is picked again, so
             // the medicine repeats within the same document.
             select(e, 0, QStringLiteral("select idm as k from order_point where id_orders=%1").arg(DocumentId));
             e.setFieldText(1, QStringLiteral("2"));
             e.setFieldText(2, QStringLiteral("3"));
         },
         QStringLiteral("Средство \"%1\" уже добавлено в текущем документе. Измените введенное значение."), {0}},
        {"vaccination twice on a plan date", KindVaccinationJournal, Case::New, nullptr,
         [](frmSD1 &e) {
             // Plan key 2 matches the fixture's second vaccination of the child on 10 March 2024.
             // `Cm1_Click(0)` runs list 0's click handling, as a user's pick would, before the
             // child and the date are set.
             QVERIFY(e.SelectByKey(0, 2, false));
             e.Cm1_Click(0);
             select(e, 2, QStringLiteral("select idch as k from child where fam=\"Тестова\""));
             e.setFieldDate(4, QDate(2024, 3, 10));
         },
         QStringLiteral("У выбранного ребенка \"%1\" на дату 10.03.2024 запись о прививке %2 уже имеется в данном журнале."), {2, 0}},
        {"fridge reading twice a day", KindFridgeTemperatureJournal, Case::Copy, "select IDJTREJ as k from J_TEMP_REJ where jdate=#03/04/2024#",
         [](frmSD1 &) {},
         QStringLiteral("Значение \"04.03.2024\" поля \"Дата\" уже имеется в другой строке справочника. Измените введенное значение.")},
        {"supplier stored with a trailing blank", KindSuppliers, Case::New, nullptr,
         [](frmSD1 &e) { e.setFieldText(0, QStringLiteral("Аптека 36 ")); },
         QStringLiteral("Поставщик \"Аптека 36 \" уже имеется в данном справочнике!")},
        {"batch twice in a receipt", KindStock, Case::New, nullptr,
         [](frmSD1 &e) {
             // The 'test' receipt owns batch S-1. `DocumentId` is set here, after the editor is
             // loaded; `refusals` had set it to 0 for this kind.
             DocumentId = keyOf(QStringLiteral("select id as k from receipt where comment=\"test\""));
             select(e, 0, QStringLiteral("select IDM as k from storage where seria=\"S-1\""));
             e.setFieldText(1, QStringLiteral("1"));
             e.setFieldText(2, QStringLiteral("2"));
         },
         QStringLiteral("Средство \"%1\" уже добавлено в приход. Измените введенное значение."), {0}},
        {"receipt line of a batch received that day", KindReceipts, Case::New, nullptr,
         [](frmSD1 &e) {
             // The 'other' receipt has the same date as 'test'. Here batch S-1 (its medicine,
             // series and maker) is entered again through that second receipt.
             DocumentId = keyOf(QStringLiteral("select id as k from receipt where comment=\"other\""));
             select(e, 0, QStringLiteral("select IDM as k from storage where seria=\"S-1\""));
             e.setFieldText(1, QStringLiteral("1"));
             e.setFieldText(2, QStringLiteral("2"));
             e.setFieldText(5, QStringLiteral("S-1"));
             select(e, 6, QStringLiteral("select IDZ as k from storage where seria=\"S-1\""));
         },
         QStringLiteral("Средство \"%1\" уже добавлено в приход. Измените введенное значение."), {0}},
        {"batch of a series in stock", KindStock, Case::New, nullptr,
         [](frmSD1 &e) {
             // Batch S-2 was stored without a receipt, dated 1 March 2024. The same medicine,
             // series, maker and date are entered again.
             select(e, 0, QStringLiteral("select IDM as k from storage where seria=\"S-2\""));
             e.setFieldText(1, QStringLiteral("1"));
             e.setFieldText(2, QStringLiteral("2"));
             e.setFieldText(5, QStringLiteral("S-2"));
             select(e, 6, QStringLiteral("select IDZ as k from storage where seria=\"S-2\""));
             e.setFieldDate(7, QDate(2024, 3, 1));
         },
         QStringLiteral("Средство \"%1\" серии \"S-2\" уже добавлено в складе. Измените введенное значение."), {0}},
        {"write-off of a batch not in stock", KindWriteOffs, Case::New, nullptr,
         [](frmSD1 &e) {
             // No medicine is chosen and a quantity of 1 is entered, so there is nothing in stock
             // to write off.
             e.Cm1.at(0)->chooseNothing();
             e.setFieldText(1, QStringLiteral("1"));
         },
         QStringLiteral("На складе нет данного средства!")},
    };
    return list;
}

} // namespace

// Runs every row of the refusal table and the date-typing rows against one sample database that
// `initTestCase` builds once and fills with its fixture.
class TestValidation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void refusals_data();
    void refusals();
    void typedTextThatIsNoDate_data();
    void typedTextThatIsNoDate();

private:
    // Owns the test folder that holds sample.mdb. It lives for all rows and is released in
    // `cleanupTestCase` after the database is closed.
    std::unique_ptr<TestEnv> env_;
};

void TestValidation::initTestCase()
{
    // Uses the environment's default current time and the shipped sample folder as the source.
    env_ = std::make_unique<TestEnv>(TestEnv::defaultNow(),
                                     sampledb::SourceShippedFolder());
    jet::setDurableWrites(false);
    // Every case reads this database, so the test stops if it cannot be created.
    QVERIFY(database::CreateNewDatabase(env_->path(QStringLiteral("sample.mdb")), false));
    // Taken from an existing group, before the fixture adds group 55; the fixture's child and its
    // quarantine and assessment period use this group.
    const qint32 group = qint32(LookupValue(QStringLiteral("select * from groupp"), QStringLiteral("idg")).toInt());
    // Jet date literals are #MM/DD/YYYY#, so #03/04/2024# is 4 March 2024, the "04.03.2024" in the
    // expected messages. An apostrophe inside a string literal is doubled, as in O''Brien.
    const QStringList fixture = {
        QStringLiteral("update INF set VestSkl=0, mes=9"),
        QStringLiteral("insert into room (rname) values ('Кабинет врача')"),
        QStringLiteral("insert into supplier (sname) values ('Аптека \"Здоровье\" O''Brien')"),
        QStringLiteral("insert into groupp (num, gname, idtg) values (55, 'Пятьдесят пятая', 1)"),
        QStringLiteral("insert into child (fam, name_sh, date_ofbirth, pol, idg, date_arrival, status, Number_lc) values "
                       "('Тестова', 'Анна', #02/01/2020#, 0, %1, #09/01/2023#, 0, '101')")
            .arg(group),
        QStringLiteral("insert into J_TEMP_REJ (IDR, IDFRG, jdate, t) values (1, 1, #03/04/2024#, '3')"),
        QStringLiteral("insert into personal (pname, pdate, born, status) values ('Сотрудник O''Brien', #01/10/2020#, #05/05/1990#, 0)"),
        QStringLiteral("insert into j_priviv (IDPR, IDCH, jpdate1, done, p_doza) values (1, 1, #03/10/2024#, 0, 7)"),
        QStringLiteral("insert into j_priviv_reaction (IDPR, IDCH, date_pri, kontrol, ruka, doza) values (1, 1, #03/04/2024#, #03/07/2024#, 'левая', 1)"),
        QStringLiteral("insert into j_kar (jdate, IDG, IDI, date1, date2) values (#03/01/2024#, %1, 1, #03/01/2024#, #03/10/2024#)").arg(group),
        QStringLiteral("insert into j_anizm (IDCH, jdate, ves, rost) values (1, #03/04/2024#, 15, 100)"),
        QStringLiteral("insert into j_room_work (IDR, IDRW, jdate, time1) values (1, 1, #03/04/2024#, #09:00:00#)"),
        QStringLiteral("insert into personal_med (IDP, pmdate, nextdate) values (1, #03/04/2024#, #03/04/2025#)"),
        QStringLiteral("insert into fixstoim (tipg, datefix, sumF) values (0, #01/01/2024#, 150)"),
        QStringLiteral("insert into period_ozenki (idg, mes) values (%1, 5)").arg(group),
        QStringLiteral("insert into orders (odate, status) values (#03/01/2024#, 0)"),
    };
    // Each statement must succeed; a failure reports the statement with the database's error text
    // and stops the setup.
    for (const QString &sql : fixture)
        QVERIFY2(Db->execute(sql), qPrintable(sql + QStringLiteral(": ") + Db->lastError().description));
    // The child's key exists only after its insert, so the rows that refer to it are added one by
    // one below.
    const qint32 child = keyOf(QStringLiteral("select idch as k from child where fam=\"Тестова\""));
    // Two illnesses of the child: 5–9 March, which the illness cases edit, and 20–29 February,
    // which the overlap case runs into.
    QVERIFY(Db->execute(QStringLiteral("insert into j_ill (IDCH, IDI, date1, date2) values (%1, 1, #03/05/2024#, #03/09/2024#)").arg(child)));
    QVERIFY(Db->execute(QStringLiteral("insert into j_ill (IDCH, IDI, date1, date2) values (%1, 1, #02/20/2024#, #02/29/2024#)").arg(child)));
    // The duplicate rows of the journals belong to the fixture's child.
    QVERIFY(Db->execute(QStringLiteral("update j_anizm set IDCH=%1 where jdate=#03/04/2024#").arg(child)));
    // A second vaccination of the child with plan 2 on 10 March 2024, which the "plan date" case
    // repeats.
    QVERIFY(Db->execute(QStringLiteral("insert into j_priviv (IDPR, IDCH, jpdate1, done) values (2, %1, #03/10/2024#, 0)").arg(child)));
    // The stored name ends with a blank; the supplier case types the same text, blank included.
    QVERIFY(Db->execute(QStringLiteral("insert into supplier (sname) values ('Аптека 36 ')")));
    // A medicine without series, its batch of a receipt, and a batch entered directly.
    const qint32 medicine = keyOf(QStringLiteral("select idm as k from meds where seriazav=0 and status<>2 order by idm"));
    const qint32 maker = keyOf(QStringLiteral("select IDZ as k from zavod order by IDZ"));
    // Both must exist for the storage rows to make sense.
    QVERIFY(medicine > 0 && maker > 0);
    // Two receipts with the same date, told apart only by their comment text.
    QVERIFY(Db->execute(QStringLiteral("insert into receipt (rdate, status, comment) values (#03/01/2024#, 0, 'test')")));
    QVERIFY(Db->execute(QStringLiteral("insert into receipt (rdate, status, comment) values (#03/01/2024#, 0, 'other')")));
    // Batch S-1 belongs to the 'test' receipt.
    QVERIFY(Db->execute(QStringLiteral("insert into storage (IDM, quantity, cost, seria, IDZ, id_receipt, status) values (%1, 5, 2, 'S-1', %2, %3, 0)")
                            .arg(medicine)
                            .arg(maker)
                            .arg(keyOf(QStringLiteral("select id as k from receipt where comment=\"test\"")))));
    // Batch S-2 has receipt 0, status -1 and its own date, unlike S-1.
    QVERIFY(Db->execute(QStringLiteral("insert into storage (IDM, quantity, cost, seria, IDZ, id_receipt, status, rddate) values (%1, 5, 2, 'S-2', %2, 0, -1, #03/01/2024#)")
                            .arg(medicine)
                            .arg(maker)));
    // The order whose key `refusals` later gives to `DocumentId` for order cases.
    const qint32 order = keyOf(QStringLiteral("select id as k from orders"));
    // The line that the "order line twice" case enters again.
    QVERIFY(Db->execute(QStringLiteral("insert into order_point (id_orders, IDM, quantity, cost) values (%1, 1, 1, 1)").arg(order)));
    // A medicine with status 2, required to exist.
    const qint32 vaccine = keyOf(QStringLiteral("select idm as k from meds where status=2"));
    QVERIFY(vaccine > 0);
    // Tied to `idpr` 1, the `DocumentId` that `refusals` uses for vaccination cases.
    QVERIFY(Db->execute(QStringLiteral("insert into med_priv (idpr, idm) values (1, %1)").arg(vaccine)));
}

// The database is closed before the folder that holds it is released.
void TestValidation::cleanupTestCase()
{
    CloseDatabase();
    env_.reset();
}

// Each row carries only its index into `cases()` and is named after the case.
void TestValidation::refusals_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

// Sets the globals the editor reads, opens it, applies the case's fill and presses OK. It then
// checks that exactly the expected exclamation message appears, the editor stays open, unconfirmed
// and modified, and no row is written.
void TestValidation::refusals()
{
    QFETCH(int, index);
    const Case &c = cases().at(index);
    // The group of the fixture's child.
    GroupId = qint32(LookupValue(QStringLiteral("select * from child where fam=\"Тестова\""), QStringLiteral("idg")).toInt());
    FilterId2 = 0;
    GridRowId = 1;
    GridFilterId = 1;
    // 4 March 2024, the date of the fixture's journal rows.
    GridCellDate = QDate(2024, 3, 4);
    AsOfDate = QDate(2024, 3, 5);
    // Vaccinations use plan 1, where the fixture's `med_priv` row is; orders use the fixture's
    // order; every other kind uses 0, unless the fill sets it.
    DocumentId = c.kind == KindVaccinations ? 1 : c.kind == KindOrders ? keyOf(QStringLiteral("select id as k from orders")) : 0;
    CurrentKind = qint16(c.kind);
    CopyMode = c.mode == Case::Copy;
    // New rows get `RecordId` 0.
    RecordId = c.record ? keyOf(QString::fromUtf8(c.record)) : 0;
    // A record query that finds no row fails this row before the editor opens.
    if (c.record)
        QVERIFY2(RecordId > 0, c.record);
    const auto [table, key] = QPair<QString, QString>(KindTables(c.kind), KindKeyFields(c.kind));
    // Built only after every global is set, so it loads with this case's kind, mode and record.
    auto e = std::make_unique<frmSD1>();
    QVERIFY(e->load());
    e->show();
    // Runs after `show()`, so the fill works on the editor as it is displayed.
    c.fill(*e);
    // Vaccinations count `med_priv` and orders count `order_point`; every other kind counts its
    // own table. The count is taken after the fill and before OK.
    const int before = CountRows(QStringLiteral("select * from %1").arg(c.kind == KindVaccinations ? QStringLiteral("med_priv")
                                                                       : c.kind == KindOrders   ? QStringLiteral("order_point")
                                                                                                : table));
    ScriptedMessages messages;
    QString expected = c.message;
    // Uses the texts after the fill, so a %1 shows what is really in the field when OK is pressed.
    for (int f : c.texts)
        expected = expected.arg(e->fieldText(f));
    messages.expect(expected);
    // Runs the save, which must refuse.
    e->Ok_Click();
    // Together with the next check, proves the expected message was shown and was the only one.
    QCOMPARE(messages.remaining(), 0);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    // A refusal must leave the editor open, without a dialog result and still marked as modified.
    QVERIFY2(e->isVisible(), "a refused record closes the editor");
    QVERIFY(!DialogResultFlag);
    QVERIFY(e->IsModified);
    // Same table choice as `before`; the count must not change.
    const int after = CountRows(QStringLiteral("select * from %1").arg(c.kind == KindVaccinations ? QStringLiteral("med_priv")
                                                                      : c.kind == KindOrders   ? QStringLiteral("order_point")
                                                                                               : table));
    QCOMPARE(after, before);
}

// A date field whose typed text is no date: the save (run by a key while
// the text is still being typed) says so with the field's caption and
// writes nothing; the field keeps its date.
void TestValidation::typedTextThatIsNoDate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    // Shared by the four rows whose text has the date form but names no real day.
    const QString noDay = QStringLiteral("такой даты не существует.");
    QTest::newRow("child's birth, 31 February") << int(KindChildren) << "select idch as k from child where fam=\"Тестова\""
                                                << 4 << "31.02.2020" << noDay;
    // 1990 is not a leap year, so 29 February does not exist.
    QTest::newRow("staff birth, 29 February of 1990") << int(KindStaff)
                                                      << "select idp as k from personal where pname=\"Сотрудник O'Brien\""
                                                      << 4 << "29.02.1990" << noDay;
    // April has 30 days.
    QTest::newRow("illness end, 31 April") << int(KindMorbidityJournal) << "select idji as k from j_ill where date1=#03/05/2024#"
                                           << 4 << "31.04.2024" << noDay;
    QTest::newRow("quarantine start, month 13") << int(KindQuarantineJournal)
                                                << "select idjkar as k from j_kar where date1=#03/01/2024#" << 4 << "01.13.2024"
                                                << noDay;
    // A text without a year gets the format reason instead.
    QTest::newRow("anthropometry, no year") << int(KindAnthropometryJournal)
                                            << "select idjanizm as k from j_anizm where jdate=#03/04/2024#" << 2 << "04.03"
                                            << QStringLiteral("дата вводится в виде ДД.ММ.ГГГГ.");
}

// Opens an existing record and types an impossible date into one date picker without leaving the
// field. It then checks that OK shows one message naming the text, the caption and the reason,
// that the picker goes back to its earlier date, and that the stored value stays the same.
void TestValidation::typedTextThatIsNoDate()
{
    QFETCH(int, kind);
    QFETCH(QString, record);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    GroupId = qint32(LookupValue(QStringLiteral("select * from child where fam=\"Тестова\""), QStringLiteral("idg")).toInt());
    DocumentId = 0;
    CurrentKind = qint16(kind);
    // Always edits, never copies.
    CopyMode = false;
    RecordId = keyOf(record);
    QVERIFY(RecordId > 0);
    auto e = std::make_unique<frmSD1>();
    QVERIFY(e->load());
    e->show();
    // The picker must exist and be enabled for typing to count.
    ui::DatePicker *picker = e->DT1.at(size_t(field));
    QVERIFY(picker && picker->isEnabled());
    // The date the picker must return to after the refusal.
    const QDate before = picker->date();
    QVERIFY(before.isValid());
    const QString table = KindTables(kind);
    // Finds the edited row by the kind's key field and `RecordId`.
    const QString row = QStringLiteral("select * from %1 where %2=%3").arg(table, KindKeyFields(kind)).arg(RecordId);
    const QString dbField = e->Layout.FieldDbNames.at(field);
    // The stored value, as text, is compared after the refusal.
    const QString stored = LookupValue(row, dbField).toString();
    picker->lineEdit()->setText(typed);   // typed, and the save's key pressed before the field is left

    ScriptedMessages messages;
    // The text, the field's caption and the reason are filled in that order.
    messages.expect(QStringLiteral("Значение \"%1\" поля \"%2\" некорректно: %3")
                        .arg(typed, e->Layout.FieldCaptions.at(field), reason));
    e->Ok_Click();
    QCOMPARE(messages.remaining(), 0);
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY2(e->isVisible(), "a refused date closes the editor");
    QVERIFY(!DialogResultFlag);
    // The picker goes back to its earlier date, and its text is that date formatted again.
    QCOMPARE(picker->date(), before);
    QCOMPARE(picker->lineEdit()->text(), ui::formatDate(before));
    // The database still holds the value it had before the save.
    QCOMPARE(LookupValue(row, dbField).toString(), stored);
    // Ties the caption used in the message to the child's birth date field.
    if (kind == KindChildren)
        QCOMPARE(e->Layout.FieldCaptions.at(field), QStringLiteral("Дата рождения"));
}

QTEST_MAIN(TestValidation)
#include "tst_validation.moc"
