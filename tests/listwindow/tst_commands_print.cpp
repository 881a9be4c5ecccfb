// The print commands of the dispensary journal window: the values handed to
// the print, the question of the print command, the print parameter dialog
// where a print asks for its parameters, and the print preview it ends in;
// the other kinds print their list.
#include "listwindowfixture.h"

#include "commandsfixture.h"
#include "dialogs/frmprintdisp.h"
#include "fetched.h"
#include "listwindow/rowcommands.h"
#include "platform/ui/modal.h"
#include "reports/engine/preview.h"
#include "scriptedmessages.h"

#include <QPushButton>
#include <QtTest>

using listwindow::frmSprav;

namespace {

const QString kQuestion = QStringLiteral(
    "Выполнить печать за год с текущими параметрами или выбрать другие параметры и выполнить печать за 4 года? "
    "\"Да\" - печать текущих параметров, \"Нет\" - выбрать другие параметры, \"Отмена\" - отменить печать.");

QString notOpened(const QString &caption)
{
    return QStringLiteral("Не удалось открыть окно \"") + caption + QStringLiteral("\".");
}

// Plays the print parameter dialog: OK with every group ("Все"), or Cancel.
// Records whether it was shown and the layout it had, and counts the print
// previews shown (closed at once), keeping the parameter lines of the last.
class PrintParameters {
public:
    explicit PrintParameters(bool confirm) : confirm_(confirm), handler_([this](QDialog *d) { answer(d); }) {}
    int shown = 0;
    bool oneYearLayout = false;
    int previews = 0;
    QStringList printedParameters;

private:
    void answer(QDialog *d)
    {
        auto *dialog = qobject_cast<dialogs::frmPrintDisp *>(d);
        if (!dialog) {
            if (auto *preview = qobject_cast<reports::PreviewWindow *>(d))
                printedParameters = preview->shownDocument().parameterLines;
            ++previews;
            d->reject();
            return;
        }
        ++shown;
        oneYearLayout = dialog->fields().size() == 2;
        if (!confirm_) {
            dialog->Cancel->click();
            return;
        }
        dialog->Cm1[0]->setCurrentIndex(0);
        dialog->OK->click();
    }

    bool confirm_;
    ui::ScopedModalHandler handler_;
};

} // namespace

class TestCommandsPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void printCommandAsks_data();
    void printCommandAsks();
    void menuEntries_data();
    void menuEntries();
    void otherKindsPrintTheirList();
    void withoutTheDialog();

private:
    std::unique_ptr<ListWindowFixture> fx_;
    std::optional<RegisteredDialogs> dialogs_;
    frmSprav *w_ = nullptr;
    qint32 group_ = 0;
};

void TestCommandsPrint::initTestCase()
{
    fx_ = std::make_unique<ListWindowFixture>();
    QVERIFY(fx_->isValid());
    dialogs_.emplace();
    // One tuberculosis record of this year with a control visit.
    const qint32 child = qint32(scalar(QStringLiteral("select min(idch) as v from child where status=0")));
    group_ = qint32(scalar(QStringLiteral("select idg as v from child where idch=%1").arg(child)));
    const qint32 tuberculosis = qint32(scalar(QStringLiteral("select idi as v from ill where iname=\"Туберкулез\"")));
    QVERIFY(child > 0 && group_ > 0 && tuberculosis > 0);
    QVERIFY(exec(QStringLiteral("insert into j_disp (idch, idi, datebeg) values (%1, %2, #03/01/2024#)")
                     .arg(child)
                     .arg(tuberculosis)));
    QVERIFY(exec(QStringLiteral("insert into j_disp_was (idjd, wass, wasa, years) select idjd, 1, 0, #03/01/2024# "
                                "from j_disp")));
}

void TestCommandsPrint::cleanupTestCase()
{
    dialogs_.reset();
    fx_.reset();
}

void TestCommandsPrint::init()
{
    w_ = fx_->open(core::KindDispensaryJournal);
    QVERIFY(w_);
    QVERIFY(chooseFilter(w_, 0, group_));
    QVERIFY(chooseFilter(w_, 1, 2024));
    core::DispPrintYear = QStringLiteral("1999");
    core::DispPrintGroupId = -7;
}

void TestCommandsPrint::cleanup()
{
    fx_->closeAll();
    fx_->statusTexts.clear();
}

void TestCommandsPrint::printCommandAsks_data()
{
    QTest::addColumn<bool>("mainWindowCommand");   // else the toolbar's "PrintV"
    QTest::addColumn<ui::Button>("answer");
    QTest::addColumn<bool>("confirm");             // the parameter dialog's OK
    QTest::addColumn<int>("dialogShown");
    QTest::addColumn<int>("oneYear");              // DispPrintOneYear afterwards (it starts as 2: unset)
    QTest::addColumn<bool>("printed");
    QTest::newRow("cancel") << true << ui::Button::Cancel << false << 0 << 2 << false;
    QTest::newRow("closed") << false << ui::Button::Cancel << false << 0 << 2 << false;
    QTest::newRow("one year") << true << ui::Button::Yes << false << 0 << 1 << true;
    QTest::newRow("four years, parameters cancelled") << false << ui::Button::No << false << 1 << 0 << false;
    QTest::newRow("four years, parameters confirmed") << true << ui::Button::No << true << 1 << 0 << true;
}

