// The reference rows of a new database, as seed texts: counts, whole rows
// and exact values of every table.
#include "database/newdatabase.h"
#include "database/referencedata.h"

#include <QtTest>

using database::FillStep;

namespace {

// Finds a reference step by its number by scanning ReferenceSteps() in order. When no step matches
// it returns an empty FillStep, which the callers' checks of number, table and fields then reject.
FillStep stepNumber(int number)
{
    for (const FillStep &s : database::ReferenceSteps()) {
        if (s.number == number)
            return s;
    }
    return {};
}

// The value of one field in one row (0-based) of a step's seed text.
QString seedValue(const FillStep &step, int row, const QString &field)
{
    // A seed holds the values of all its rows one after another, separated by single quotes, so
    // each row is fields.size() consecutive values. In PERIOD_OZENKI (fields idg,mes), row 3 field
    // mes is value 3 * 2 + 1 = 7.
    const QStringList values = step.seed.split(QLatin1Char('\''));
    const int f = int(step.fields.indexOf(field));
    return values.value(row * int(step.fields.size()) + f, QStringLiteral("<none>"));
}

} // namespace

class TestReferenceData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsAndCounts_data();
    void stepsAndCounts();
    void values_data();
    void values();
    void periodsCoverElevenGroups();
    void fillListOrder();
};

// Each test row gives a step's number, its target table, its expected row count and its
// comma-joined field list. A count of 0 with an empty field list marks a step that has no seed at
// all.
void TestReferenceData::stepsAndCounts_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("fields");
    QTest::newRow("1 type_ill") << 1 << "type_ill" << 8 << "tiname,comment";
    QTest::newRow("2 priviv") << 2 << "priviv" << 14 << "pname,comment,IDM,type_priv";
    QTest::newRow("3 meds") << 3 << "meds" << 29 << "mname,time_storage,time_period,SERIAZAV,STATUS";
    QTest::newRow("4 balls") << 4 << "balls" << 0 << "";
    QTest::newRow("5 prog") << 5 << "prog" << 0 << "";
    QTest::newRow("6 groupp_param") << 6 << "groupp_param" << 0 << "";
    QTest::newRow("7 param") << 7 << "param" << 0 << "";
    // The ozenka steps 8 to 12 all target the same table, and none of them has seed rows.
    for (int s = 8; s <= 12; ++s)
        QTest::addRow("%d ozenka", s) << s << "ozenka" << 0 << "";
    QTest::newRow("13 PERIOD_OZENKI") << 13 << "PERIOD_OZENKI" << 22 << "idg,mes";
    QTest::newRow("14 work") << 14 << "work" << 3 << "wname";
    QTest::newRow("15 work") << 15 << "work" << 0 << "";
    QTest::newRow("65 REZ_OSV") << 65 << "REZ_OSV" << 0 << "";
}

void TestReferenceData::stepsAndCounts()
{
    QFETCH(int, step);
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(QString, fields);
    const FillStep s = stepNumber(step);
    QCOMPARE(s.number, step);
    QCOMPARE(s.table, table);
    QCOMPARE(s.fields.join(QLatin1Char(',')), fields);
    // Every field needs exactly one kind, so the two lists must have the same length.
    QCOMPARE(s.kinds.size(), s.fields.size());
    // This case is handled apart because splitting an empty string yields one empty value, which
    // would otherwise count as a row.
    if (rows == 0) {
        QVERIFY(s.seed.isEmpty());
        return;
    }
    // For example, priviv has 4 fields and 14 rows, so its seed must split into 56 values.
    const qsizetype values = s.seed.split(QLatin1Char('\'')).size();
    QCOMPARE(values % s.fields.size(), 0);   // whole rows only
    QCOMPARE(values / s.fields.size(), rows);
}

