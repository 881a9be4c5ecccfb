// The main window driven offscreen: start-up and shutdown, the commands
// that open windows through the opener, the toolbar, the commands on the
// active child window, the shared popup and the file and service commands.
#include "fetched.h"
#include "mainfixture.h"
#include "scriptedmessages.h"

#include "core/childcommands.h"
#include "core/opener.h"
#include "core/placement.h"
#include "core/registry.h"
#include "core/frame.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/frmparameters.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>
#include <QSet>
#include <QDir>
#include <QFileInfo>

using mainwindow::frmMain;

// A child window with every command the main window hands to children.
class RowWindow : public QWidget, public core::ChildCommands {
    Q_OBJECT
public:
    // Each command the window receives, in order. rowCommand records its key itself, such as
    // "keyAdd".
    QStringList calls;
    bool printCommand() override { calls << QStringLiteral("print"); return true; }
    bool refreshCommand() override { calls << QStringLiteral("ref"); return true; }
    // Returning true reports the command as handled.
    bool rowCommand(const QString &key) override { calls << key; return true; }
};

// A child window with the print only (a month journal has no "ref").
class PrintOnlyWindow : public QWidget, public core::ChildCommands {
    Q_OBJECT
public:
    QStringList calls;
    bool printCommand() override { calls << QStringLiteral("print"); return true; }
    // Refresh and row commands return false and record nothing, so childCommands can show that
    // only the print lands in calls.
    bool refreshCommand() override { return false; }
    bool rowCommand(const QString &) override { return false; }
};

class TestFrmMain : public QObject {
    Q_OBJECT

    struct Created {
        // The window class whose factory ran.
        core::WindowClass windowClass;
        // The kind passed to the factory, as an int so it compares with the test tables.
        int kind;
    };
    // One entry for each factory call, which lets tests tell a new window from one brought
    // forward.
    QList<Created> created_;
    // Counts runs of the RecordEditor service.
    int editorRuns_ = 0;
    // CurrentKind at each RecordEditor run.
    QList<int> editorKinds_;
    // CurrentKind at each ParameterDialog run, which the report tests read as the mode the report
    // asked for.
    QList<int> parameterModes_;
    // Each pair is CurrentKind and DispPrintOneYear at a dispensary print run. init does not clear
    // this list, so the test that reads it clears it itself.
    QList<QPair<int, bool>> dispensaryAsks_;   // the modes the parameter dialog was asked in

    // Makes a window on the heap, loads and shows it. Callers keep it in a QPointer and delete it
    // after close, because the tests accept the window being either gone or hidden after close.
    frmMain *startedWindow()
    {
        auto *w = new frmMain;
        w->MDIForm_Load();
        w->show();
        return w;
    }

    // Reads the text of the status bar panel named "Status".
    static QString statusText(frmMain *w) { return w->panel(QStringLiteral("Status"))->text(); }

    // Installs fake factories for the three window classes and fake handlers for the three
    // services. Tests that swap one of them call this again at their end to put the fakes back.
    void registerFakes()
    {
        for (core::WindowClass c : {core::WindowClass::List, core::WindowClass::MonthJournal,
                                    core::WindowClass::DevelopmentJournal}) {
            core::registerWindowFactory(c, [this, c](core::RecordKind kind) -> QWidget * {
                created_.append({c, int(kind)});
                // The attendance journal kind gets a PrintOnlyWindow, every other kind a
                // RowWindow. The title is the kind's caption, which is what the open log and
                // window titles show.
                QWidget *w = kind == core::KindAttendanceJournal ? static_cast<QWidget *>(new PrintOnlyWindow)
                                                                 : new RowWindow;
                w->setWindowTitle(core::KindCaptions(kind));
                return w;
            });
        }
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            ++editorRuns_;
            editorKinds_ << core::CurrentKind;
        });
        // The dispensary print's dialog is cancelled: it notes the layout it was asked for.
        frame::RegisterService(frame::Service::DispensaryPrint, [this] {
            // Sets DispPrintOk to false, so the dispensary print acts as cancelled and prints
            // nothing.
            dispensaryAsks_ << QPair<int, bool>(core::CurrentKind, core::DispPrintOneYear);
            core::DispPrintOk = false;
        });
        // The parameter dialog is cancelled: a report asks and prints nothing.
        frame::RegisterService(frame::Service::ParameterDialog, [this] {
            parameterModes_ << core::CurrentKind;
            core::DialogResultFlag = true;
        });
    }

