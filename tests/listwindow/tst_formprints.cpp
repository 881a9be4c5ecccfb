// The list windows whose print has a paper form of its own: which command
// runs it, what it hands over, and that it ends in the print preview, or in
// the no-data message when the form has no rows.
#include "listwindowfixture.h"

#include "commandsfixture.h"
#include "previewcount.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QDialog>
#include <QtTest>

using listwindow::frmSprav;

namespace {

// The no-data text for printouts that have a period; a child's card, which has no period, uses its
// own text.
const QString kNoData = QStringLiteral("Нет данных для печати за выбранный период.");

} // namespace

class TestFormPrints : public QObject {
    Q_OBJECT
    std::unique_ptr<ListWindowFixture> fx_;

private Q_SLOTS:
    // Each test gets a new fixture. The staff medical and disinfection journals have all of 2019
    // stored as their period before any window opens.
    void init()
    {
        fx_ = std::make_unique<ListWindowFixture>();
        QVERIFY(fx_->isValid());
        // The sample's staff checks lie in April 2019.
        ListWindowFixture::storePeriod(core::KindStaffMedicalJournal, QDate(2019, 1, 1), QDate(2019, 12, 31));
        ListWindowFixture::storePeriod(core::KindDisinfectionJournal, QDate(2019, 1, 1), QDate(2019, 12, 31));
    }
    void cleanup() { fx_.reset(); }

