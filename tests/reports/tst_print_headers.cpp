// A print's header names the choice its figures come from: the group, or
// the age group (as the window shows it) when "Все группы" is chosen, or
// all groups; read back from the PDF.
#include "journals/journalfixture.h"
#include "paper.h"
#include "pdftext.h"
#include "previews.h"
#include "reportfixture.h"

#include "reports/forms/dispensary.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace reports;

// One fixture serves every row: the setup builds it and gives two age groups their years of life,
// then each row prints, reads the first PDF page back and checks the header line.
class TestPrintHeaders : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;
    // Filled by reportfixture::Create while the fixture is built; categoryA, categoryB and g1 are
    // read from it afterwards.
    reportfixture::Keys k_;
    QTemporaryDir dir_;

    // The first page of the document's PDF as text, its no-break spaces as blanks.
    QString firstPage(const Document &d)
    {
        // Every call writes the same file name, so each print overwrites the previous one inside
        // the one temporary directory.
        const QString pdf = dir_.filePath(QStringLiteral("header.pdf"));
        // A render result of zero or less gives an empty string, which makes the callers' contains
        // checks fail.
        if (paper::RenderPdf(d, pdf) <= 0)
            return {};
        return PdfText(pdf).value_or(QString()).replace(QChar::Nbsp, QLatin1Char(' '));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // k_ holds usable keys only once this constructor has run the lambda.
        fixture_ = std::make_unique<JournalFixture>(reportfixture::Now(),
                                                    [this](TestEnv &env) { return reportfixture::Create(env, &k_); });
        QVERIFY(fixture_->isValid());
        // The age groups as the window lists them, with their years of life.
        QVERIFY(core::Db->execute(QStringLiteral("UPDATE type_group SET yj = 2 WHERE IDTG = %1").arg(k_.categoryA)));
        QVERIFY(core::Db->execute(QStringLiteral("UPDATE type_group SET yj = 4 WHERE IDTG = %1").arg(k_.categoryB)));
    }
    void cleanupTestCase() { fixture_.reset(); }
    // Closing all windows after each row means the next row's open starts without the previous
    // row's windows.
    void cleanup() { fixture_->closeAll(); }

    void journalNamesTheChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("elder");       // the age group "Старший возраст", else "Ранний возраст"
        QTest::addColumn<QString>("group");    // empty: "Все группы"
        QTest::addColumn<QString>("line");
        const QString early = QStringLiteral("Возрастная группа: Ранний возраст (год жизни - 2), все группы");
        const QString elder = QStringLiteral("Возрастная группа: Старший возраст (год жизни - 4), все группы");
        QTest::newRow("attendance, a group") << 10 << 1 << false << "Звездочки" << "Группа: Звездочки";
        QTest::newRow("attendance, an age group") << 10 << 1 << false << "" << early;
        QTest::newRow("attendance, the other age group") << 10 << 2 << true << "" << elder;
        QTest::newRow("morbidity, a group") << 9 << 2 << true << "Солнышко" << "Группа: Солнышко";
        QTest::newRow("morbidity, an age group") << 9 << 1 << false << "" << early;
        QTest::newRow("morbidity, the other age group") << 9 << 2 << true << "" << elder;
    }
    void journalNamesTheChoice()
    {
        QFETCH(int, kind);
        QFETCH(int, month);
        QFETCH(bool, elder);
        QFETCH(QString, group);
        QFETCH(QString, line);
        // kind is the number passed to open; the rows pair 10 with attendance and 9 with
        // morbidity.
        journals::frmHPos *w = fixture_->open(kind);
        QVERIFY(w);
        // The rows give the month counted from 1 and the combo box counts from 0, so month 2
        // selects index 1.
        w->Cm1->setCurrentIndex(month - 1);
        // elder chooses categoryB and its year 4, otherwise categoryA and year 2; an empty group
        // leaves "Все группы" selected.
        JournalFixture::chooseGroup(w, elder ? k_.categoryB : k_.categoryA, group);
        QCOMPARE(w->List1->currentItem()->text(), group.isEmpty() ? QStringLiteral("Все группы") : group);
        // Exactly one document must be collected while the print button's handler runs.
        const QVector<Document> shown = previews::Of([w] { w->bPrint_Click(); });
        QCOMPARE(shown.size(), 1);
        // Both the document's parameter lines and the rendered page are checked, so the header has
        // to survive into the PDF.
        QVERIFY(shown[0].parameterLines.contains(line));
        const QString page = firstPage(shown[0]);
        QVERIFY2(page.contains(line), qPrintable(page.left(600)));
        // The chosen group or age group replaces the "Все группы" label on the page.
        QVERIFY(!page.contains(QStringLiteral("Все группы")));
    }

    // The dispensary prints offer all groups as well.
    void dispensaryNamesTheChoice_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("line");
        QTest::newRow("a group") << false << "Группа: Звездочки";
        QTest::newRow("all groups") << true << "Группа: все";
    }
    void dispensaryNamesTheChoice()
    {
        QFETCH(bool, all);
        QFETCH(QString, line);
        // Choosing all groups passes 0 as the group, and that row expects "Группа: все".
        const qint32 group = all ? 0 : k_.g1;
        QString error;
        // All three documents are built before the first check, and they share one error string.
        for (const Document &d : {DispensaryJournalYear(group, 2023, DispensaryStatus::All, &error),
                                  DispensaryJournalFourYears(group, 2023, DispensaryStatus::All, false, &error),
                                  TuberculosisList(group, 2023, &error)}) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const QString page = firstPage(d);
            // Requiring a line end or blank after the line stops a longer text that only begins
            // with it from passing.
            QVERIFY2(page.contains(line + QLatin1Char('\n')) || page.contains(line + QLatin1Char(' ')),
                     qPrintable(page.left(600)));
        }
    }
};

QTEST_MAIN(TestPrintHeaders)
#include "tst_print_headers.moc"
