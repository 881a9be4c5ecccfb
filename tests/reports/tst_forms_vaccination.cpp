/*
 * Checks the vaccination forms against a test database that gets a child of its own in init. Two
 * new infections are added for the child. The first has one done vaccination and one planned
 * revaccination, and the second has one done reaction test. The tests cover the directory of
 * vaccinations with their linked vaccines, the child's card of done entries grouped by infection
 * and the sheet of the child's j_priviv entries. The expected row counts are counted again by SQL.
 * A child with no entries, or an id with no child, must give an empty document.
 */
#include "formsfixture.h"
#include "reports/forms/vaccination.h"

using namespace reports;

class TestFormsVaccination : public QObject {
    Q_OBJECT
    FormsFixture fx;
    qint64 child = 0;
    qint64 infectionA = 0;   // "Ааа корь тест"
    qint64 infectionB = 0;   // "Ббб манту тест"

    // A child with two measles vaccinations (one done, one planned) and one
    // reaction test done, each infection a vaccination of its own.
    void writeChild()
    {
        // Uses the lowest existing group key, so the child belongs to a group that the sample
        // already holds.
        const qint64 group = core::LookupValue(QStringLiteral("SELECT min(IDG) as m FROM groupp"), QStringLiteral("m")).toInt();
        EXEC(QStringLiteral("INSERT INTO child (fam, name_sh, otch, IDG, date_ofbirth, status) VALUES (\"Карточкин\", "
                            "\"Ваня\", \"Петрович\", %1, #04/01/2019#, 0)")
                 .arg(group));
        child = lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
        EXEC(QStringLiteral("INSERT INTO priviv (pname, type_priv) VALUES (\"Ааа корь тест\", 1)"));
        infectionA = lastKey(QStringLiteral("priviv"), QStringLiteral("IDPR"));
        EXEC(QStringLiteral("INSERT INTO priviv (pname, type_priv) VALUES (\"Ббб манту тест\", 0)"));
        infectionB = lastKey(QStringLiteral("priviv"), QStringLiteral("IDPR"));
        EXEC(QStringLiteral("INSERT INTO meds (mname) VALUES (\"Вакцина ЖКВ тест\")"));
        const qint64 vaccine = lastKey(QStringLiteral("meds"), QStringLiteral("IDM"));
        EXEC(QStringLiteral("INSERT INTO meds (mname) VALUES (\"Туберкулин тест\")"));
        const qint64 tuberculin = lastKey(QStringLiteral("meds"), QStringLiteral("IDM"));
        EXEC(QStringLiteral("INSERT INTO zavod (zname, zshname) VALUES (\"Микроген\", \"МГ\")"));
        const qint64 zavod = lastKey(QStringLiteral("zavod"), QStringLiteral("IDZ"));
        // A done entry (done = -1) with vac 0, planned for 1 April 2020 and done on 3 April 2020.
        // The card shows the done date, and the sheet shows both dates.
        EXEC(QStringLiteral("INSERT INTO j_priviv (jpdate1, jpdate2, IDPR, IDCH, IDM, done, p_doza, p_seria, p_id_zavod, "
                            "vac, comment, id_storage) VALUES (#04/01/2020#, #04/03/2020#, %1, %2, %3, -1, 0.5, \"K-1\", "
                            "%4, 0, \"норма\", 0)")
                 .arg(infectionA)
                 .arg(child)
                 .arg(vaccine)
                 .arg(zavod));
        // A planned entry with done 0 and vac -1 for 1 April 2025 and no done date. The card
        // leaves it out, and the sheet prints it as a revaccination with its date in bold.
        EXEC(QStringLiteral("INSERT INTO j_priviv (jpdate1, IDPR, IDCH, done, vac) VALUES (#04/01/2025#, %1, %2, 0, -1)")
                 .arg(infectionA)
                 .arg(child));
        // A reaction test of dose 2 on 10 October 2020 with the result "папула 5 мм". The card
        // lists it as "Проба" under the second infection.
        EXEC(QStringLiteral("INSERT INTO j_priviv_reaction (IDCH, date_pri, doza, rezultat, IDPR, IDM, pr_seria, "
                            "pr_id_zavod, id_storage) VALUES (%1, #10/10/2020#, 2, \"папула 5 мм\", %2, %3, \"T-7\", %4, 0)")
                 .arg(child)
                 .arg(infectionB)
                 .arg(tuberculin)
                 .arg(zavod));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(fx.open());
        writeChild();
    }
    void cleanup() { fx.close(); }