// Keys are 1-based row numbers, and values() maps key k to row k - 1. These rows therefore also
// check that each seed lists its rows in key order.
void TestReferenceData::values_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("type_ill 1") << 1 << 1 << "tiname" << "Бактериальная дизентерия";
    QTest::newRow("type_ill 2") << 1 << 2 << "tiname" << "Энтериты, колиты, гастроэнтериты";
    QTest::newRow("type_ill 4") << 1 << 4 << "tiname" << "Ангина (острый тонзиллит)";
    QTest::newRow("type_ill 5") << 1 << 5 << "tiname" << "Грипп и острые инфекции верхних дыхательных путей";
    QTest::newRow("type_ill 7") << 1 << 7 << "tiname" << "Несчастные случаи, отравления, травмы";
    QTest::newRow("type_ill 8") << 1 << 8 << "tiname" << "Прочие заболевания";
    QTest::newRow("type_ill 8 comment") << 1 << 8 << "comment" << "";
    QTest::newRow("priviv 1") << 2 << 1 << "pname" << "Манту";
    QTest::newRow("priviv 1 type") << 2 << 1 << "type_priv" << "0";
    QTest::newRow("priviv 4 type") << 2 << 4 << "type_priv" << "2";
    QTest::newRow("priviv 5") << 2 << 5 << "pname" << "Дифтерия, коклюш, столбняк";
    QTest::newRow("priviv 11") << 2 << 11 << "pname" << "Шика";
    QTest::newRow("priviv 11 type") << 2 << 11 << "type_priv" << "0";
    QTest::newRow("priviv 13") << 2 << 13 << "pname" << "Менингококковая инфекция";
    QTest::newRow("priviv 14") << 2 << 14 << "pname" << "Ветряная оспа";
    QTest::newRow("priviv 14 type") << 2 << 14 << "type_priv" << "2";
    QTest::newRow("priviv 7 IDM") << 2 << 7 << "IDM" << "0";
    QTest::newRow("priviv 7 comment") << 2 << 7 << "comment" << "";
    QTest::newRow("meds 1") << 3 << 1 << "mname" << "Туберкулин";
    QTest::newRow("meds 1 status") << 3 << 1 << "STATUS" << "2";
    QTest::newRow("meds 4") << 3 << 4 << "mname" << "Чистящее средство";
    QTest::newRow("meds 4 status") << 3 << 4 << "STATUS" << "1";
    QTest::newRow("meds 5") << 3 << 5 << "mname" << "Раствор для санации полости рта";
    QTest::newRow("meds 5 seria") << 3 << 5 << "SERIAZAV" << "0";
    QTest::newRow("meds 16") << 3 << 16 << "mname" << "Паротитная вакцина";
    QTest::newRow("meds 16 storage") << 3 << 16 << "time_storage" << "15";
    QTest::newRow("meds 16 period") << 3 << 16 << "time_period" << "4";
    QTest::newRow("meds 26") << 3 << 26 << "mname" << "Менинго А+С";
    QTest::newRow("meds 27 storage") << 3 << 27 << "time_storage" << "12";
    QTest::newRow("meds 29") << 3 << 29 << "mname" << "Варилрикс";
    QTest::newRow("meds 29 storage") << 3 << 29 << "time_storage" << "2";
    QTest::newRow("work 1") << 14 << 1 << "wname" << "Воспитатель";
    QTest::newRow("work 2") << 14 << 2 << "wname" << "Младший воспитатель";
    QTest::newRow("work 3") << 14 << 3 << "wname" << "Логопед";
}

void TestReferenceData::values()
{
    QFETCH(int, step);
    QFETCH(int, key);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(seedValue(stepNumber(step), key - 1, field), expected);
}

// Each of the 11 groups owns two consecutive PERIOD_OZENKI rows: key 2g-1 with month 9 and key 2g
// with month 5. For group 3, september is 5, so 0-based rows 4 and 5 (keys 5 and 6) must both
// carry idg 3, with mes 9 and 5.
void TestReferenceData::periodsCoverElevenGroups()
{
    const FillStep s = stepNumber(13);
    for (int group = 1; group <= 11; ++group) {
        const int september = 2 * group - 1;   // keys 2g-1 and 2g
        QCOMPARE(seedValue(s, september - 1, QStringLiteral("idg")), QString::number(group));
        QCOMPARE(seedValue(s, september - 1, QStringLiteral("mes")), QStringLiteral("9"));
        QCOMPARE(seedValue(s, september, QStringLiteral("idg")), QString::number(group));
        QCOMPARE(seedValue(s, september, QStringLiteral("mes")), QStringLiteral("5"));
    }
}

// FillList with a first argument of true must yield only steps 1 to 14 followed by step 65. With
// false it must yield every step from 1 to 65, in order.
void TestReferenceData::fillListOrder()
{
    // Reduces a step list to its numbers, so the comparison checks order as well as membership.
    auto numbers = [](const QList<FillStep> &steps) {
        QList<int> n;
        for (const FillStep &s : steps)
            n.append(s.number);
        return n;
    };
    QList<int> reference;
    for (int i = 1; i <= 14; ++i)
        reference.append(i);
    reference.append(65);
    QCOMPARE(numbers(database::FillList(true, 9, true)), reference);

    QList<int> sample;
    for (int i = 1; i <= 65; ++i)
        sample.append(i);
    QCOMPARE(numbers(database::FillList(false, 9, true)), sample);
}

QTEST_GUILESS_MAIN(TestReferenceData)
#include "tst_referencedata.moc"