    // The three kinds whose printout is run by the PrintV toolbar key.
    void printCommandShowsTheForm_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("stock balances") << int(core::KindStock);
        QTest::newRow("vaccinations") << int(core::KindVaccinations);
        QTest::newRow("staff checks") << int(core::KindStaffMedicalJournal);
    }
    void printCommandShowsTheForm()
    {
        QFETCH(int, kind);
        frmSprav *w = fx_->open(kind);
        QVERIFY(w);
        // No messages are scripted, because the printout is expected to show none.
        ScriptedMessages none;
        // Exactly one preview is shown, and the window keeps its kind afterwards.
        QCOMPARE(previewsShown([w] { w->Toolbar1_ButtonClick(QStringLiteral("PrintV")); }), 1);
        QCOMPARE(w->kind(), kind);
    }

    // The quartzing dialog opens on the sanitary journal's period: the empty
    // date a list window leaves it is never proposed as 30.12.1899, and the
    // dialog's own choice is kept for the next print.
    void quartzDialogProposesTheListPeriod()
    {
        ListWindowFixture::storePeriod(core::KindSanitaryJournal, QDate(2019, 4, 1), QDate(2019, 4, 30));
        frmSprav *w = fx_->open(core::KindSanitaryJournal);
        QVERIFY(w);
        // Both quartzing globals start null, which is the empty date the test checks is never
        // proposed.
        QVERIFY(core::QuartzPeriodBegin.isNull() && core::QuartzPeriodEnd.isNull());
        FakeEditor editor;
        QList<QPair<QDate, QDate>> proposed;
        // Records the period held by the globals each time the chooser plays.
        editor.play = [&] { proposed << qMakePair(core::QuartzPeriodBegin, core::QuartzPeriodEnd); };
        ScriptedMessages none;
        w->toolbarButton(QStringLiteral("keyJkvarc"))->trigger();
        // Setting the begin date between the two triggers acts as a choice the dialog kept. The
        // second proposal keeps it, while the end still comes from the list: (01.04, 30.04) first,
        // then (02.04, 30.04).
        core::QuartzPeriodBegin = QDate(2019, 4, 2);
        w->toolbarButton(QStringLiteral("keyJkvarc"))->trigger();
        QCOMPARE(editor.calls.size(), 2);
        QCOMPARE(editor.calls[0].kind, int(core::KindQuartzChooser));
        QCOMPARE(proposed.value(0), qMakePair(QDate(2019, 4, 1), QDate(2019, 4, 30)));
        QCOMPARE(proposed.value(1), qMakePair(QDate(2019, 4, 2), QDate(2019, 4, 30)));
    }

    void emptyJournalSaysSo()
    {
        // No disinfection in the sample: the form has no rows.
        frmSprav *w = fx_->open(core::KindDisinfectionJournal);
        QVERIFY(w);
        ScriptedMessages messages;
        messages.expect(kNoData);
        // The print button shows no preview, only the no-data message.
        QCOMPARE(previewsShown([w] { w->bPrint_Click(); }), 0);
    }

    void detailPrintOfTheStaffWindow()
    {
        frmSprav *w = fx_->open(core::KindStaffMedicalJournal);
        QVERIFY(w && w->Спр->rowCount() > 0);
        // The key of the selected check, and below it the employee that check belongs to.
        const qint32 check = selectedKey(w->Спр);
        const qint32 staff = qint32(scalar(QStringLiteral("select idp as v from personal_med where idpm=%1").arg(check)));
        QVERIFY(staff > 0);
        {
            // Without a vaccination of the employee nothing is printed.
            ScriptedMessages messages;
            messages.expect(kNoData);
            QCOMPARE(previewsShown([w] { w->detailToolbarButton(QStringLiteral("PrintV"))->trigger(); }), 0);
        }
        // The lowest vaccination key. A record dated 05.05.2019 falls inside the stored 2019
        // period, so the second print has a row.
        const qint32 vaccination = qint32(scalar(QStringLiteral("select min(idpr) as v from priviv")));
        QVERIFY(exec(QStringLiteral("insert into j_priviv_pers (jpdate1, idpr, idp, done) values (#05/05/2019#, %1, %2, 0)")
                         .arg(vaccination)
                         .arg(staff)));
        w->ref();
        ScriptedMessages none;
        QCOMPARE(previewsShown([w] { w->detailToolbarButton(QStringLiteral("PrintV"))->trigger(); }), 1);
        QCOMPARE(w->kind(), int(core::KindStaffMedicalJournal));
    }

    void childCardsOfTheSelectedChild_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("card") << QStringLiteral("keyCardPriv");
        QTest::newRow("sheet") << QStringLiteral("keyprivc");
    }
    void childCardsOfTheSelectedChild()
    {
        QFETCH(QString, key);
        frmSprav *w = fx_->open(core::KindChildren);
        QVERIFY(w);
        QVERIFY(w->Cm1[0]->count() > 0);
        // Filters the list to the first group in the combo and sets the second filter to -1.
        const qint32 group = w->Cm1[0]->itemData(0).toInt();
        QVERIFY(chooseFilter(w, 0, group));
        QVERIFY(chooseFilter(w, 1, -1));
        // The lowest child key in that group. Its vaccination and reaction records are deleted, so
        // the first print has no rows.
        const qint32 child = qint32(scalar(QStringLiteral("select min(idch) as v from child where idg=%1").arg(group)));
        QVERIFY(selectKeys(w->Спр, {child}));
        QVERIFY(exec(QStringLiteral("delete from j_priviv where idch=%1").arg(child)));
        QVERIFY(exec(QStringLiteral("delete from j_priviv_reaction where idch=%1").arg(child)));
        {
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Нет данных для печати."));   // a card has no period
            QCOMPARE(previewsShown([w, key] { w->toolbarButton(key)->trigger(); }), 0);
        }
        const qint32 vaccination = qint32(scalar(QStringLiteral("select min(idpr) as v from priviv")));
        // One vaccination for the child, in May 2021, with done set to -1; the card then has a row
        // to print.
        QVERIFY(exec(QStringLiteral("insert into j_priviv (jpdate1, jpdate2, idpr, idch, done) values (#05/05/2021#, "
                                    "#05/06/2021#, %1, %2, -1)")
                         .arg(vaccination)
                         .arg(child)));
        ScriptedMessages none;
        QCOMPARE(previewsShown([w, key] { w->toolbarButton(key)->trigger(); }), 1);
        // core::RecordId is left at the selected child's key.
        QCOMPARE(core::RecordId, child);
    }
};

QTEST_MAIN(TestFormPrints)
#include "tst_formprints.moc"