    void directoryWithTheVaccinesOfEachVaccination()
    {
        EXEC(QStringLiteral("INSERT INTO meds (mname) VALUES (\"Ввв вторая вакцина\")"));
        const qint64 second = lastKey(QStringLiteral("meds"), QStringLiteral("IDM"));
        const qint64 first = core::LookupValue(QStringLiteral("SELECT IDM FROM meds WHERE mname=\"Вакцина ЖКВ тест\""),
                                               QStringLiteral("IDM"))
                                 .toInt();
        // Links both vaccines to the first infection, so its directory entry takes two rows.
        EXEC(QStringLiteral("INSERT INTO med_priv (idpr, idm) VALUES (%1, %2)").arg(infectionA).arg(first));
        EXEC(QStringLiteral("INSERT INTO med_priv (idpr, idm) VALUES (%1, %2)").arg(infectionA).arg(second));
        QString error;
        const Document doc = VaccinationsDirectory(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Table &t = doc.tables.value(0);
        const int row = findRow(t, 1, QStringLiteral("Ааа корь тест"));
        QVERIFY(row >= 0);
        QCOMPARE(t.text(row, 2), QStringLiteral("Вакцина ЖКВ тест"));
        // The second vaccine's row leaves the name column blank and carries only the vaccine.
        QCOMPARE(t.text(row + 1, 1), QString());
        QCOMPARE(t.text(row + 1, 2), QStringLiteral("Ввв вторая вакцина"));
        // Under its type's heading.
        int heading = row;
        // Walks back from the row to the nearest heading, which names the type that the infection
        // is filed under. type_priv 1 is expected under "Профилактическая прививка".
        while (heading >= 0 && t.body[heading].kind != RowKind::Heading)
            --heading;
        QVERIFY(heading >= 0);
        QCOMPARE(t.text(heading, 0), QStringLiteral("Профилактическая прививка"));
        // One numbered row per vaccination, one row per vaccine beyond the first.
        int numbered = 0;
        for (int r = 0; r < t.body.size(); ++r)
            numbered += t.body[r].kind == RowKind::Body && !t.text(r, 0).isEmpty() ? 1 : 0;
        // Every vaccination gets exactly one numbered row, whether or not it has vaccines.
        QCOMPARE(numbered, int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM priviv"))));
        const int withVaccines = int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM priviv WHERE IDPR in (SELECT "
                                                                 "idpr FROM med_priv)")));
        const int links = int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM med_priv as mp inner join priviv as "
                                                          "p on p.IDPR=mp.idpr")));
        // A vaccination with k ≥ 1 linked vaccines takes k rows, and one with none takes 1 row.
        // For example, the first infection has 2 links and gives 1 + 2 − 1 = 2 rows. Links to
        // unknown vaccinations are excluded by the join.
        QCOMPARE(countKind(t, RowKind::Body), numbered + links - withVaccines);
    }

    void cardGroupsByInfection()
    {
        QString error;
        const Document doc = ChildVaccinationCard(qint32(child), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Карта профилактических прививок"));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Фамилия, имя, отчество: Карточкин Ваня Петрович")));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Дата рождения: 01.04.2019")));
        const Table &t = doc.tables.value(0);
        // Two infections, each a heading with its one done entry; the
        // planned vaccination is not on this card.
        QCOMPARE(t.body.size(), 4);
        QCOMPARE(t.text(0, 0), QStringLiteral("Ааа корь тест"));
        // The expected cells in order are the number, the kind, the date done, the vaccine, the
        // dose, the series, the maker's short name and the comment.
        const QStringList vaccination = {QStringLiteral("1"), QStringLiteral("Вакцинация"), QStringLiteral("03.04.2020"),
                                         QStringLiteral("Вакцина ЖКВ тест"), QStringLiteral("0,5"), QStringLiteral("K-1"),
                                         QStringLiteral("МГ"), QStringLiteral("норма")};
        for (int c = 0; c < vaccination.size(); ++c)
            QCOMPARE(t.text(1, c), vaccination[c]);
        QCOMPARE(t.text(2, 0), QStringLiteral("Ббб манту тест"));
        // The numbering continues across infections, so the test is "2" and not "1".
        const QStringList test = {QStringLiteral("2"), QStringLiteral("Проба"), QStringLiteral("10.10.2020"),
                                  QStringLiteral("Туберкулин тест"), QStringLiteral("2"), QStringLiteral("T-7"),
                                  QStringLiteral("МГ"), QStringLiteral("папула 5 мм")};
        for (int c = 0; c < test.size(); ++c)
            QCOMPARE(t.text(3, c), test[c]);
    }

    void sheetListsDoneAndPlanned()
    {
        QString error;
        const Document doc = ChildVaccinationSheet(qint32(child), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Прививочная карта"));
        const Table &t = doc.tables.value(0);
        // The sheet lists only j_priviv entries (the two of the first infection), so the reaction
        // test has no row on it.
        QCOMPARE(t.body.size(), int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM j_priviv WHERE IDCH=")
                                                 + QString::number(child))));
        QCOMPARE(t.text(0, 1), QStringLiteral("Ааа корь тест"));
        QCOMPARE(t.text(0, 3), QStringLiteral("01.04.2020"));
        QCOMPARE(t.text(0, 4), QStringLiteral("03.04.2020"));
        QCOMPARE(t.text(0, 5), QStringLiteral("Вакцина ЖКВ тест"));
        QCOMPARE(t.text(1, 2), QStringLiteral("Ревакцинация"));
        QCOMPARE(t.text(1, 3), QStringLiteral("01.04.2025"));
        // A planned entry's date is in bold and its done date is empty.
        QVERIFY(t.body[1].cells[3].bold);
        QCOMPARE(t.text(1, 4), QString());
    }

    void childWithoutVaccinations()
    {
        EXEC(QStringLiteral("INSERT INTO child (fam, name_sh, IDG, status) VALUES (\"Непривитый\", \"Олег\", 1, 0)"));
        const qint32 other = qint32(lastKey(QStringLiteral("child"), QStringLiteral("IDCH")));
        QString error;
        // A child with no entries gives empty documents, as does an id with no child (-5), and
        // neither case sets an error.
        QVERIFY(ChildVaccinationCard(other, &error).isEmpty());
        QVERIFY(ChildVaccinationSheet(other, &error).isEmpty());
        QVERIFY(ChildVaccinationCard(-5, &error).isEmpty());
        QVERIFY(error.isEmpty());
    }
};

QTEST_MAIN(TestFormsVaccination)
#include "tst_forms_vaccination.moc"
