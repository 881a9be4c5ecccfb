// Small shared routines: ages, document numbers, file names, arrays,
// folders and SQL quoting.
#include "core/dbaccess.h"
#include "core/routines.h"
#include "testenv.h"

#include <QDir>
#include <QtTest>

using namespace core;

// Checks the small helpers one at a time: age text, document-number increment, file-name cleaning,
// array bound, directory change and SQL quoting.
class TestRoutines : public QObject {
    Q_OBJECT
private slots:
    void ageText_data();
    void ageText();
    void incrementTrailingNumber_data();
    void incrementTrailingNumber();
    void safeFileName_data();
    void safeFileName();
    void arrayUpperBound();
    void changeDirectory();
    void sqlQuote_data();
    void sqlQuote();
};

// "Today" is 15.03.2024 (the test environment's clock).
void TestRoutines::ageText_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<bool>("withMonths");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QString>("text");

    // Only the "birth in the future" row builds a date from today; the other rows use fixed dates,
    // and missing dates rely on the environment's clock.
    const QDate today(2024, 3, 15);
    // Trace: from 1.10.2020 to 1.10.2023 is 3 full years, then 5 more months to 1.03.2024, giving
    // "3 года 5 мес.".
    QTest::newRow("years and months") << QDate(2020, 10, 1) << QDate(2024, 3, 1) << true << false << "3 года 5 мес.";
    QTest::newRow("under a year") << QDate(2023, 8, 10) << QDate(2024, 3, 10) << true << false << "0 лет 7 мес.";
    QTest::newRow("24 months") << QDate(2020, 1, 1) << QDate(2022, 1, 1) << true << false << "2 года 0 мес.";
    QTest::newRow("one year") << QDate(2021, 5, 20) << QDate(2022, 6, 20) << true << false << "1 год 1 мес.";
    // Russian plural rules: 21 takes "год", but 11 and 12 are teens and take "лет" even though
    // they end in 1 and 2.
    QTest::newRow("21 years") << QDate(2000, 1, 1) << QDate(2021, 1, 1) << true << false << "21 год 0 мес.";
    QTest::newRow("11 years take лет") << QDate(2010, 1, 1) << QDate(2021, 1, 1) << true << false << "11 лет 0 мес.";
    QTest::newRow("12 years take лет") << QDate(2010, 1, 1) << QDate(2022, 2, 1) << true << false << "12 лет 1 мес.";
    // One day short of the monthly anniversary, so the twelfth month is not yet complete and the
    // result is 11 months.
    QTest::newRow("day before the monthly birthday") << QDate(2019, 5, 20) << QDate(2020, 5, 19) << true << false
                                                     << "0 лет 11 мес.";
    QTest::newRow("31st to the 1st") << QDate(2016, 1, 31) << QDate(2019, 2, 1) << true << false << "3 года 0 мес.";
    // The 28th, being the last day of February, completes the month from a birth on the 31st.
    QTest::newRow("31st counts at a month's end") << QDate(2023, 1, 31) << QDate(2023, 2, 28) << true << false
                                                  << "0 лет 1 мес.";
    QTest::newRow("birth in the future") << today.addDays(30) << today << true << false << "0 лет 0 мес.";
    // A reference date after today is cut back to 15.03.2024, which is exactly 3 years after the
    // birth.
    QTest::newRow("reference in the future") << QDate(2021, 3, 15) << QDate(2030, 1, 1) << true << false
                                             << "3 года 0 мес.";
    QTest::newRow("reference before birth") << QDate(2022, 6, 1) << QDate(2022, 1, 1) << true << false
                                            << "0 лет 0 мес.";
    // An invalid reference date is replaced by today, giving 2 years from 15.03.2022. An invalid
    // birth date also becomes today, which is after the 2020 reference and so counts as zero.
    QTest::newRow("missing reference is today") << QDate(2022, 3, 15) << QDate() << true << false << "2 года 0 мес.";
    QTest::newRow("missing birth is today") << QDate() << QDate(2020, 1, 1) << true << false << "0 лет 0 мес.";
    QTest::newRow("years only") << QDate(2020, 10, 1) << QDate(2024, 3, 1) << false << false << "3 года";
    QTest::newRow("short form") << QDate(2020, 10, 1) << QDate(2024, 3, 1) << true << true << "3 г. 5 м.";
    QTest::newRow("short form, лет") << QDate(2018, 1, 1) << QDate(2024, 2, 1) << true << true << "6 л. 1 м.";
}

