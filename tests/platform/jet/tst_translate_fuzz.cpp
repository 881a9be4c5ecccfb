// Jet SQL translation under random input: user text quoted the way the
// program quotes it never leaves its literal, and no input crashes the
// tokenizer, parser or builder.
#include "platform/jet/jetfunctions.h"
#include "tst_translate_fixture.h"
#include "timebound.h"

#include <QRandomGenerator>
#include <QtTest>

using jet::Translation;

namespace {

// The program's quoting of user text into Jet SQL: inner quotes doubled.
QString sqlQuote(const QString &text, QChar quote = u'"')
{
    QString s = text;
    // Each quote inside the text is doubled. With the default quote, a"b becomes "a""b"; with ',
    // it's becomes 'it''s'.
    s.replace(quote, QString(2, quote));
    return quote + s + quote;
}

} // namespace

class TestTranslateFuzz : public QObject {
    Q_OBJECT

private:
    // The fuzz tests run with the real runtime registered, so translations that call jet_
    // functions can still be prepared.
    TranslateDb m_fixture{&jet::registerJetFunctions};
    sqlite3 *m_db = m_fixture.handle();
    const jet::SchemaLookup &m_schema = m_fixture.schema();
    // A fixed seed makes every run produce the same inputs, so a failure can be reproduced.
    QRandomGenerator m_random{20240315};

    QString randomText(int maxLength)
    {
        // Quote, comment, bracket and wildcard characters are repeated in the alphabet so they are
        // drawn more often than plain letters.
        static const QString alphabet = QStringLiteral(
            "\"\"\"'''##&&--;;[]()*%_?!.,\\/ \n\tабвАБВёЁabcXYZ019=<>|`$@{}");
        // bounded is exclusive at the top, so the length runs from 0 to maxLength inclusive. The
        // empty text is one of the cases.
        const int length = int(m_random.bounded(maxLength + 1));
        QString s;
        for (int i = 0; i < length; ++i) {
            // About one character in ten is any code unit from U+0020 up to U+FFFD. Surrogates are
            // redrawn so the string stays valid UTF-16 and survives the UTF-8 round trip
            // unchanged.
            if (m_random.bounded(10) == 0) {
                char16_t c;
                do {
                    c = char16_t(m_random.bounded(0x20, 0xFFFE));
                } while (QChar::isSurrogate(c));
                s += QChar(c);
            } else {
                s += alphabet.at(int(m_random.bounded(int(alphabet.size()))));
            }
        }
        return s;
    }

