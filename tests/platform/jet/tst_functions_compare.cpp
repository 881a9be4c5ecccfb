// Jet's text comparison (collation JETTEXT) and LIKE with Jet's wildcards.
#include "platform/jet/jetcompare.h"
#include "runtimefixture.h"

#include <QtTest>

// These tests check one text order in three ways: the QString comparison, the UTF-8 byte
// comparison, and SQLite's JETTEXT collation and LIKE through m_db. Each slot that creates tables
// gives them its own names.
class TestFunctionsCompare : public QObject {
    Q_OBJECT

    RuntimeDb m_db;

    // compareText may return any negative or positive value, so results are reduced to -1, 0 or 1
    // before being compared with expected. For example, a result of 37 becomes 1.
    static int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

private Q_SLOTS:
    // Every later slot queries through m_db. If this check fails, Qt Test skips the remaining
    // tests instead of letting each one fail on its own.
    void initTestCase() { QVERIFY(m_db.registered()); }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        auto row = [](const char *a, const char *b, int expected) {
            QTest::addRow("%s vs %s", a, b) << QString::fromUtf8(a) << QString::fromUtf8(b) << expected;
        };
        row("А", "а", 0);
        row("Иванов", "иВАНОВ", 0);
        row("ABC", "abc", 0);
        row("Ёлка", "ёлка", 0);
        row("ёлка", "елка", 1);          // not equal: the tie-break puts "е" first
        row("елка", "ёлка", -1);
        row("ёлка", "елкб", -1);         // but "ё" sorts with "е"
        row("Ёж", "ель", -1);
        row("straße", "STRASSE", 0);     // full case folding
        row("ΣΑΣ", "σας", 0);
        row("abc", "abd", -1);
        row("ab", "abc", -1);
        row("", "a", -1);
        row("", "", 0);
        row("z", "а", -1);               // Latin before Cyrillic
        row("Z", "a", 1);
        row("2024-03-15", "2024-03-15 09:00:00", -1);   // stored dates keep their order
        row("2024-03-15 09:00:00", "2024-03-16", -1);
        row("1899-12-30 09:30:00", "1899-12-30 10:00:00", -1);
        row("a-b", "a b", 1);
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(sign(jet::compareText(a, b)), expected);
        // Each row is also checked with its operands swapped, so one table entry proves
        // antisymmetry for that pair as well.
        QCOMPARE(sign(jet::compareText(b, a)), -expected);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        // This checks the byte form, which takes explicit lengths, on the same UTF-8 text and
        // expects the same sign.
        QCOMPARE(sign(jet::compareTextUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))), expected);
        // And through SQLite.
        const QVariant eq = m_db.value(QStringLiteral("SELECT ('%1' COLLATE JETTEXT) = '%2'").arg(a, b));
        QCOMPARE(eq.toLongLong(), expected == 0 ? 1LL : 0LL);
        const QVariant lt = m_db.value(QStringLiteral("SELECT ('%1' COLLATE JETTEXT) < '%2'").arg(a, b));
        QCOMPARE(lt.toLongLong(), expected < 0 ? 1LL : 0LL);
    }

    // Antisymmetry and transitivity over every pair and triple of a mixed set:
    // SQLite's sorter and indexes rely on a consistent order.
    void orderIsConsistent()
    {
        const QStringList words = {"", "а", "А", "б", "е", "Е", "ё", "Ё", "ж", "еж", "ёж", "Ёж", "ель", "Ёлка", "елка",
                                   "ss", "ß", "SS", "ẞ", "a", "A", "z", "Z", "_", "1", "ﬁ", "fi", "İ", "i̇", "Σ", "ς",
                                   "σ", "abc", "ABC", "ab", "aBcD", "€", "\xF0\x9F\x98\x80", "ǰ", "J̌"};
        for (const QString &a : words) {
            for (const QString &b : words) {
                const int ab = sign(jet::compareText(a, b));
                QVERIFY2(ab == -sign(jet::compareText(b, a)), qPrintable(a + " / " + b));
                for (const QString &c : words) {
                    const int bc = sign(jet::compareText(b, c));
                    const int ac = sign(jet::compareText(a, c));
                    // Transitivity is checked only when a ≤ b ≤ c. Then a < c if either step is
                    // strict, and a = c if both are equal. For example, "А" = "а" and "а" < "б"
                    // require "А" < "б".
                    if (ab <= 0 && bc <= 0)
                        QVERIFY2(ac == ((ab < 0 || bc < 0) ? -1 : 0), qPrintable(a + " / " + b + " / " + c));
                }
            }
        }
    }

    void orderByGroupByDistinct()
    {
        QVERIFY(m_db.exec("CREATE TABLE names(n TEXT COLLATE JETTEXT);"
                          "INSERT INTO names VALUES ('яблоко'),('Апельсин'),('ёжик'),('Ель'),('елка'),"
                          "('banana'),('Apple'),('Zebra'),('жук');"));
        // Latin comes before Cyrillic and case is ignored. "ёжик" precedes "елка" because ж < л at
        // the second letter, since ё sorts with е.
        QCOMPARE(m_db.texts("SELECT n FROM names ORDER BY n"),
                 QStringList({"Apple", "banana", "Zebra", "Апельсин", "ёжик", "елка", "Ель", "жук", "яблоко"}));
        QCOMPARE(m_db.texts("SELECT n FROM names ORDER BY n DESC").first(), QString("яблоко"));

        QVERIFY(m_db.exec("CREATE TABLE people(fam TEXT COLLATE JETTEXT);"
                          "INSERT INTO people VALUES ('Иванов'),('ИВАНОВ'),('иванов'),('Петров'),('Ёлкин'),('Елкин');"));
        // The six rows form four groups. The three spellings of Иванов make one group, while Ёлкин
        // and Елкин stay apart because the tie-break separates ё from е.
        QCOMPARE(m_db.value("SELECT count(*) FROM (SELECT fam FROM people GROUP BY fam)").toLongLong(), 4LL);
        QCOMPARE(m_db.value("SELECT count(DISTINCT fam) FROM people").toLongLong(), 4LL);
        QCOMPARE(m_db.value("SELECT count(*) FROM people WHERE fam = 'иВаНоВ'").toLongLong(), 3LL);
        QCOMPARE(m_db.value("SELECT count(*) FROM people WHERE fam IN ('петров', 'ёлкин')").toLongLong(), 2LL);

        // A unique index refuses a name that differs only in letter case.
        QVERIFY(m_db.exec("CREATE TABLE uniq(n TEXT COLLATE JETTEXT); CREATE UNIQUE INDEX uniq_n ON uniq(n);"
                          "INSERT INTO uniq VALUES ('Корь');"));
        // The unique index compares with JETTEXT, so a value that differs only in case counts as a
        // duplicate.
        QVERIFY(!m_db.exec("INSERT INTO uniq VALUES ('КОРЬ');"));
        QVERIFY(m_db.error().contains("UNIQUE"));
        QVERIFY(m_db.exec("INSERT INTO uniq VALUES ('Коревая');"));
    }

    void like_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char *text, const char *pattern, int expected) {
            const QString sql = QStringLiteral("SELECT %1 LIKE %2").arg(QString::fromUtf8(text), QString::fromUtf8(pattern));
            QTest::newRow(qPrintable(sql)) << sql << QVariant(qlonglong(expected));
        };
        row("'Привет'", "'прив*'", 1);
        row("'Привет'", "'*ВЕТ'", 1);
        row("'Привет'", "'*ве'", 0);
        row("'abc'", "'a?c'", 1);
        row("'ac'", "'a?c'", 0);
        row("'aЖc'", "'a?c'", 1);
        row("'a1c'", "'a#c'", 1);
        row("'abc'", "'a#c'", 0);
        row("'b'", "'[abc]'", 1);
        row("'d'", "'[abc]'", 0);
        row("'D'", "'[a-z]'", 1);
        row("'D'", "'[!a-z]'", 0);
        row("'5'", "'[!a-z]'", 1);
        row("'ёж'", "'[а-я]ж'", 1);
        row("'Ж'", "'[а-я]'", 1);
        row("'ё'", "'[е]'", 0);
        row("'50%'", "'50%'", 1);          // % and _ are plain characters in Jet
        row("'5000'", "'50%'", 0);
        row("'a_c'", "'a_c'", 1);
        row("'abc'", "'a_c'", 0);
        row("'a*c'", "'a[*]c'", 1);
        row("'abc'", "'a[*]c'", 0);
        row("'a#c'", "'a[#]c'", 1);
        row("'a[c'", "'a[c'", 1);            // an unclosed bracket is literal
        row("''", "'*'", 1);
        row("''", "''", 1);
        row("'a'", "''", 0);
        // The empty set [] matches no character at all, so "ab[]c" matches "abc".
        row("'abc'", "'ab[]c'", 1);
        row("'ёлка'", "'елка'", 0);
        row("'ЁЛКА'", "'ёлка'", 1);
        row("'aXbXc'", "'*x*x*'", 1);
        // "aXbc" contains only one X, so the second *x* cannot match.
        row("'aXbc'", "'*x*x*'", 0);
        row("'mississippi'", "'*sip*'", 1);
        row("'mississippi'", "'m*i*i*i*i'", 1);
        row("jet_asdate('2024-03-15')", "'*.03.2024'", 1);   // a date matches as its regional text
        row("'2024-03-15'", "'*.03.2024'", 0);               // a text never turns into a date
        row("'2024-03-15'", "'2024*'", 1);
        row("7.5", "'7,5'", 1);
        row("'Иванов Иван'", "'иванов *'", 1);
    }
    void like() { verifySqlRow(m_db); }

    void likeNullAndEscape()
    {
        // NULL on either side makes LIKE yield NULL, which comes back as an invalid QVariant.
        QVERIFY(!m_db.value("SELECT NULL LIKE 'a'").isValid());
        QVERIFY(!m_db.value("SELECT 'a' LIKE NULL").isValid());
        // The C++ literal '\\' is one backslash, so "\*" is a literal star: "a*c" matches and
        // "abc" does not.
        QCOMPARE(m_db.value("SELECT 'a*c' LIKE 'a\\*c' ESCAPE '\\'").toLongLong(), 1LL);
        QCOMPARE(m_db.value("SELECT 'abc' LIKE 'a\\*c' ESCAPE '\\'").toLongLong(), 0LL);
        QCOMPARE(m_db.value("SELECT 'abc' NOT LIKE 'A*'").toLongLong(), 0LL);
    }

    void likeOverRows()
    {
        QVERIFY(m_db.exec("CREATE TABLE ill(siname TEXT COLLATE JETTEXT);"
                          "INSERT INTO ill VALUES ('ОРЗ'),('орви'),('Ветряная оспа'),('Краснуха'),(NULL);"));
        // Case is ignored, so "ОРЗ" matches 'ор*'. "орви" sorts first because в < з.
        QCOMPARE(m_db.texts("SELECT siname FROM ill WHERE siname LIKE 'ор*' ORDER BY siname"),
                 QStringList({"орви", "ОРЗ"}));
        // The NULL row gives NULL for LIKE and is not counted. Each stored name consists only of
        // Cyrillic letters and spaces, so the count is 0.
        QCOMPARE(m_db.value("SELECT count(*) FROM ill WHERE siname LIKE '*[!а-яё ]*'").toLongLong(), 0LL);
    }
};

QTEST_GUILESS_MAIN(TestFunctionsCompare)
#include "tst_functions_compare.moc"