void TestRoutines::ageText()
{
    // The environment is created first, so its clock reads 15.03.2024 while AgeText runs.
    TestEnv env;
    QFETCH(QDate, birth);
    QFETCH(QDate, asOf);
    QFETCH(bool, withMonths);
    QFETCH(bool, shortForm);
    QFETCH(QString, text);
    QCOMPARE(AgeText(birth, asOf, withMonths, shortForm), text);
}

// Only trailing digits are incremented, and leading zeros keep the width while the number fits
// ("0099" to "0100"). All nines grow by a digit, text without trailing digits is returned
// unchanged, and the empty string stays empty.
void TestRoutines::incrementTrailingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next");
    QTest::newRow("15") << "15" << "16";
    QTest::newRow("0015") << "0015" << "0016";
    QTest::newRow("9") << "9" << "10";
    QTest::newRow("99") << "99" << "100";
    QTest::newRow("989") << "989" << "990";
    QTest::newRow("ПР-15") << "ПР-15" << "ПР-16";
    QTest::newRow("ПР-019") << "ПР-019" << "ПР-020";
    QTest::newRow("Акт") << "Акт" << "Акт";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("0099") << "0099" << "0100";
    QTest::newRow("999") << "999" << "1000";
    QTest::newRow("0") << "0" << "1";
    QTest::newRow("digits inside") << "12-А" << "12-А";
}

void TestRoutines::incrementTrailingNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, next);
    QCOMPARE(IncrementTrailingNumber(text), next);
}

// Each of the nine forbidden characters becomes one space, so the length is kept; existing blanks,
// including doubled ones, are left as they are.
void TestRoutines::safeFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::newRow("every forbidden character") << "a*b|c\\d:e\"f<g>h?i/j" << "a b c d e f g h i j";
    QTest::newRow("only forbidden") << "*|\\:\"<>?/" << "         ";
    QTest::newRow("blanks stay") << "Журнал  2024.xlsx" << "Журнал  2024.xlsx";
}

void TestRoutines::safeFileName()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    // A copy is passed because SafeFileName takes its argument by reference and rewrites it.
    QString variable = text;
    QCOMPARE(SafeFileName(variable), safe);
    QCOMPARE(variable, safe);   // the caller's variable changes too
}

// The upper bound is size minus one, so an empty container of any tested type gives -1.
void TestRoutines::arrayUpperBound()
{
    QCOMPARE(ArrayUpperBound(QStringList{QStringLiteral("a")}), 0);
    QCOMPARE(ArrayUpperBound(QList<int>{1, 2, 3}), 2);
    QCOMPARE(ArrayUpperBound(QStringList{}), -1);
    QCOMPARE(ArrayUpperBound(std::vector<double>{}), -1);
}

// An empty path succeeds without moving the current directory, and a missing folder fails.
void TestRoutines::changeDirectory()
{
    TestEnv env;
    const QString before = QDir::currentPath();
    QVERIFY(ChangeDirectory(QString()));
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(ChangeDirectory(env.dataFolder()));
    // Canonical paths are compared so that symbolic links or different spellings of the same
    // folder still match.
    QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), QDir(env.dataFolder()).canonicalPath());
    QVERIFY(!ChangeDirectory(env.path(QStringLiteral("no such folder"))));
    // The original directory is restored so later tests start from the same place.
    QVERIFY(ChangeDirectory(before));
}

// Each double quote is doubled, so two adjacent quotes become four. Apostrophes and empty text
// pass through unchanged.
void TestRoutines::sqlQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("no quotes") << "Иванов" << "Иванов";
    QTest::newRow("one quote") << "ООО \"Ромашка\"" << "ООО \"\"Ромашка\"\"";
    QTest::newRow("two in a row") << "a\"\"b" << "a\"\"\"\"b";
    QTest::newRow("apostrophe stays") << "д'Артаньян" << "д'Артаньян";
    QTest::newRow("empty") << "" << "";
}

void TestRoutines::sqlQuote()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(SqlQuote(text), quoted);
}

QTEST_MAIN(TestRoutines)
#include "tst_routines.moc"