    // Prepares one statement; false when SQLite refuses it. A statement
    // that prepares must use the whole text.
    bool prepareWhole(const QString &sql, sqlite3_stmt **stmt)
    {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), stmt, &tail) != SQLITE_OK)
            return false;
        // Whitespace or a newline after the statement is allowed. Any other leftover means the
        // translation produced a second statement, which the test counts as a failure.
        if (tail && *tail && QByteArray(tail).trimmed().size() > 0) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
            // QFAIL expands to a bare return, which would not compile in a function returning
            // bool. The lambda absorbs that return, the failure is still recorded, and the
            // function then returns false itself.
            [&] { QFAIL(qPrintable(QStringLiteral("text after the first statement: ") + sql)); }();
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fixture.ready());
        // Row 1 with IDCH 1 is what every quoting round trip below selects.
        QCOMPARE(m_fixture.exec(QStringLiteral("CREATE TABLE child (IDCH INTEGER, fam TEXT COLLATE JETTEXT, name_sh TEXT);"
                                               "INSERT INTO child VALUES (1, 'a', 'b');")),
                 QString());
    }

    void quotedUserTextStaysALiteral()
    {
        for (int i = 0; i < 2000; ++i) {
            const QString text = randomText(24);
            // The same text appears in double quotes, in single quotes, and in a comparison. The
            // OR IDCH = 1 keeps exactly one row whatever the comparison gives, so only the
            // literals' values are being tested.
            const QString jetSql = QStringLiteral("SELECT ") + sqlQuote(text) + QStringLiteral(" AS v, ")
                                 + sqlQuote(text, u'\'') + QStringLiteral(" AS w FROM child WHERE fam <> ")
                                 + sqlQuote(text) + QStringLiteral(" OR IDCH = 1;");
            const Translation t = jet::translate(jetSql, m_schema);
            QVERIFY2(t.kind == Translation::Kind::Select, qPrintable(jetSql + QStringLiteral(": ") + t.error.description));
            QCOMPARE(t.columnNames, (QStringList{"v", "w"}));
            sqlite3_stmt *stmt = nullptr;
            QVERIFY2(prepareWhole(t.sql, &stmt), qPrintable(t.sql + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db))));
            // Exactly one row must come back. A quote that escaped its literal would instead show
            // up as a failed prepare, a changed row count or a changed value.
            QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
            const QString v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            const QString w = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
            QCOMPARE(v, text);
            QCOMPARE(w, text);
        }
    }

    void randomBytesNeverCrash()
    {
        int valid = 0;
        for (int i = 0; i < 3000; ++i) {
            QByteArray bytes(int(m_random.bounded(80)), Qt::Uninitialized);
            for (char &b : bytes)
                b = char(m_random.bounded(256));
            // Odd rounds decode the bytes as UTF-8, which may yield replacement characters; even
            // rounds use Latin-1, where every byte is a character.
            const QString text = i % 2 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
            const Translation t = jet::translate(text, m_schema);
            if (t.kind == Translation::Kind::Invalid) {
                // Any input refused here must be refused as a syntax error with a description, not
                // with some other error kind.
                QCOMPARE(t.error.number, int(jet::ErrSyntax));
                QVERIFY(!t.error.description.isEmpty());
            } else {
                ++valid;
            }
        }
        // At least one of the 3000 random inputs must be refused; a run that accepted everything
        // would show that the parser checks nothing.
        QVERIFY(valid < 3000);
    }

    void randomTokensNeverCrash()
    {
        static const char *const vocabulary[] = {
            "select", "*", "from", "child", "where", "(", ")", ",", "and", "or", "not", "=", "<>", "<",
            "\"x'\"", "'y\"'", "#1/1/2024#", "#9:30#", "1", "2.5", "IDCH", "fam", "&", "+", "-", "\\", "mod",
            "^", "in", "between", "is", "null", "union", "all", "order", "by", "group", "having", "iif",
            "[a b]", ".", "!", "as", "left", "inner", "join", "on", "top", "distinct", "delete", "update",
            "set", "insert", "into", "values", "create", "table", "index", "count", ";", "c", "exists",
            "like", "true", "desc", "with", "primary", "alter", "drop", "column", "text", "counter", "?",
        };
        const int n = int(std::size(vocabulary));
        int prepared = 0;
        for (int i = 0; i < 4000; ++i) {
            QStringList parts;
            // Every third token sequence starts with select, so more of the inputs reach the
            // parser's statement rules rather than failing on the first word.
            if (i % 3 == 0)
                parts << QStringLiteral("select");
            // Each sequence has 1 to 25 tokens, joined by single spaces.
            const int length = 1 + int(m_random.bounded(25));
            for (int k = 0; k < length; ++k)
                parts << QString::fromLatin1(vocabulary[m_random.bounded(n)]);
            const Translation t = jet::translate(parts.join(QLatin1Char(' ')), m_schema);
            if (t.kind == Translation::Kind::Invalid || t.sql.isEmpty())
                continue;
            sqlite3_stmt *stmt = nullptr;
            // SQLite may refuse a translation here without failing the test. Only trailing text,
            // via prepareWhole, fails it.
            if (prepareWhole(t.sql, &stmt)) {
                ++prepared;
                sqlite3_finalize(stmt);
            }
        }
        // At least one random sequence must translate into SQL that SQLite accepts, so this part
        // is not just checking refusals.
        QVERIFY(prepared > 0);
    }

    void deepNestingIsRefused_data()
    {
        QTest::addColumn<QString>("jet");
        // Each row nests or chains deeply enough that the translator must refuse it as too complex
        // instead of recursing without limit.
        QTest::newRow("parentheses") << QStringLiteral("select ") + QString(100000, u'(') + QStringLiteral("1")
                                            + QString(100000, u')');
        QTest::newRow("Not") << QStringLiteral("select ") + QStringLiteral("not ").repeated(50000) + QStringLiteral("1");
        QTest::newRow("minus signs") << QStringLiteral("select ") + QStringLiteral("- ").repeated(50000) + QStringLiteral("1");
        QTest::newRow("functions") << QStringLiteral("select ") + QStringLiteral("abs(").repeated(5000) + QStringLiteral("1")
                                          + QString(5000, u')');
        QTest::newRow("subqueries") << QStringLiteral("select ") + QStringLiteral("(select ").repeated(5000)
                                           + QStringLiteral("1") + QString(5000, u')');
        // 5000 chained + terms are expected to be refused. By contrast, 2000 chained & terms in
        // longChainsRun are expected to run.
        QTest::newRow("a chain of +") << QStringLiteral("select IDCH from child where IDCH = 1") + QStringLiteral(" + 1").repeated(5000);
        QTest::newRow("a chain of comparisons") << QStringLiteral("select 1") + QStringLiteral(" = 1").repeated(5000);
        QTest::newRow("nested groups of Or")
            << QStringLiteral("select IDCH from child where ") + QStringLiteral("(IDCH = 1 or ").repeated(2000)
                   + QStringLiteral("IDCH = 2") + QString(2000, u')');
    }
    void deepNestingIsRefused()
    {
        QFETCH(QString, jet);
        const Translation t = jet::translate(jet, m_schema);
        // Every row must fail with the specific too-complex error, and its text must contain
        // "complex".
        QCOMPARE(t.kind, Translation::Kind::Invalid);
        QCOMPARE(t.error.number, int(jet::ErrQueryTooComplex));
        QVERIFY2(t.error.description.contains(QLatin1String("complex")), qPrintable(t.error.description));
    }

    // Long but flat conditions (a chain of one operator, however long) are
    // one level deep: they translate in linear time and SQLite runs them.
    void longChainsRun_data()
    {
        QTest::addColumn<int>("terms");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("joiner");
        QTest::addColumn<QString>("rows");
        QTest::newRow("100 Or") << 100 << "IDCH = %1" << " or " << "1";
        QTest::newRow("2000 Or") << 2000 << "IDCH = %1" << " or " << "1";
        // Here i + 2 runs from 2 to 2001, so IDCH 1 differs from every term and row 1 matches. In
        // the next row, IDCH <> 1 is one of the terms, so no row matches.
        QTest::newRow("2000 And") << 2000 << "IDCH <> %1 + 2" << " and " << "1";
        QTest::newRow("2000 And, none true") << 2000 << "IDCH <> %1" << " AND " << "";
        QTest::newRow("20000 Or") << 20000 << "IDCH = %1" << " or " << "1";
        QTest::newRow("2000 And groups under Or") << 2000 << "(IDCH = %1 and fam = 'a')" << " or " << "1";
        // Each group contains IDCH = 1, so every group is true for row 1 and the result is "1".
        QTest::newRow("2000 Or groups under And") << 2000 << "(IDCH = %1 or IDCH = 1)" << " and " << "1";
        QTest::newRow("2000 &") << 2000 << "fam & '%1'" << " & " << "1";
    }
    void longChainsRun()
    {
        QFETCH(int, terms);
        QFETCH(QString, term);
        QFETCH(QString, joiner);
        QFETCH(QString, rows);
        QStringList parts;
        for (int i = 0; i < terms; ++i)
            parts << term.arg(i);
        QString jetSql = QStringLiteral("select IDCH from child where ") + parts.join(joiner);
        // A chain of & produces text, not a condition, so it is wrapped in len(...) > 0. With fam
        // 'a' the joined text is non-empty and row 1 matches.
        if (joiner.trimmed() == QLatin1String("&"))
            jetSql = QStringLiteral("select IDCH from child where len(") + parts.join(joiner) + QStringLiteral(") > 0");
        QElapsedTimer timer;
        // The timer covers translation only; running the SQL below is not timed.
        timer.start();
        const Translation t = jet::translate(jetSql, m_schema);
        QVERIFY2(t.kind == Translation::Kind::Select, qPrintable(t.error.description));
        QVERIFY(timer.elapsed() < testsupport::TimeBound(2000));
        // The child table holds a single row (IDCH 1), so "1" means that row matched and an empty
        // string means none did.
        QCOMPARE(m_fixture.run(t.sql), rows);
    }
};

QTEST_GUILESS_MAIN(TestTranslateFuzz)
#include "tst_translate_fuzz.moc"
