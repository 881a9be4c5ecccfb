// The main window's commands on its active child window, with the program's
// real windows on the sample database: "&Печать...", "&Обновить" and the row
// commands of "Действия" reach the handler of every window that has the
// command and do nothing in a window without it. The modal windows (stock
// document, vaccination editor, group entry, report parameter dialog) are no
// child windows: while one is open no command reaches it or the window
// behind it.
#include "sampledatabase.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include "core/childcommands.h"
#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "development/frmjrazv.h"
#include "development/registerdevelopment.h"
#include "dialogs/registerdialogs.h"
#include "journals/frmhpos.h"
#include "journals/registermonthjournal.h"
#include "listwindow/frmsprav.h"
#include "listwindow/registerlistwindow.h"
#include "mainwindow/frmmain.h"
#include "platform/ui/modal.h"
#include "stock/stockeditor.h"
#include "vaccination/registervaccination.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using mainwindow::frmMain;

namespace {

// The main window's entries that hand a command to the active child.
const QStringList kCommands = {QStringLiteral("mnuFilePrint"), QStringLiteral("mnuViewRefresh"),
                               QStringLiteral("mnuDS1"),       QStringLiteral("mnuDS2"),
                               QStringLiteral("mnuDS3"),       QStringLiteral("mnuDS4")};

// What a command caused: modal windows shown (print previews, editors of
// documents), message boxes, record editors, reloads of a list window.
struct Reaction {
    int dialogs = 0;
    int messages = 0;
    int editors = 0;
    int loads = 0;
    bool none() const { return dialogs == 0 && messages == 0 && editors == 0 && loads == 0; }
};

} // namespace

class TestChildCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<frmMain> main_;
    Reaction reaction_;

    // Runs the entry with every window, box and editor it brings up counted
    // and closed at once.
    Reaction run(const QString &entry)
    {
        reaction_ = {};
        const int loadsBefore = listLoads();
        {
            ui::ScopedModalHandler dialogs([this](QDialog *d) {
                ++reaction_.dialogs;
                d->reject();
            });
            const ui::MessageHandler previous = ui::setMessageHandler([this](const ui::Message &m) {
                ++reaction_.messages;
                return ScriptedMessages::safeAnswer(m.buttons);
            });
            main_->runCommand(entry);
            ui::setMessageHandler(previous);
        }
        reaction_.loads = listLoads() - loadsBefore;
        return reaction_;
    }

    int listLoads() const
    {
        QMdiSubWindow *sub = main_->mdiArea->currentSubWindow();
        auto *list = sub ? qobject_cast<listwindow::frmSprav *>(sub->widget()) : nullptr;
        return list ? list->loadCount() : 0;
    }

    QWidget *openKind(int kind)
    {
        core::CurrentKind = qint16(kind);
        auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
        return sub ? sub->widget() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env_ = std::make_unique<TestEnv>(QDateTime(QDate(2019, 4, 15), QTime(10, 0)), sampledb::SourceShippedFolder());
        QVERIFY(sampledb::OpenCopy(*env_, true));
        listwindow::registerListWindow();
        journals::registerMonthJournal();
        development::registerDevelopmentJournal();
        stock::registerStockDocumentEditor();
        vaccination::registerVaccinationWindows();
        dialogs::registerParameterDialogs();
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            ++reaction_.editors;
            core::DialogResultFlag = false;
        });
        main_ = std::make_unique<frmMain>();
        main_->resize(1200, 800);
        main_->show();
    }

    void cleanupTestCase()
    {
        main_.reset();
        frame::RegisterService(frame::Service::RecordEditor, {});
        core::CloseDatabase();
        core::ResetGlobals();
        env_.reset();
    }

    void cleanup()
    {
        main_->mdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every kind of child window the opener makes, each command: "reaches"
    // when the window has the command, "nothing" otherwise.
    void commandsOnChildWindows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("reaches");
        const auto rows = [](const char *window, int kind, const QStringList &taken) {
            for (const QString &entry : kCommands)
                QTest::addRow("%s, %s", window, qPrintable(entry)) << kind << entry << taken.contains(entry);
        };
        rows("list window", core::KindPositions, kCommands);
        const QStringList printOnly{QStringLiteral("mnuFilePrint")};
        rows("morbidity journal", core::KindMorbidityJournal, printOnly);
        rows("attendance journal", core::KindAttendanceJournal, printOnly);
        rows("days-off journal", core::KindDaysOff, printOnly);
        rows("fridge journal", core::KindFridgeTemperatureJournal, printOnly);
        rows("staff hygiene journal", core::KindStaffHygieneJournal, printOnly);
        rows("warehouse journal", core::KindWarehouseClimateJournal, printOnly);
        rows("development journal", core::KindDevelopmentJournal, printOnly);
    }

    void commandsOnChildWindows()
    {
        QFETCH(int, kind);
        QFETCH(QString, entry);
        QFETCH(bool, reaches);
        QWidget *child = openKind(kind);
        QVERIFY(child);
        // Every window the opener makes states its commands.
        QVERIFY(core::childCommandsOf(child));
        QCOMPARE(main_->mdiArea->currentSubWindow()->widget(), child);
        if (auto *list = qobject_cast<listwindow::frmSprav *>(child))
            list->Спр->setCurrentItem(list->Спр->row(0));
        const Reaction r = run(entry);
        if (!reaches) {
            QVERIFY2(r.none(), qPrintable(QStringLiteral("dialogs %1, messages %2, editors %3, loads %4")
                                              .arg(r.dialogs).arg(r.messages).arg(r.editors).arg(r.loads)));
            return;
        }
        if (entry == QLatin1String("mnuFilePrint"))
            QVERIFY(r.dialogs + r.messages >= 1);   // the preview, or the print's question
        else if (entry == QLatin1String("mnuViewRefresh"))
            QCOMPARE(r.loads, 1);
        else if (entry == QLatin1String("mnuDS4"))
            QCOMPARE(r.messages, 1);                // "Удалить выделенную строку?", answered No
        else
            QCOMPARE(r.editors, 1);
    }

    // No active child: every command does nothing.
    void commandsWithoutAChild()
    {
        QVERIFY(!main_->mdiArea->currentSubWindow());
        for (const QString &entry : kCommands)
            QVERIFY2(run(entry).none(), qPrintable(entry));
    }

    // A modal window over a list window: the commands reach neither.
    void commandsWhileAModalWindowIsOpen_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("stock document") << int(frame::Service::StockDocument);
        QTest::newRow("vaccination editor") << int(frame::Service::VaccinationEditor);
        QTest::newRow("group entry") << int(frame::Service::GroupEntry);
        QTest::newRow("parameter dialog") << int(frame::Service::ParameterDialog);
    }

    void commandsWhileAModalWindowIsOpen()
    {
        QFETCH(int, service);
        auto *list = qobject_cast<listwindow::frmSprav *>(openKind(core::KindPositions));
        QVERIFY(list);
        switch (frame::Service(service)) {
        case frame::Service::StockDocument:
            core::CurrentKind = core::KindReceipts;
            core::RecordId = core::DocumentId = 1;
            core::CopyMode = false;
            break;
        case frame::Service::VaccinationEditor:
            core::CurrentKind = core::KindVaccinations;
            core::RecordId = qint32(core::LookupValue(QStringLiteral("select * from priviv"), QStringLiteral("IDPR")).toInt());
            core::CopyMode = false;
            break;
        case frame::Service::GroupEntry:
            core::CurrentKind = core::KindVaccinationJournal;
            core::GroupEntryMode = true;
            core::PlanExecuteMode = false;
            core::FilterId2 = 0;
            break;
        default:
            core::InputPrep = {};
            core::CurrentKind = 8;
            break;
        }
        int shown = 0;
        QList<std::pair<QString, Reaction>> reactions;
        {
            ui::ScopedModalHandler handler([&](QDialog *d) {
                ++shown;
                QCOMPARE(QApplication::activeModalWidget(), d);
                for (const QString &entry : kCommands)
                    reactions.append({entry, run(entry)});
            });
            QVERIFY(frame::RunService(frame::Service(service)));
        }
        QCOMPARE(shown, 1);
        QCOMPARE(reactions.size(), kCommands.size());
        for (const auto &[entry, r] : reactions)
            QVERIFY2(r.none(), qPrintable(entry));
    }
};

QTEST_MAIN(TestChildCommands)
#include "tst_childcommands.moc"
