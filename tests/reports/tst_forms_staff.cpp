/*
 * Checks the employees' medical examination journal for a period and the vaccination list of one
 * employee. Each is checked against rows the tests insert and against the sample's own rows
 * counted by queries of the test. Each slot opens the fixture in init and closes it in cleanup.
 */
#include "formsfixture.h"
#include "reports/forms/staff.h"

using namespace reports;

class TestFormsStaff : public QObject {
    Q_OBJECT
    FormsFixture fx;

private Q_SLOTS:
    void init() { QVERIFY(fx.open()); }
    void cleanup() { fx.close(); }

    void medicalJournalOfThePeriod()
    {
        // One check of our own with every examination ticked, in a period of
        // its own so that its row number is known.
        EXEC(QStringLiteral("INSERT INTO work (wname) VALUES (\"Повар\")"));
        // A work of its own, so the job title in column 2 is known.
        const qint64 work = lastKey(QStringLiteral("work"), QStringLiteral("IDW"));
        EXEC(QStringLiteral("INSERT INTO personal (pname, status, IDW) VALUES (\"Ааа Тестова Анна\", 0, %1)").arg(work));
        const qint64 staff = lastKey(QStringLiteral("personal"), QStringLiteral("IDP"));
        // dop, cur1 and cur2 are ticked (-1) and cur3 is 0. The fluorography result and date are
        // stored but must not print.
        EXEC(QStringLiteral("INSERT INTO personal_med (pmdate, IDP, dop, nextdate, cur1, angel, geldate, cur2, sundate, "
                            "cur3, flur, flurdate) VALUES (#06/03/2022#, %1, -1, #06/03/2023#, -1, \"отрицательно\", "
                            "#05/30/2022#, -1, #05/31/2022#, 0, \"норма\", #05/29/2022#)")
                 .arg(staff));
        QString error;
        Document doc = StaffMedicalJournal(QDate(2022, 6, 1), QDate(2022, 6, 30), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Журнал проведения медосмотров сотрудников"));
        // The period is written with day.month.year dates.
        QVERIFY(doc.parameterLines.contains(QStringLiteral("За период с 01.06.2022 по 30.06.2022")));
        QCOMPARE(doc.tables.size(), 1);
        const Table &t = doc.tables[0];
        QCOMPARE(t.body.size(), 1);
        // Columns from 0: row number, name, work, examination date, "Да" for the ticked dop, the
        // first test's date and result, the second test's date, two empty fluorography cells, and
        // the next examination date.
        const QStringList expected = {QStringLiteral("1"), QStringLiteral("Ааа Тестова Анна"), QStringLiteral("Повар"),
                                      QStringLiteral("03.06.2022"), QStringLiteral("Да"), QStringLiteral("30.05.2022"),
                                      QStringLiteral("отрицательно"), QStringLiteral("31.05.2022"),
                                      // fluorography not ticked: its stored values are not printed
                                      QString(), QString(), QStringLiteral("03.06.2023")};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(t.text(0, c), expected[c]);

        // The sample's checks: the rows of every check in the period, in
        // date order, counted by a query of the test.
        doc = StaffMedicalJournal(QDate(2019, 1, 1), QDate(2019, 12, 31), &error);
        // The count takes the checks of 2019 joined to their employees, the same rows the print is
        // expected to hold.
        const int rows = int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM personal_med as pm inner join "
                                                         "personal as p on p.IDP=pm.IDP WHERE pmdate>=#01/01/2019# and "
                                                         "pmdate<=#12/31/2019#")));
        QVERIFY(rows > 0);
        QCOMPARE(doc.tables.value(0).body.size(), rows);
        // This query has no upper date bound, but ordering by date then name still gives the first
        // row of 2019, since rows > 0 shows that 2019 has checks.
        const QString firstName = core::LookupValue(QStringLiteral("SELECT TOP 1 p.pname FROM personal_med as pm inner "
                                                                   "join personal as p on p.IDP=pm.IDP WHERE "
                                                                   "pmdate>=#01/01/2019# ORDER BY pmdate, pname"),
                                                    QStringLiteral("pname"))
                                      .toString();
        QCOMPARE(doc.tables[0].text(0, 1), firstName);
        // The first note carries the total, "Всего записей: " followed by the row count.
        QCOMPARE(doc.notes.value(0), QStringLiteral("Всего записей: ") + QString::number(rows));

        // An empty period gives an empty document and leaves the error empty, so an empty print is
        // not an error.
        QVERIFY(StaffMedicalJournal(QDate(2000, 1, 1), QDate(2000, 1, 31), &error).isEmpty());
        QVERIFY(error.isEmpty());
    }

    void vaccinationsOfOneEmployee()
    {
        EXEC(QStringLiteral("INSERT INTO personal (pname, status) VALUES (\"Ббб Привитая\", 0)"));
        const qint64 staff = lastKey(QStringLiteral("personal"), QStringLiteral("IDP"));
        EXEC(QStringLiteral("INSERT INTO zavod (zname, zshname) VALUES (\"Завод\", \"ЗВД\")"));
        const qint64 zavod = lastKey(QStringLiteral("zavod"), QStringLiteral("IDZ"));
        // The sample's vaccination with the smallest key, used for both entries.
        const qint64 vaccination =
            core::LookupValue(QStringLiteral("SELECT TOP 1 IDPR FROM priviv ORDER BY IDPR"), QStringLiteral("IDPR")).toInt();
        const QString vname = core::LookupValue(QStringLiteral("SELECT pname FROM priviv WHERE IDPR=")
                                                    + QString::number(vaccination),
                                                QStringLiteral("pname"))
                                  .toString();
        // Done (typed series and manufacturer), and planned later.
        EXEC(QStringLiteral("INSERT INTO j_priviv_pers (jpdate1, jpdate2, IDPR, IDP, done, p_doza, p_seria, p_id_zavod, "
                            "comment, id_storage) VALUES (#02/01/2023#, #02/03/2023#, %1, %2, -1, 0.5, \"S-12\", %3, "
                            "\"без реакции\", 0)")
                 .arg(vaccination)
                 .arg(staff)
                 .arg(zavod));
        // Planned entry: done is 0, so its stored series is not printed. Its date of 2024 places
        // it after the done entry of 2023.
        EXEC(QStringLiteral("INSERT INTO j_priviv_pers (jpdate1, IDPR, IDP, done, p_seria) VALUES (#02/01/2024#, %1, %2, "
                            "0, \"не печатается\")")
                 .arg(vaccination)
                 .arg(staff));
        QString error;
        const Document doc = StaffVaccinations(qint32(staff), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Сотрудник: Ббб Привитая")));
        const Table &t = doc.tables.value(0);
        // Columns checked: 1 vaccination name, 2 and 3 its two dates, 4 dose with a decimal comma,
        // 6 series, 7 manufacturer short name, 8 comment.
        QCOMPARE(t.body.size(), 2);
        QCOMPARE(t.text(0, 1), vname);
        QCOMPARE(t.text(0, 2), QStringLiteral("01.02.2023"));
        QCOMPARE(t.text(0, 3), QStringLiteral("03.02.2023"));
        QCOMPARE(t.text(0, 4), QStringLiteral("0,5"));
        QCOMPARE(t.text(0, 6), QStringLiteral("S-12"));
        QCOMPARE(t.text(0, 7), QStringLiteral("ЗВД"));
        QCOMPARE(t.text(0, 8), QStringLiteral("без реакции"));
        QCOMPARE(t.text(1, 2), QStringLiteral("01.02.2024"));
        QCOMPARE(t.text(1, 3), QString());
        QCOMPARE(t.text(1, 6), QString());

        EXEC(QStringLiteral("INSERT INTO personal (pname, status) VALUES (\"Без прививок\", 0)"));
        // An employee with no vaccination entries gets an empty document.
        QVERIFY(StaffVaccinations(qint32(lastKey(QStringLiteral("personal"), QStringLiteral("IDP"))), &error).isEmpty());
    }
};

QTEST_MAIN(TestFormsStaff)
#include "tst_forms_staff.moc"