private slots:
    // With a fixed 96 dpi and one 1280x800 work area, twip conversions and window placement are
    // the same on every machine. At 96 dpi one pixel is 1440 / 96 = 15 twips.
    void initTestCase()
    {
        ui::setLogicalDpiOverride(96);
        core::setWorkAreaSource([] { return QList<QRect>{QRect(0, 0, 1280, 800)}; });
        registerFakes();
    }

    // Runs before each test function and clears the recorders, except dispensaryAsks_.
    void init()
    {
        created_.clear();
        editorRuns_ = 0;
        parameterModes_.clear();
        editorKinds_.clear();
    }

    void firstStartAndShutdown()
    {
        // The INF row sets VestSkl to 0 and leaves mes empty. The checks below show that the start
        // fills mes with 1 and uses the menu layout without stock accounting.
        MainFixture f({}, QStringLiteral("INSERT INTO INF (VestSkl) VALUES (0);"));
        QPointer<frmMain> w = startedWindow();

        QVERIFY(w->action(QStringLiteral("mnuViewToolbar"))->isChecked());
        QVERIFY(w->action(QStringLiteral("mnuViewStatusBar"))->isChecked());
        QVERIFY(w->tbToolBar->isVisible());
        QVERIFY(w->sbStatusBar->isVisible());
        QCOMPARE(statusText(w), QStringLiteral("Готово"));
        // The title names the working database file.
        QCOMPARE(w->windowTitle(), QStringLiteral("Зелбрин DIVO - ") + QDir::toNativeSeparators(f.path()));
        // mes was empty in the row and is now "1". startKeepsRowsAlone shows that a month already
        // set, or a missing row, is left as it is.
        QCOMPARE(f.inf(QStringLiteral("mes")), QStringLiteral("1"));

        // No stock accounting: only medicines and manufacturers remain.
        QCOMPARE(w->action(QStringLiteral("mnuStorage"))->text(), QStringLiteral("Медикаменты"));
        for (const char *name : {"mnuOstatok", "mnuOperation", "mnuSupplier", "mnuFileBar6"})
            QVERIFY2(!w->action(QLatin1String(name))->isVisible(), name);
        QVERIFY(w->action(QStringLiteral("mnuMeds"))->isVisible());
        // No assistant page: its entry and button are hidden, silently.
        QVERIFY(!w->action(QStringLiteral("mnuBrowser"))->isVisible());
        QVERIFY(!w->toolButton(QStringLiteral("keyStart"))->isVisible());
        // Entries an ordinary start hides and shows.
        for (const char *name : {"mnuEdit", "mnuDeySpr", "mnuSprUsers", "mnuToolsLock", "mnuExportXML", "mnuNevDB",
                                 "mnuRazvr", "mnuRazv", "mnuBalls", "mnuKarta", "mnuToolsMail", "mnuJProf"})
            QVERIFY2(!w->action(QLatin1String(name))->isVisible(), name);
        for (const char *name : {"mnuHassp", "mnuJdisp", "mnuFixx", "mnuPeriodOzen", "mnuLichKarta", "mnucardObs"})
            QVERIFY2(w->action(QLatin1String(name))->isVisible(), name);
        // The start creates these data folders in the data folder.
        for (const char *folder : {"Экспорт", "Архив", "Документы"})
            QVERIFY(QFileInfo(f.env.dataFolder() + QLatin1Char('/') + QString::fromUtf8(folder)).isDir());
        QCOMPARE(MainFixture::logLines().last(), QStringLiteral("Открыто главное окно"));

        // Closing saves the view and window state. Both bars were visible and the window was
        // normal, so Tool0 and StBar are "True" and MainState is "0".
        w->close();
        QVERIFY(w.isNull() || !w->isVisible());
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Tool0")), QStringLiteral("True"));
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("StBar")), QStringLiteral("True"));
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("MainState")), QStringLiteral("0"));
        delete w;
    }

    void startKeepsRowsAlone_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("stockMenu");
        // A row with mes set and no store setting: mes stays 9, and an empty store setting counts
        // as no stock accounting.
        QTest::newRow("month set, store unknown") << QStringLiteral("INSERT INTO INF (mes) VALUES (9);")
                                                  << QStringLiteral("9") << QStringLiteral("Медикаменты");
        // With no INF row, mes reads back empty, and the menu keeps its stock name "Склад".
        QTest::newRow("no row") << QString() << QString() << QStringLiteral("Склад");
    }
    void startKeepsRowsAlone()
    {
        QFETCH(QString, row);
        QFETCH(QString, mes);
        QFETCH(QString, stockMenu);
        MainFixture f({}, row);
        frmMain w;
        w.MDIForm_Load();
        // With no row, LookupValue's result turns into an empty string, so "no row" compares equal
        // to an empty mes.
        QCOMPARE(core::LookupValue(QStringLiteral("INF"), QStringLiteral("mes")).toString(), mes);
        // An empty store setting means none; a missing row cannot say, and the store stays.
        QCOMPARE(w.action(QStringLiteral("mnuStorage"))->text(), stockMenu);
    }

    void viewTogglesPersist()
    {
        MainFixture f;
        QPointer<frmMain> w = startedWindow();
        // Triggering the checked toolbar entry unchecks it and hides the bar. The close saves this
        // as "False", and the second window reads it back, while the status bar stays visible.
        w->action(QStringLiteral("mnuViewToolbar"))->trigger();
        QVERIFY(!w->tbToolBar->isVisible());
        w->close();
        delete w;
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Tool0")), QStringLiteral("False"));

        QPointer<frmMain> again = startedWindow();
        QVERIFY(!again->action(QStringLiteral("mnuViewToolbar"))->isChecked());
        QVERIFY(!again->tbToolBar->isVisible());
        QVERIFY(again->sbStatusBar->isVisible());
        again->close();
        delete again;
    }

    void placementRoundTrip()
    {
        MainFixture f;
        const QString s = QStringLiteral("Settings");
        ui::saveSetting(s, QStringLiteral("MainLeft"), QStringLiteral("1500"));
        ui::saveSetting(s, QStringLiteral("MainTop"), QStringLiteral("1200"));
        ui::saveSetting(s, QStringLiteral("MainWidth"), QStringLiteral("12000"));
        ui::saveSetting(s, QStringLiteral("MainHeight"), QStringLiteral("9000"));
        ui::saveSetting(s, QStringLiteral("MainState"), QStringLiteral("0"));
        QPointer<frmMain> w = startedWindow();
        // The saved twips become pixels at 15 twips each: 1500 / 15 = 100 and 1200 / 15 = 80.
        QCOMPARE(w->pos(), QPoint(100, 80));
        // 12000 / 15 = 800 and 9000 / 15 = 600.
        QCOMPARE(w->size(), QSize(800, 600));

        w->move(150, 90);
        w->close();
        delete w;
        // After the move to (150, 90) the close saves 150 * 15 = 2250 and 90 * 15 = 1350. The size
        // is saved unchanged.
        QCOMPARE(ui::getSetting(s, QStringLiteral("MainLeft")), QStringLiteral("2250"));
        QCOMPARE(ui::getSetting(s, QStringLiteral("MainTop")), QStringLiteral("1350"));
        QCOMPARE(ui::getSetting(s, QStringLiteral("MainWidth")), QStringLiteral("12000"));
        QCOMPARE(ui::getSetting(s, QStringLiteral("MainHeight")), QStringLiteral("9000"));

        // Closed while minimised: the state is kept, the position and size are not.
        QPointer<frmMain> minimised = startedWindow();
        minimised->setWindowState(Qt::WindowMinimized);
        minimised->move(10, 10);
        minimised->close();
        delete minimised;
        QCOMPARE(ui::getSetting(s, QStringLiteral("MainState")), QStringLiteral("1"));
        QCOMPARE(ui::getSetting(s, QStringLiteral("MainLeft")), QStringLiteral("2250"));
    }

    void menusOpenTheirKinds_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("windowClass");
        const int list = int(core::WindowClass::List);
        const int month = int(core::WindowClass::MonthJournal);
        QTest::newRow("children") << "mnuChild1" << 4 << list;
        QTest::newRow("groups") << "mnuGroup" << 3 << list;
        // The "hidden" rows show that runCommand opens the window even when the menu entry is not
        // visible.
        QTest::newRow("users, hidden") << "mnuSprUsers" << 1 << list;
        QTest::newRow("days off") << "mnuVih" << 35 << month;
        QTest::newRow("assessment periods") << "mnuPeriodOzen" << 66 << list;
        QTest::newRow("result kinds, hidden") << "mnuBalls" << 41 << list;
        QTest::newRow("development journal") << "mnuRazvitie" << 39 << int(core::WindowClass::DevelopmentJournal);
        QTest::newRow("attendance") << "mnuPlan" << 10 << month;
        QTest::newRow("morbidity") << "mnuDayMenu" << 9 << month;
        QTest::newRow("reactions") << "mnuJReaction" << 20 << list;
        QTest::newRow("fridge temperatures") << "mnuJtempRej" << 47 << month;
        QTest::newRow("warehouse climate") << "mnuJTempVlR" << 71 << month;
        QTest::newRow("disinfection") << "mnuJDezDez" << 69 << list;
        QTest::newRow("admission") << "mnuJpriem" << 45 << list;
        QTest::newRow("dispensary") << "mnuJdisp" << 61 << list;
        QTest::newRow("stock balance") << "mnuOstatok" << 27 << list;
        QTest::newRow("orders") << "mnuOrder" << 23 << list;
        QTest::newRow("manufacturers") << "mnuZavod" << 29 << list;
        QTest::newRow("haccp staff checks") << "mnuKeyOsmotrHassp" << 14 << list;
        QTest::newRow("haccp staff health") << "mnuJOsmPersHassp" << 63 << month;
        QTest::newRow("event categories") << "mnuType_Prof" << 15 << list;
    }
    void menusOpenTheirKinds()
    {
        QFETCH(QString, entry);
        QFETCH(int, kind);
        QFETCH(int, windowClass);
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        // The entry must exist as an action before it is run by name.
        QVERIFY(w.action(entry));
        QVERIFY(w.runCommand(entry));
        QCOMPARE(int(core::CurrentKind), kind);
        QCOMPARE(created_.size(), 1);
        QCOMPARE(created_.first().kind, kind);
        QCOMPARE(int(created_.first().windowClass), windowClass);
        QCOMPARE(w.mdiArea->subWindowList().size(), 1);
        // Each opening logs the kind's caption followed by its number in brackets.
        QCOMPARE(MainFixture::logLines().last(),
                 QStringLiteral("Открытие окна %1 (%2)").arg(core::KindCaptions(kind)).arg(kind));

        // A second use brings the open window forward instead of a second one.
        w.runCommand(entry);
        QCOMPARE(created_.size(), 1);
        QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    }

    void windowWithoutFactorySaysSo()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        // An empty factory for the development journal class: the command still logs its opening
        // and the status bar then shows NotOpenedText for kind 39.
        core::registerWindowFactory(core::WindowClass::DevelopmentJournal, {});
        w.runCommand(QStringLiteral("mnuRazvitie"));
        QCOMPARE(statusText(&w), frame::NotOpenedText(core::KindCaptions(39)));
        QCOMPARE(MainFixture::logLines().last(), QStringLiteral("Открытие окна %1 (39)").arg(core::KindCaptions(39)));
        // Puts back a development journal factory that records its calls, as the fake one does,
        // for the tests that follow.
        core::registerWindowFactory(core::WindowClass::DevelopmentJournal, [this](core::RecordKind kind) -> QWidget * {
            created_.append({core::WindowClass::DevelopmentJournal, int(kind)});
            auto *child = new RowWindow;
            child->setWindowTitle(core::KindCaptions(kind));
            return child;
        });
    }

    void toolbar_data()
    {
        QTest::addColumn<QString>("key");
        // openedKind -1 means no window may be created. log lists exactly the lines the click
        // adds.
        QTest::addColumn<int>("openedKind");   // -1: none
        QTest::addColumn<QStringList>("log");
        const auto opened = [](int kind) {
            return QStringList{QStringLiteral("Открытие окна %1 (%2)").arg(core::KindCaptions(kind)).arg(kind)};
        };
        QTest::newRow("children") << "SpravChild" << 4 << opened(4);
        QTest::newRow("medicines") << "SpravMeds" << 21 << opened(21);
        // The stock button opens kind 27 even when its menu entry is hidden.
        QTest::newRow("stock, menu hidden") << "SpravStorage" << 27 << opened(27);
        QTest::newRow("development journal") << "keyJRazv" << 39 << opened(39);
        QTest::newRow("attendance") << "keyByl" << 10 << opened(10);
        QTest::newRow("morbidity") << "keyIll" << 9 << opened(9);
        // Print with no child window open only logs its caption.
        QTest::newRow("print, no child") << "Print" << -1 << QStringList{QStringLiteral("&Печать...")};
        QTest::newRow("development report") << "keyORazv" << -1 << QStringList{QStringLiteral("Отчет о развитии детей")};
        QTest::newRow("save as") << "Save" << -1 << QStringList{QStringLiteral("Сохранить базу данных &как...")};
        QTest::newRow("open") << "Open" << -1 << QStringList{QStringLiteral("&Открыть базу данных...")};
        QTest::newRow("update") << "keyObnov" << -1 << QStringList{QStringLiteral("Обновить программу")};
        QTest::newRow("unknown key") << "keyNothing" << -1 << QStringList();
        // An empty key, as for a separator, does nothing and logs nothing.
        QTest::newRow("separator") << "" << -1 << QStringList();
    }
    void toolbar()
    {
        QFETCH(QString, key);
        QFETCH(int, openedKind);
        QFETCH(QStringList, log);
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        // The file commands' dialogs are cancelled.
        const mainwindow::FileChooser previous = mainwindow::setFileChooser([](const mainwindow::FileRequest &) {
            return QString();
        });
        ScriptedMessages boxes;
        // The development report finds no assessment period to report on.
        if (key == QLatin1String("keyORazv"))
            boxes.expect(QStringLiteral("Нет периодов оценивания. Отчет о развитии детей невозможен."));
        // Only lines added from here on are compared, so earlier start-up lines do not count.
        const int before = int(MainFixture::logLines().size());
        w.tbToolBar_ButtonClick(key);
        mainwindow::setFileChooser(previous);
        QCOMPARE(MainFixture::logLines().mid(before), log);
        QCOMPARE(created_.size(), openedKind < 0 ? 0 : 1);
        if (openedKind >= 0)
            QCOMPARE(created_.first().kind, openedKind);
    }

    void toolbarLayout()
    {
        MainFixture f;
        frmMain w;
        const QStringList keys = w.toolbarKeys();
        // 22 keys, of which 6 are empty separators, leaving 16 buttons. The toolbar is already
        // built before MDIForm_Load, which this test never calls.
        QCOMPARE(keys.size(), 22);
        QCOMPARE(keys.count(QString()), 6);
        QCOMPARE(keys.first(), QStringLiteral("keyUchr"));
        QCOMPARE(keys.last(), QStringLiteral("keyMailTP"));
        QCOMPARE(w.toolButton(QStringLiteral("SpravChild"))->toolTip(), QStringLiteral("Дети"));
        QVERIFY(!w.toolButton(QStringLiteral("keyUchr"))->icon().isNull());
    }

    void organisationCard()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        // Preset values show that the command overwrites them: RecordId becomes the IDLU of the
        // fixture's single INF row, and CopyMode is cleared.
        core::RecordId = -5;
        core::CopyMode = true;
        w.tbToolBar_ButtonClick(QStringLiteral("keyUchr"));
        QCOMPARE(editorRuns_, 1);
        // The editor ran once with CurrentKind 0.
        QCOMPARE(editorKinds_, QList<int>{0});
        QCOMPARE(core::RecordId, 1);   // the IDLU of the one row
        QVERIFY(!core::CopyMode);
        QCOMPARE(MainFixture::logLines().last(), QStringLiteral("Организация"));
    }

    void reportChooser_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("reportAsked");
        QTest::newRow("cancelled") << true << false;
        QTest::newRow("variant chosen") << false << true;
    }
    void reportChooser()
    {
        QFETCH(bool, cancelled);
        QFETCH(bool, reportAsked);
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        // This editor handler checks that it runs for the report chooser with RecordId 0, then
        // sets the result the row under test needs. It always picks variant 2.
        frame::RegisterService(frame::Service::RecordEditor, [cancelled] {
            QCOMPARE(int(core::CurrentKind), int(core::KindReportChooser));
            QCOMPARE(core::RecordId, 0);
            core::EditorCancelled = cancelled;
            core::ReportVariant = 2;
        });
        const int before = int(MainFixture::logLines().size());
        w.mnuChis_Click();
        QCOMPARE(MainFixture::logLines().mid(before), QStringList{QStringLiteral("Число случаев заболевания детей")});
        // The chosen report asks its year.
        QCOMPARE(parameterModes_, reportAsked ? QList<int>{8} : QList<int>{});
        // Restores the fake RecordEditor that this test replaced.
        registerFakes();
    }

    void childCommands()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        w.show();

        // Nothing open: the row actions do nothing and log nothing.
        const int before = int(MainFixture::logLines().size());
        // With no child window, row and refresh commands neither reach anything nor log.
        w.runCommand(QStringLiteral("mnuDS1"));
        w.runCommand(QStringLiteral("mnuViewRefresh"));
        QCOMPARE(MainFixture::logLines().size(), before);

        w.mnuChild1_Click();
        auto *rows = qobject_cast<RowWindow *>(w.mdiArea->currentSubWindow()->widget());
        QVERIFY(rows);
        for (const char *entry : {"mnuDS1", "mnuDS2", "mnuDS3", "mnuDS4", "mnuViewRefresh", "mnuFilePrint"})
            w.runCommand(QLatin1String(entry));
        // mnuDS1 to mnuDS4 arrive as the row keys keyAdd, keyEdit, keyCopy and keyDel, refresh as
        // "ref" and print as "print", in the order they were run.
        QCOMPARE(rows->calls, (QStringList{"keyAdd", "keyEdit", "keyCopy", "keyDel", "ref", "print"}));

        // A month journal has no "ref" and no toolbar: only the print reaches it.
        w.mnuPlan_Click();
        auto *journal = qobject_cast<PrintOnlyWindow *>(w.mdiArea->currentSubWindow()->widget());
        QVERIFY(journal);
        for (const char *entry : {"mnuDS1", "mnuViewRefresh", "mnuFilePrint"})
            w.runCommand(QLatin1String(entry));
        QCOMPARE(journal->calls, QStringList{QStringLiteral("print")});

        // "Закрыть окно" closes the active child only.
        w.runCommand(QStringLiteral("mnuFileClose"));
        // Runs the pending deferred deletes so the subwindow list reflects the close. The children
        // list stays open, leaving one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    }

    void rowActionMenuShared()
    {
        MainFixture f;
        frmMain w;
        // The frame functions work on a window that was only constructed, not loaded.
        // frame::MainWindow returns that window.
        QVERIFY(!frame::IsRowActionMenuVisible());
        frame::SetRowActionMenuVisible(true);
        QVERIFY(w.action(QStringLiteral("mnuDeySpr"))->isVisible());
        frame::SetStatusText(QStringLiteral("Строка: 1."));
        QCOMPARE(statusText(&w), QStringLiteral("Строка: 1."));
        QCOMPARE(frame::StatusText(), QStringLiteral("Строка: 1."));
        QCOMPARE(frame::MainWindow(), &w);
    }

    void sharedPopupPick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("id");
        // balls ids follow the insert order: В is 1, Н is 2 and А"Б is 3, so "Н" picks 2.
        QTest::newRow("result kind") << 9 << "Н" << 2;
        // The doubled quote in the insert stores А"Б, so a caption that contains a quote must
        // still find id 3.
        QTest::newRow("quote in caption") << 9 << "А\"Б" << 3;
        // No balls row has "Х", so the pick is 0.
        QTest::newRow("no such kind") << 9 << "Х" << 0;
        // For kind 39 the caption reads KRAT_NAIM, " - ", naim. Row 7 has "1" and "Освоено" and
        // ido 5, which equals ListParamId below, so the pick is 7.
        QTest::newRow("development result") << 39 << "1 - Освоено" << 7;
        // Row 8 fits the caption but has ido 6, not 5, so the pick is 0.
        QTest::newRow("other indicator") << 39 << "2 - Не освоено" << 0;
    }
    void sharedPopupPick()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, id);
        MainFixture f({QStringLiteral("CREATE TABLE balls ([idb] COUNTER, [shname] STRING(50));"),
                       QStringLiteral("INSERT INTO balls (shname) VALUES (\"В\");"),
                       QStringLiteral("INSERT INTO balls (shname) VALUES (\"Н\");"),
                       QStringLiteral("INSERT INTO balls (shname) VALUES (\"А\"\"Б\");"),
                       QStringLiteral("CREATE TABLE REZ_OSV ([IDREZ] COUNTER, [KRAT_NAIM] STRING(50), [naim] STRING(50), "
                                      "[ido] INTEGER);"),
                       QStringLiteral("INSERT INTO REZ_OSV (IDREZ, KRAT_NAIM, naim, ido) VALUES (7, \"1\", \"Освоено\", 5);"),
                       QStringLiteral("INSERT INTO REZ_OSV (IDREZ, KRAT_NAIM, naim, ido) VALUES (8, \"2\", \"Не освоено\", 6);")});
        frmMain w;
        core::CurrentKind = qint16(kind);
        core::ListParamId = 5;
        core::DialogResultFlag = false;
        // The preset false and -9 show that triggering the entry sets both the flag and the chosen
        // id, even when the id is 0.
        core::PopupChoiceId = -9;
        QAction *entry = frame::SharedPopupEntry(0);
        QVERIFY(entry);
        entry->setText(caption);
        entry->trigger();
        QVERIFY(core::DialogResultFlag);
        QCOMPARE(core::PopupChoiceId, id);
        // Index 10 has no entry, and entry 1 exists but is hidden.
        QVERIFY(!frame::SharedPopupEntry(10));
        QVERIFY(!frame::SharedPopupEntry(1)->isVisible());
    }

    void commandsLogCaptions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("status");   // the status text it leaves; empty: a dialog was shown
        QTest::addColumn<int>("parameterMode");   // the report's parameter dialog mode; -1 none
        QTest::newRow("about is modal") << "mnuHelpAbout" << "&О программе" << QString() << -1;
        QTest::newRow("immune layer") << "mnuOImmun" << "Отчет по иммунной прослойке" << QString() << 57;
        QTest::newRow("personal card") << "mnuLichKarta" << "Личная диагностическая карта" << QString() << 50;
        QTest::newRow("observation card") << "mnucardObs" << "Карта наблюдения" << QString() << 52;
        QTest::newRow("case register") << "mnuUchet" << "Учет случаев болезни и травм детей" << QString() << 0;
        QTest::newRow("annual report") << "mnuOt" << "Ежегодный отчет посещаемости и заболеваемости детей" << QString() << 8;
        QTest::newRow("vaccination plan") << "mnuPlanMain" << "План прививок" << QString() << 0;
        // The support letter opens nothing here and leaves NotOpenedText in the status bar.
        QTest::newRow("support letter") << "mnuTPemail" << "Письмо в техническую поддержку"
                                        << frame::NotOpenedText(QStringLiteral("Письмо в техническую поддержку")) << -1;
    }
    void commandsLogCaptions()
    {
        QFETCH(QString, entry);
        QFETCH(QString, logged);
        QFETCH(QString, status);
        QFETCH(int, parameterMode);
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        int dialogs = 0;
        // Accepts each modal dialog at once and counts it, so a modal About box does not block the
        // test.
        ui::ScopedModalHandler modal([&dialogs](QDialog *d) {
            ++dialogs;
            d->accept();
        });
        const int before = int(MainFixture::logLines().size());
        w.runCommand(entry);
        QCOMPARE(MainFixture::logLines().mid(before), QStringList{logged});
        // Checked in this order: a report's parameter mode first, then a status text, and
        // otherwise exactly one dialog.
        if (parameterMode >= 0)
            QCOMPARE(parameterModes_, QList<int>{parameterMode});
        else if (!status.isEmpty())
            QCOMPARE(statusText(&w), status);
        else
            QCOMPARE(dialogs, 1);
    }

    void tuberculosisListAsksOneYearParameters()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        dispensaryAsks_.clear();
        // The preset false shows that the command itself asks for the one-year layout.
        core::DispPrintOneYear = false;
        const int before = int(MainFixture::logLines().size());
        w.runCommand(QStringLiteral("mnuSpis"));
        QCOMPARE(MainFixture::logLines().mid(before),
                 QStringList{QStringLiteral("Список детей, которым поставлен диагноз тубинфекция")});
        // The dispensary journal's print dialog in its one-year layout; cancelled, nothing else happens.
        QCOMPARE(dispensaryAsks_, (QList<QPair<int, bool>>{{int(core::KindDispensaryJournal), true}}));
        // Nothing unavailable is reported after the cancelled dialog.
        QVERIFY(!statusText(&w).contains(QStringLiteral("недоступна")));
    }

    // The notices name only the sales contacts that are set.
    void haccpNotices_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("firstSentence");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("contacts");     // what follows the first sentence
        const QString documents = QStringLiteral("Данный пакет документов формируется в программе \"Стравен\".");
        const QString buy = QStringLiteral(" По вопросам приобретения программы \"Стравен\" обратитесь в отдел продаж ");
        QTest::newRow("documents, both contacts")
            << "mnuDokHassp" << "Формирование документов ХАССП" << documents << "8-800-100-00-00" << "sales@example.org"
            << buy + "по телефону 8-800-100-00-00 (звонок бесплатный) или по электронной почте sales@example.org.";
        QTest::newRow("journal, phone only")
            << "mnuKeyVitHassp" << "Журнал проведения витаминизации третьих и сладких блюд"
            << "Данный журнал формируется в программе \"Стравен\"." << "8-800-100-00-00" << ""
            << buy + "по телефону 8-800-100-00-00 (звонок бесплатный).";
        QTest::newRow("documents, e-mail only") << "mnuDokHassp" << "Формирование документов ХАССП" << documents << ""
                                                << "sales@example.org" << buy + "по электронной почте sales@example.org.";
        QTest::newRow("documents, no contact")
            << "mnuDokHassp" << "Формирование документов ХАССП" << documents << "" << "" << "";
    }
    void haccpNotices()
    {
        QFETCH(QString, entry);
        QFETCH(QString, logged);
        QFETCH(QString, firstSentence);
        MainFixture f;
        // The contacts are saved before the window exists, and the expected box is set up before
        // the command runs.
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("SalesPhone"), FETCHED(QString, phone));
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("SalesEmail"), FETCHED(QString, email));
        frmMain w;
        ScriptedMessages boxes;
        boxes.expect(firstSentence + FETCHED(QString, contacts));
        w.runCommand(entry);
        QCOMPARE(MainFixture::logLines().last(), logged);
        // The notice is shown with the information icon.
        QCOMPARE(boxes.last().icon, ui::Icon::Information);
    }

    void settingsCommandReappliesStockMenu()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        // The default fixture keeps stock accounting on, so the menu is named "Склад".
        QCOMPARE(w.action(QStringLiteral("mnuStorage"))->text(), QStringLiteral("Склад"));
        ui::ScopedModalHandler modal([](QDialog *d) {
            auto *settings = qobject_cast<mainwindow::frmParameters *>(d);
            QVERIFY(settings);
            // Unchecking Check1 and pressing OK turns stock accounting off. The command applies
            // the change to the menus at once, renaming the storage menu and hiding mnuOstatok
            // without a new load.
            settings->Check1->setChecked(false);
            settings->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        const int before = int(MainFixture::logLines().size());
        w.runCommand(QStringLiteral("mnuToolsOptions"));
        QCOMPARE(w.action(QStringLiteral("mnuStorage"))->text(), QStringLiteral("Медикаменты"));
        QVERIFY(!w.action(QStringLiteral("mnuOstatok"))->isVisible());
        QCOMPARE(MainFixture::logLines().size(), before);   // the settings command is not logged
    }

    // Without a file manager the folder's path is told instead.
    void databaseLocationWithoutFileManager()
    {
        MainFixture f;
        frmMain w;
        // Every process launch now reports failure. One launch is still tried, and then the
        // folder's path is shown in an information box.
        f.env.setProcessResult(false);
        const QString folder = QDir::toNativeSeparators(QFileInfo(f.path()).absolutePath());
        ScriptedMessages boxes;
        boxes.expect(mainwindow::DatabaseLocationText(folder));
        w.runCommand(QStringLiteral("mnuFileOpenR"));
        QCOMPARE(f.env.processes().size(), 1);
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.last().text.contains(folder));
        QCOMPARE(boxes.last().icon, ui::Icon::Information);
        // Restores successful launches.
        f.env.setProcessResult(true);
    }

    // A journal that closes itself while it loads (a directory it needs is
    // empty) has said why; the status bar adds nothing about the command.
    void windowThatClosesItselfAddsNoStatus()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        // This factory sets its own status and returns no window. The command must leave that
        // status alone and add no subwindow.
        core::registerWindowFactory(core::WindowClass::MonthJournal, [this](core::RecordKind kind) -> QWidget * {
            created_.append({core::WindowClass::MonthJournal, int(kind)});
            frame::SetStatusText(QStringLiteral("Требуется справочник групп."));
            return nullptr;
        });
        w.runCommand(QStringLiteral("mnuPlan"));
        QCOMPARE(created_.size(), 1);
        QCOMPARE(statusText(&w), QStringLiteral("Требуется справочник групп."));
        QVERIFY(w.mdiArea->subWindowList().isEmpty());
        // Restores the fake month journal factory.
        registerFakes();
    }

    // "Каскад" leaves every window usable: large, inside the area, each
    // one's title bar visible below the one before; the active one in front.
    void cascadeKeepsWindowsUsable()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char *entry : {"mnuChild1", "mnuGroup", "mnuTypeGroup"})
            QVERIFY(w.runCommand(QLatin1String(entry)));
        QCOMPARE(w.mdiArea->subWindowList().size(), 3);
        // One window is maximised first, so the cascade is shown to take every window out of the
        // maximised state.
        w.mdiArea->subWindowList().first()->showMaximized();
        QMdiSubWindow *active = w.mdiArea->activeSubWindow();
        QVERIFY(active);
        w.runCommand(QStringLiteral("mnuWindowCascade"));
        // Each window must lie inside the viewport and be at least two thirds of its width and
        // height.
        const QRect area = w.mdiArea->viewport()->rect();
        QList<int> tops;
        for (QMdiSubWindow *sub : w.mdiArea->subWindowList(QMdiArea::StackingOrder)) {
            QVERIFY(!sub->isMaximized());
            QVERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y())
                                                                  .arg(sub->width()).arg(sub->height())));
            QVERIFY(sub->width() >= area.width() * 2 / 3);
            QVERIFY(sub->height() >= area.height() * 2 / 3);
            tops << sub->y();
        }
        // Three different y positions: each title bar sits at its own height.
        QCOMPARE(QSet<int>(tops.begin(), tops.end()).size(), 3);
        QCOMPARE(w.mdiArea->activeSubWindow(), active);
        // The active window stays active and is last in stacking order, which places it in front.
        QCOMPARE(w.mdiArea->subWindowList(QMdiArea::StackingOrder).last(), active);
    }

    void databaseLocationIsAnArgument()
    {
        MainFixture f;
        frmMain w;
        w.runCommand(QStringLiteral("mnuFileOpenR"));
        QCOMPARE(f.env.processes().size(), 1);
        // The folder is handed over as one Open request whose URL is the database's folder, not
        // built into a command line.
        const ui::ProcessRequest r = f.env.processes().first();
        QCOMPARE(r.kind, ui::ProcessRequest::Kind::Open);
        QCOMPARE(r.url, QUrl::fromLocalFile(QFileInfo(f.path()).absolutePath()));
        QCOMPARE(MainFixture::logLines().last(), QStringLiteral("&Открыть расположение базы данных..."));
    }

    void noDatabaseState()
    {
        MainFixture f;
        // With no database open, only creating, opening, help and the support mail stay enabled on
        // the toolbar, and the data menus are hidden.
        core::DatabaseOpenFlag = false;
        frmMain w;
        w.MDIForm_Load();
        QStringList enabled;
        for (const QString &key : w.toolbarKeys())
            if (!key.isEmpty() && w.toolButton(key)->isEnabled())
                enabled << key;
        QCOMPARE(enabled, (QStringList{"keyNew", "Open", "keyHelp", "keyMailTP"}));
        for (const char *name : {"mnuSpravohnik", "mnuJournals", "mnuStorage", "mnuWindow", "mnuToolsOptions",
                                 "mnuFilePrint", "mnuBrowser"})
            QVERIFY2(!w.action(QLatin1String(name))->isVisible(), name);
        QVERIFY(!w.action(QStringLiteral("mnuFileClose"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("mnuFileOpenFrom"))->isEnabled());
    }

    void clipboardWorksOnTheWholeText()
    {
        MainFixture f;
        frmMain w;
        w.MDIForm_Load();
        w.show();
        w.mnuChild1_Click();
        QWidget *child = w.mdiArea->currentSubWindow()->widget();
        auto *field = new QLineEdit(QStringLiteral("абв"), child);
        field->show();
        field->setFocus();
        // One character is selected, yet the paste replaces the whole text: "абв" becomes "я".
        field->setSelection(1, 1);
        QApplication::clipboard()->setText(QStringLiteral("я"));
        w.runCommand(QStringLiteral("mnuEditPaste"));
        QCOMPARE(field->text(), QStringLiteral("я"));
        field->setText(QStringLiteral("где"));
        // Cut also takes the whole text, leaving the field empty and "где" on the clipboard.
        w.runCommand(QStringLiteral("mnuEditCut"));
        QCOMPARE(field->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("где"));
    }
};

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
