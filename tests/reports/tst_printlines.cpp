// The rule every printed text breaks by, in each typeface of the tests' font
// set: at every width, a line ends between words only, and only where the
// next word no longer fits.
#include "reports/engine/render.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kFamilies = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};

// The words of a text: what ordinary blanks and line ends part (a no-break
// space holds its two sides together).
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n\\x{2028}\\x{2029}]+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QStringList wordsOf(const QStringList &lines)
{
    QStringList words;
    for (const QString &line : lines)
        words += wordsOf(line);
    return words;
}

QFont printFont(const QString &family, bool bold)
{
    QFont f(family);
    f.setPointSizeF(9);
    f.setBold(bold);
    return f;
}

} // namespace

class TestPrintLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        device_ = std::make_unique<QPdfWriter>(dir_.filePath(QStringLiteral("device.pdf")));
        device_->setResolution(600);
        // The font set has both faces in both weights: no test below runs in
        // a face it did not ask for.
        for (const QString &family : kFamilies)
            for (bool bold : {false, true})
                QVERIFY2(QFontInfo(printFont(family, bold)).family() == family,
                         qPrintable(family + QStringLiteral(" is not in the tests' font set")));
    }

    // At every width from its longest word to the whole text, a text keeps
    // every word whole (inner "/", "-", "." and digit groups included), no
    // line is wider than the width, and a line ends only where the next word
    // would not fit on it.
    void linesEndBetweenWordsAtEveryWidth_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        const QStringList texts = {
            QStringLiteral("Номер л/с"),
            QStringLiteral("Процент фиксированной стоимости дня"),
            QStringLiteral("Дата выдачи документов на руки"),
            QStringLiteral("г. Самара, ул. Ново-Садовая, д. 5/1, кв. 7"),
            QStringLiteral("вес/рост (кг/см) 18,5/110"),
            QStringLiteral("Медико-педагогическая комиссия: И.О.Фамилия"),
            QStringLiteral("Итого: 136\u00A0935,00 руб. за 1/2 года"),
            QStringLiteral("Прививка (R-1) против кори/краснухи/паротита"),
        };
        for (const QString &family : kFamilies)
            for (bool bold : {false, true})
                for (const QString &text : texts)
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3")
                                                 .arg(family, bold ? QStringLiteral(" bold") : QString(), text)))
                        << family << bold << text;
    }
    void linesEndBetweenWordsAtEveryWidth()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        const QFont font = printFont(family, bold);
        const QFontMetricsF m(font, device_.get());
        const QStringList words = wordsOf(text);
        double longest = 0;
        for (const QString &w : words)
            longest = std::max(longest, m.horizontalAdvance(w));
        const double whole = m.horizontalAdvance(text);
        int wrapped = 0;
        for (double width = longest; width <= whole + 1; width += 1) {
            const QStringList lines = reports::PrintedLines(text, font, device_.get(), width);
            const QString at = QStringLiteral(" at width %1: «%2»").arg(width).arg(lines.join(QStringLiteral("» «")));
            QVERIFY2(wordsOf(lines) == words, qPrintable(QStringLiteral("a word broke") + at));
            for (int i = 0; i < lines.size(); ++i) {
                QVERIFY2(m.horizontalAdvance(lines[i]) <= width, qPrintable(QStringLiteral("too wide") + at));
                QVERIFY2(!lines[i].trimmed().isEmpty(), qPrintable(QStringLiteral("an empty line") + at));
                if (i + 1 < lines.size()) {
                    const QString longer = lines[i] + QLatin1Char(' ') + wordsOf(lines[i + 1]).first();
                    QVERIFY2(m.horizontalAdvance(longer) > width, qPrintable(QStringLiteral("broke early") + at));
                }
            }
            wrapped += lines.size() > 1;
        }
        QVERIFY(wrapped > 0);
        QCOMPARE(reports::PrintedLines(text, font, device_.get(), whole), QStringList{text});
    }

    // A word wider than the width alone breaks where the width ends, into
    // pieces that give the word back whole; at any width, each line takes
    // at least one character.
    void aWordWiderThanTheWidthBreaksWhereItEnds_data()
    {
        QTest::addColumn<QString>("family");
        for (const QString &family : kFamilies)
            QTest::newRow(qPrintable(family)) << family;
    }
    void aWordWiderThanTheWidthBreaksWhereItEnds()
    {
        QFETCH(QString, family);
        const QFont font = printFont(family, false);
        const QFontMetricsF m(font, device_.get());
        const QString word = QStringLiteral("Свидетельство/паспорт");
        for (double width : {0.0, m.horizontalAdvance(QStringLiteral("С")) / 2, m.horizontalAdvance(word) / 3,
                             m.horizontalAdvance(word) - 1}) {
            const QStringList lines = reports::PrintedLines(QStringLiteral("а ") + word, font, device_.get(), width);
            QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
            QCOMPARE(lines.first(), QStringLiteral("а"));
            QCOMPARE(lines.mid(1).join(QString()), word);
            for (int i = 1; i < lines.size(); ++i) {
                QVERIFY(!lines[i].isEmpty());
                QVERIFY(lines[i].size() == 1 || m.horizontalAdvance(lines[i]) <= width);
                if (i + 1 < lines.size())
                    QVERIFY(m.horizontalAdvance(lines[i] + lines[i + 1].left(1)) > width);
            }
        }
    }

    // A text's own line ends always break, in any of their spellings, and
    // an empty line keeps its place.
    void lineEndsAlwaysBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QStringList two{QStringLiteral("ул. Длинная, д. 5"), QStringLiteral("кв. 7")};
        QTest::newRow("LF") << QStringLiteral("ул. Длинная, д. 5\nкв. 7") << two;
        QTest::newRow("CR LF") << QStringLiteral("ул. Длинная, д. 5\r\nкв. 7") << two;
        QTest::newRow("CR") << QStringLiteral("ул. Длинная, д. 5\rкв. 7") << two;
        QTest::newRow("line separator") << QStringLiteral("ул. Длинная, д. 5\u2028кв. 7") << two;
        QTest::newRow("empty line") << QStringLiteral("а\r\n\r\nб")
                                    << QStringList{QStringLiteral("а"), QString(), QStringLiteral("б")};
        QTest::newRow("empty text") << QString() << QStringList{QString()};
    }
    void lineEndsAlwaysBreak()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        for (const QString &family : kFamilies)
            QCOMPARE(reports::PrintedLines(text, printFont(family, false), device_.get(), 1e6), lines);
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<QPdfWriter> device_;
};

QTEST_MAIN(TestPrintLines)
#include "tst_printlines.moc"