void TestCommandsPrint::printCommandAsks()
{
    QFETCH(bool, mainWindowCommand);
    QFETCH(ui::Button, answer);
    QFETCH(int, oneYear);
    // Neither value first: whichever the command leaves shows.
    for (const bool before : {false, true}) {
        core::DispPrintOneYear = before;
        fx_->statusTexts.clear();
        PrintParameters dialog(FETCHED(bool, confirm));
        {
            ScriptedMessages messages;
            messages.expect(kQuestion, answer);
            if (mainWindowCommand)
                w_->bPrint_Click();
            else
                w_->Toolbar1_ButtonClick(QStringLiteral("PrintV"));
            QCOMPARE(messages.last().icon, ui::Icon::Question);
            QCOMPARE(messages.last().buttons, ui::Buttons::YesNoCancel);
        }
        QCOMPARE(dialog.shown, FETCHED(int, dialogShown));
        QCOMPARE(dialog.oneYearLayout, false);
        QCOMPARE(core::DispPrintOneYear, oneYear == 2 ? before : oneYear == 1);
        QCOMPARE(dialog.previews, FETCHED(bool, printed) ? 1 : 0);
        QCOMPARE(core::CurrentKind, core::KindDispensaryJournal);
    }
    if (answer == ui::Button::Cancel) {
        // The filters' values are handed over all the same: the year as its text.
        QCOMPARE(core::DispPrintYear, QStringLiteral("2024"));
        QCOMPARE(core::DispPrintGroupId, group_);
    }
}

void TestCommandsPrint::menuEntries_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("dialogShown");
    QTest::addColumn<bool>("oneYear");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("period");           // the printed period line; empty: none
    // Both four-year prints begin with the window's year, as the dialog proposes.
    const QString fourYears = QStringLiteral("Период: 2024 - 2027 гг.");
    QTest::newRow("four years") << "PrintVJD" << "Печать журнала за 4 года" << false << 0 << true << true << fourYears;
    QTest::newRow("control visits, cancelled")
        << "PrintVJDDR" << "Печать журнала за 4 года (с контр. явками)" << false << 1 << false << false << QString();
    QTest::newRow("control visits, confirmed")
        << "PrintVJDDR" << "Печать журнала за 4 года (с контр. явками)" << true << 1 << false << true << fourYears;
    QTest::newRow("tuberculosis, cancelled") << "PrintVOtch" << "Список детей (тубинфекция)" << false << 1 << true
                                             << false << QString();
    QTest::newRow("tuberculosis, confirmed") << "PrintVOtch" << "Список детей (тубинфекция)" << true << 1 << true
                                             << true << QString();
}

void TestCommandsPrint::menuEntries()
{
    QFETCH(bool, oneYear);
    core::DispPrintOneYear = !oneYear;
    PrintParameters dialog(FETCHED(bool, confirm));
    w_->toolbarButton(FETCHED(QString, key))->trigger();
    QCOMPARE(dialog.shown, FETCHED(int, dialogShown));
    if (dialog.shown > 0)
        QCOMPARE(dialog.oneYearLayout, oneYear);
    QCOMPARE(core::DispPrintOneYear, oneYear);
    QCOMPARE(dialog.previews, FETCHED(bool, printed) ? 1 : 0);
    const QString period = FETCHED(QString, period);
    if (!period.isEmpty())
        QVERIFY2(dialog.printedParameters.contains(period), qPrintable(dialog.printedParameters.join(u'|')));
    QVERIFY(!fx_->statusTexts.contains(notOpened(FETCHED(QString, caption))));
    QCOMPARE(core::CurrentKind, core::KindDispensaryJournal);
    if (dialog.shown == 0 || !FETCHED(bool, confirm)) {
        // The year's key in digits and the group's key, as the filters hold them.
        QCOMPARE(core::DispPrintYear, QStringLiteral("2024"));
        QCOMPARE(core::DispPrintGroupId, group_);
    }
}

void TestCommandsPrint::otherKindsPrintTheirList()
{
    frmSprav *children = fx_->open(4);
    QStringList shown;
    ui::ScopedModalHandler handler([&](QDialog *d) {
        shown << d->metaObject()->className();
        d->reject();
    });
    fx_->statusTexts.clear();
    children->bPrint_Click();
    // The column chooser of the list print, not the dispensary dialog.
    QCOMPARE(shown, QStringList{QStringLiteral("dialogs::frmUrDial")});
    QVERIFY(!fx_->statusTexts.contains(notOpened(QStringLiteral("Печать"))));
    QCOMPARE(core::DispPrintGroupId, -7);
}

void TestCommandsPrint::withoutTheDialog()
{
    frame::RegisterService(frame::Service::DispensaryPrint, {});
    w_->toolbarButton(QStringLiteral("PrintVJDDR"))->trigger();
    dialogs::registerParameterDialogs();
    QCOMPARE(fx_->statusTexts.last(), notOpened(QStringLiteral("Печать журнала за 4 года (с контр. явками)")));
}

QTEST_MAIN(TestCommandsPrint)
#include "tst_commands_print.moc"
