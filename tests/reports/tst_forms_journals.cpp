/*
 * Checks the sanitary and quartz room journals, the parasite examination journal of a group and
 * the disinfection journal. Each is checked against rows the tests insert and against counts of
 * the sample's own rows read by queries of the test. Each slot opens the fixture in init and
 * closes it in cleanup. Where a test needs an existing room, work, group, medicine or employee,
 * firstKey takes the smallest key of that sample table, so the tests rely on those tables having
 * rows.
 */
#include "formsfixture.h"
#include "reports/forms/medical_journals.h"
#include "reports/forms/rooms.h"

using namespace reports;

class TestFormsJournals : public QObject {
    Q_OBJECT
    FormsFixture fx;

    // The table and key names are pasted into the SQL, so they must be plain table and column
    // names. The minimum is read back through the alias m.
    qint64 firstKey(const QString &table, const QString &key)
    {
        return core::LookupValue(QStringLiteral("SELECT min(") + key + QStringLiteral(") as m FROM ") + table,
                                 QStringLiteral("m"))
            .toInt();
    }

private Q_SLOTS:
    void init() { QVERIFY(fx.open()); }
    void cleanup() { fx.close(); }

    // Two works of 5 July 2021 are inserted with the later time first, and the print must order
    // them by time.
    void sanitaryJournalOfThePeriod()
    {
        const qint64 room = firstKey(QStringLiteral("room"), QStringLiteral("IDR"));
        const qint64 work = firstKey(QStringLiteral("room_work"), QStringLiteral("IDRW"));
        // Two works of one day, written out of order: printed by time.
        EXEC(QStringLiteral("INSERT INTO j_room_work (IDR, IDRW, jdate, time1, comment) VALUES (%1, %2, #07/05/2021#, "
                            "#14:30:00#, \"после обеда\")")
                 .arg(room)
                 .arg(work));
        EXEC(QStringLiteral("INSERT INTO j_room_work (IDR, IDRW, jdate, time1) VALUES (%1, %2, #07/05/2021#, #09:05:00#)")
                 .arg(room)
                 .arg(work));
        QString error;
        // Columns checked: 1 date, 2 time with no leading zero for the hour (09:05 prints as
        // 9:05), 3 room name, 5 comment.
        const Document doc = SanitaryJournal(QDate(2021, 7, 1), QDate(2021, 7, 31), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Журнал контроля санитарного состояния помещений"));
        const Table &t = doc.tables.value(0);
        QCOMPARE(t.body.size(), 2);
        const QString roomName = core::LookupValue(QStringLiteral("SELECT rname FROM room WHERE IDR=") + QString::number(room),
                                                   QStringLiteral("rname"))
                                     .toString();
        QCOMPARE(t.text(0, 1), QStringLiteral("05.07.2021"));
        QCOMPARE(t.text(0, 2), QStringLiteral("9:05"));
        QCOMPARE(t.text(0, 3), roomName);
        QCOMPARE(t.text(1, 2), QStringLiteral("14:30"));
        QCOMPARE(t.text(1, 5), QStringLiteral("после обеда"));

        // The sample's journal: as many rows as the table has in the period.
        auto rs = core::Db->openRecordset(QStringLiteral("SELECT min(jdate) as a, max(jdate) as b, count(*) as n FROM "
                                                         "j_room_work WHERE jdate<#01/01/2021#"),
                                          jet::RecordsetType::Snapshot);
        // The query takes the earliest date, the latest date and the count of journal rows before
        // 2021. The period from a to b then holds exactly n rows and none of the July 2021 rows
        // inserted above.
        QVERIFY(rs && !rs->eof());
        const int n = int(rs->field(QStringLiteral("n")).toInt());
        // If the sample has no rows before 2021, only the empty-period check below remains.
        if (n > 0) {
            const Document all = SanitaryJournal(rs->field(QStringLiteral("a")).toDate(),
                                                 rs->field(QStringLiteral("b")).toDate(), &error);
            QCOMPARE(all.tables.value(0).body.size(), n);
        }
        // No journal rows fall in these two days of 1999, so the document is empty.
        QVERIFY(SanitaryJournal(QDate(1999, 1, 1), QDate(1999, 1, 2), &error).isEmpty());
    }

    // A new room gets quartz treatments on 2 March, 1 March and 1 April 2022, and another work on
    // 3 March.
    void quartzJournalOfOneRoomAndWork()
    {
        EXEC(QStringLiteral("INSERT INTO room (rname) VALUES (\"Медицинский кабинет тест\")"));
        const qint64 room = lastKey(QStringLiteral("room"), QStringLiteral("IDR"));
        EXEC(QStringLiteral("INSERT INTO room_work (rwname) VALUES (\"Кварцевание тест\")"));
        const qint64 quartz = lastKey(QStringLiteral("room_work"), QStringLiteral("IDRW"));
        // Smallest work key of the sample, which differs from quartz as long as the sample already
        // held works before the insert above.
        const qint64 other = firstKey(QStringLiteral("room_work"), QStringLiteral("IDRW"));
        for (const QString &v : {QStringLiteral("(%1, %2, #03/02/2022#, #08:00:00#)"),
                                 QStringLiteral("(%1, %2, #03/01/2022#, #08:15:00#)"),
                                 QStringLiteral("(%1, %2, #04/01/2022#, #08:00:00#)")}) {
            EXEC(QStringLiteral("INSERT INTO j_room_work (IDR, IDRW, jdate, time1) VALUES ") + v.arg(room).arg(quartz));
        }
        // Another work in the same room: not a quartz treatment.
        EXEC(QStringLiteral("INSERT INTO j_room_work (IDR, IDRW, jdate, time1) VALUES (%1, %2, #03/03/2022#, #10:00:00#)")
                 .arg(room)
                 .arg(other));
        QString error;
        const Document doc =
            QuartzJournal(qint32(room), qint32(quartz), QDate(2022, 3, 1), QDate(2022, 3, 31), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Журнал кварцевания кабинета"));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Кабинет: Медицинский кабинет тест")));
        const Table &t = doc.tables.value(0);
        QCOMPARE(t.body.size(), 2);
        QCOMPARE(t.text(0, 1), QStringLiteral("01.03.2022"));
        QCOMPARE(t.text(0, 2), QStringLiteral("8:15"));
        QCOMPARE(t.text(1, 1), QStringLiteral("02.03.2022"));
        // Nothing of this room and work falls in May, so the document is empty.
        QVERIFY(QuartzJournal(qint32(room), qint32(quartz), QDate(2022, 5, 1), QDate(2022, 5, 31), &error).isEmpty());
    }

    // A new child in the sample's first group, a new infectious agent, and the sample's first
    // medicine.
    void parasiteJournalOfAGroup()
    {
        const qint64 group = firstKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
        EXEC(QStringLiteral("INSERT INTO child (fam, name_sh, IDG, date_ofbirth, status) VALUES (\"Ааапаразитов\", "
                            "\"Петя\", %1, #05/06/2018#, 0)")
                 .arg(group));
        const qint64 child = lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
        EXEC(QStringLiteral("INSERT INTO infect_agents (name) VALUES (\"Острица тест\")"));
        const qint64 agent = lastKey(QStringLiteral("infect_agents"), QStringLiteral("IDIAG"));
        const qint64 med = firstKey(QStringLiteral("meds"), QStringLiteral("IDM"));
        const QString medName = core::LookupValue(QStringLiteral("SELECT mname FROM meds WHERE IDM=") + QString::number(med),
                                                  QStringLiteral("mname"))
                                    .toString();
        // Treated once; the control examination not ticked though its date is stored.
        EXEC(QStringLiteral("INSERT INTO J_REG_PAR (IDCH, jdate1, result1, IDIAG, cure1, date_cure1, IDM1, doza1, "
                            "kontrol, jdate2, result2, cure2, doza2, comment) VALUES (%1, #10/04/2020#, \"+\", %2, -1, "
                            "#10/06/2020#, %3, 2.5, 0, #10/20/2020#, \"-\", 0, 0, \"примечание\")")
                 .arg(child)
                 .arg(agent)
                 .arg(med));
        // The row inserted above was treated once (cure1 -1). Its control flag kontrol is 0,
        // though a control date and result are stored.
        QString error;
        const Document doc = ParasiteExaminationJournal(qint32(group), QDate(2020, 10, 1), QDate(2020, 10, 31), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Table &t = doc.tables.value(0);
        QCOMPARE(t.header.size(), 2);
        // The sample may have other rows in this group and month, so the child's row is found by
        // name in column 1.
        const int row = findRow(t, 1, QStringLiteral("Ааапаразитов Петя"));
        QVERIFY(row >= 0);
        // From column 2: birth date, examination date, result, agent, treatment date, medicine,
        // and the dose printed with a decimal comma (2.5 as "2,5"). The five control cells are
        // empty because kontrol is 0, and the comment comes last.
        const QStringList expected = {QStringLiteral("06.05.2018"), QStringLiteral("04.10.2020"), QStringLiteral("+"),
                                      QStringLiteral("Острица тест"), QStringLiteral("06.10.2020"), medName,
                                      QStringLiteral("2,5"), QString(), QString(), QString(), QString(), QString(),
                                      QStringLiteral("примечание")};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(t.text(row, c + 2), expected[c]);
        // The expected count is every row of the group whose first examination date lies in
        // October 2020.
        const int rows = int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM J_REG_PAR as j inner join child as "
                                                         "c on c.IDCH=j.IDCH WHERE c.IDG=%1 and jdate1>=#10/01/2020# and "
                                                         "jdate1<=#10/31/2020#")
                                              .arg(group)));
        QCOMPARE(t.body.size(), rows);
        // Another group: not printed here.
        QVERIFY(ParasiteExaminationJournal(-1, QDate(2020, 10, 1), QDate(2020, 10, 31), &error).isEmpty());
    }

    // Two entries, on 12 and 2 August 2023, are inserted in that order and printed by date, so the
    // 2 August entry is row 0.
    void disinfectionJournal()
    {
        const qint64 med = firstKey(QStringLiteral("meds"), QStringLiteral("IDM"));
        const qint64 staff = firstKey(QStringLiteral("personal"), QStringLiteral("IDP"));
        EXEC(QStringLiteral("INSERT INTO j_dez_dez (plsrok, ddate, hmer, IDM, sposobpov, RezText, IDP, osobotm) VALUES "
                            "(\"ежемесячно\", #08/12/2023#, \"дератизация\", %1, \"раскладка\", \"выполнено\", %2, "
                            "\"нет\")")
                 .arg(med)
                 .arg(staff));
        EXEC(QStringLiteral("INSERT INTO j_dez_dez (plsrok, ddate, RezText, IDM, IDP) VALUES (\"раз в квартал\", "
                            "#08/02/2023#, \"ок\", %1, %2)")
                 .arg(med)
                 .arg(staff));
        QString error;
        const Document doc = DisinfectionJournal(QDate(2023, 8, 1), QDate(2023, 8, 31), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Журнал дезинфекции, дезинсекции и дератизации"));
        const Table &t = doc.tables.value(0);
        // Columns checked: 1 planned term, 2 date, 3 the measure, 5 method, 6 result, 7 the
        // employee's name.
        QCOMPARE(t.body.size(), 2);
        QCOMPARE(t.text(0, 1), QStringLiteral("раз в квартал"));
        QCOMPARE(t.text(1, 2), QStringLiteral("12.08.2023"));
        QCOMPARE(t.text(1, 3), QStringLiteral("дератизация"));
        QCOMPARE(t.text(1, 5), QStringLiteral("раскладка"));
        QCOMPARE(t.text(1, 6), QStringLiteral("выполнено"));
        QCOMPARE(t.text(1, 7),
                 core::LookupValue(QStringLiteral("SELECT pname FROM personal WHERE IDP=") + QString::number(staff),
                                   QStringLiteral("pname"))
                     .toString());
        // No entries fall in September 2023, so the document is empty.
        QVERIFY(DisinfectionJournal(QDate(2023, 9, 1), QDate(2023, 9, 30), &error).isEmpty());
    }
};

QTEST_MAIN(TestFormsJournals)
#include "tst_forms_journals.moc"
