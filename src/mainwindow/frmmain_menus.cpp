// The main window's menus, toolbar, status bar and popup menus, and the
// command behind every entry.
#include "mainwindow/frmmain.h"

#include "core/childcommands.h"
#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/globals.h"
#include "core/manual.h"
#include "core/registry.h"
#include "mainwindow/artwork.h"
#include "core/frame.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmlogin.h"
#include "platform/ui/clock.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "reports/forms/dispensary.h"
#include "reports/forms/common.h"
#include "reports/analytics/menu_commands.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace mainwindow {

// Creates a submenu under either the menu bar or another menu, whichever `parent` turns out to be.
// It records the QMenu in `menus_` and its menu action in `actions_` under the same name, so one
// name reaches both the menu and the entry that shows it in its parent.
QMenu *frmMain::addMenu(QWidget *parent, const QString &name, const QString &caption)
{
    QMenu *m = nullptr;
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        m = bar->addMenu(caption);
    else if (auto *up = qobject_cast<QMenu *>(parent))
        m = up->addMenu(caption);
    // The name goes on both the menu and its menu action, so a lookup by object name finds either
    // one.
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    menus_.insert(name, m);
    actions_.insert(name, m->menuAction());
    return m;
}

// Adds one menu entry and registers it by name. The triggered signal does not call `command`
// directly. It calls `runCommand(name)`, so whatever `commands_` holds for that name at click time
// decides what the entry does.
QAction *frmMain::addEntry(QMenu *menu, const QString &name, const QString &caption, const Command &command,
                           const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    // An empty key sequence leaves the entry without a shortcut instead of clearing one.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    actions_.insert(name, a);
    // An empty command stores nothing, so entries built without one, such as `mnuViewOptions`,
    // `mnuJProf` and `mnuKarta`, get no entry in `commands_`.
    if (command)
        commands_.insert(name, command);
    // Only `name` is captured, so the closure stays valid when `commands_` is changed later for
    // the same name.
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

// Covers the common case where an entry opens a list of one record kind. The kind is captured by
// value and passed to `openKind` on each click.
QAction *frmMain::addKindEntry(QMenu *menu, const QString &name, const QString &caption, int kind)
{
    return addEntry(menu, name, caption, [this, kind] { openKind(kind); });
}

// Only named separators go into `actions_`, so they can later be shown or hidden by name. An empty
// name leaves the separator out of the registry.
QAction *frmMain::addSeparator(QMenu *menu, const QString &name)
{
    QAction *a = menu->addSeparator();
    if (!name.isEmpty()) {
        a->setObjectName(name);
        actions_.insert(name, a);
    }
    return a;
}

// Builds the whole menu bar in display order. Each menu and entry is created through `addMenu`,
// `addEntry`, `addKindEntry` or `addSeparator`, so every named item ends up in `actions_`. Entries
// that start hidden or disabled are switched off right after they are added, by name.
void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    // A report command: its caption to the event log, then the report.
    const auto report = [this](const QString &name, void (*run)()) {
        // The closure keeps the entry name and the function pointer by value. Logging the caption
        // always comes before the report runs.
        return [this, name, run] {
            logCaption(name);
            run();
        };
    };

    // Файл
    QMenu *file = addMenu(bar, QStringLiteral("mnufile"), QStringLiteral("&Файл"));
    // Wraps a database-file function so its menu name travels with it to `databaseFileCommand`.
    // Several entries share this route: create, open, save as, copy to and restore from a drive,
    // XML export, adding programmes, compacting and `mnuNevDB`.
    const auto fileCommand = [this](const QString &name, bool (*command)(const DbFileHost &)) {
        return [this, name, command] { databaseFileCommand(name, command); };
    };
    addEntry(file, QStringLiteral("mnuFileCr"), QStringLiteral("&Создать базу данных..."),
             fileCommand(QStringLiteral("mnuFileCr"), &CreateDatabaseFile), QKeySequence(Qt::CTRL | Qt::Key_N));
    addEntry(file, QStringLiteral("mnuFileOpen"), QStringLiteral("&Открыть базу данных..."),
             fileCommand(QStringLiteral("mnuFileOpen"), &OpenDatabaseFile), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Runs `openDatabaseLocation` directly rather than going through `databaseFileCommand`.
    addEntry(file, QStringLiteral("mnuFileOpenR"), QStringLiteral("&Открыть расположение базы данных..."),
             [this] { openDatabaseLocation(); });
    addEntry(file, QStringLiteral("mnuFileClose"), QStringLiteral("&Закрыть окно"), [this] {
        // When no child window is active, the command does nothing.
        if (QMdiSubWindow *sub = mdiArea->currentSubWindow())
            sub->close();
    });
    addSeparator(file, QStringLiteral("mnufilebar0"));
    addEntry(file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("Сохранить базу данных &как..."),
             fileCommand(QStringLiteral("mnuFileSaveAs"), &SaveDatabaseAs));
    addEntry(file, QStringLiteral("mnuFileSaveTo"), QStringLiteral("Скопировать на съемный &диск"),
             fileCommand(QStringLiteral("mnuFileSaveTo"), &CopyDatabaseToDrive));
    // The caption is kept exactly as users know it, Latin "c" and "a" included.
    addEntry(file, QStringLiteral("mnuFileOpenFrom"), QStringLiteral("Восстановить cо съем&ного дискa"),
             fileCommand(QStringLiteral("mnuFileOpenFrom"), &RestoreDatabaseFromDrive));
    addEntry(file, QStringLiteral("mnuExportXML"), QStringLiteral("Выгрузить в XML"),
             fileCommand(QStringLiteral("mnuExportXML"), &ExportDatabaseXml));
    addEntry(file, QStringLiteral("mnuDopolnit"), QStringLiteral("Добавить программу развития"),
             fileCommand(QStringLiteral("mnuDopolnit"), &AddDevelopmentProgrammes));
    addSeparator(file, QStringLiteral("mnufilebar1"));
    // Print is forwarded to the active child window's commands. With no active child, only the
    // caption is logged.
    addEntry(file, QStringLiteral("mnuFilePrint"), QStringLiteral("&Печать..."), [this] {
        logCaption(QStringLiteral("mnuFilePrint"));
        if (core::ChildCommands *child = activeChildCommands())
            child->printCommand();
    }, QKeySequence(Qt::CTRL | Qt::Key_P));
    addSeparator(file, QStringLiteral("mnufilebar2"));
    addEntry(file, QStringLiteral("mnuFileExit"), QStringLiteral("&Выход"), [this] { close(); });

    // Правка
    QMenu *edit = addMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("&Правка"));
    // The integers 0, 1 and 2 select cut, copy and paste in `clipboardCommand`. Cut, copy and
    // paste also carry the usual Ctrl shortcuts.
    addEntry(edit, QStringLiteral("mnuEditCut"), QStringLiteral("&Вырезать"), [this] { clipboardCommand(0); },
             QKeySequence(Qt::CTRL | Qt::Key_X));
    addEntry(edit, QStringLiteral("mnuEditCopy"), QStringLiteral("&Копировать"), [this] { clipboardCommand(1); },
             QKeySequence(Qt::CTRL | Qt::Key_C));
    addEntry(edit, QStringLiteral("mnuEditPaste"), QStringLiteral("Вст&авить"), [this] { clipboardCommand(2); },
             QKeySequence(Qt::CTRL | Qt::Key_V));
    // The whole Edit menu is hidden right after it is built. Its entries stay registered by name.
    setVisible(QStringLiteral("mnuEdit"), false);

    // Вид
    QMenu *view = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("&Вид"));
    // The closure looks its own action up by name instead of capturing a pointer, because the
    // action does not exist yet when the lambda is written. Its checked state, read at click time,
    // sets the toolbar's visibility.
    QAction *toolbarToggle = addEntry(view, QStringLiteral("mnuViewToolbar"), QStringLiteral("&Панель инструментов"),
                                      [this] { tbToolBar->setVisible(action(QStringLiteral("mnuViewToolbar"))->isChecked()); });
    // The entry becomes checkable only after `addEntry` returns. Without this, `isChecked` in the
    // command above would always be false and the toolbar would be hidden on each click.
    toolbarToggle->setCheckable(true);
    // This works the same way as the toolbar toggle, but drives the status bar.
    QAction *statusToggle = addEntry(view, QStringLiteral("mnuViewStatusBar"), QStringLiteral("&Статус строка"),
                                     [this] { sbStatusBar->setVisible(action(QStringLiteral("mnuViewStatusBar"))->isChecked()); });
    // The status bar toggle needs to be checkable for the same reason as the toolbar toggle.
    statusToggle->setCheckable(true);
    addSeparator(view, QStringLiteral("mnuViewBar0"));
    // F5 forwards to the active child window's refresh command, if there is an active child.
    addEntry(view, QStringLiteral("mnuViewRefresh"), QStringLiteral("&Обновить"), [this] {
        if (core::ChildCommands *child = activeChildCommands())
            child->refreshCommand();
    },
             QKeySequence(Qt::Key_F5));
    // No command is given, so this entry does nothing through `runCommand`'s table. It is hidden
    // straight away.
    addEntry(view, QStringLiteral("mnuViewOptions"), QStringLiteral("&Параметры..."));
    setVisible(QStringLiteral("mnuViewOptions"), false);

    // Действия: the row actions of the active list or document window.
    QMenu *rows = addMenu(bar, QStringLiteral("mnuDeySpr"), QStringLiteral("Действия"));
    // Each row pairs an entry name with its caption and the key string that the active child's
    // `rowCommand` receives. For example, `mnuDS4` passes "keyDel".
    const QList<std::pair<QString, std::pair<QString, QString>>> rowActions = {
        {QStringLiteral("mnuDS1"), {QStringLiteral("Новая строка"), QStringLiteral("keyAdd")}},
        {QStringLiteral("mnuDS2"), {QStringLiteral("Изменить (открыть)"), QStringLiteral("keyEdit")}},
        {QStringLiteral("mnuDS3"), {QStringLiteral("Копировать строку"), QStringLiteral("keyCopy")}},
        {QStringLiteral("mnuDS4"), {QStringLiteral("Удалить строку"), QStringLiteral("keyDel")}},
    };
    for (const auto &[name, captionAndKey] : rowActions) {
        // The key is copied into a named local so the lambda can capture it by value. Each entry
        // keeps its own key after the loop moves on.
        const QString key = captionAndKey.second;
        addEntry(rows, name, captionAndKey.first, [this, key] {
            if (core::ChildCommands *child = activeChildCommands())
                child->rowCommand(key);
        });
    }
    // The Действия menu starts hidden.
    setVisible(QStringLiteral("mnuDeySpr"), false);

    // Справочники
    QMenu *dirs = addMenu(bar, QStringLiteral("mnuSpravohnik"), QStringLiteral("Спр&авочники"));
    // Sets the shared kind, the record id and the copy flag before the record editor service is
    // started. The id comes from the `INF`/`IDLU` lookup, and a value that does not convert to a
    // number gives 0. A false return from `RunService` shows the not-opened message.
    addEntry(dirs, QStringLiteral("mnuUchr"), QStringLiteral("Организация"), [this] {
        logCaption(QStringLiteral("mnuUchr"));
        core::CurrentKind = core::KindOrganisation;
        core::RecordId = qint32(core::LookupValue(QStringLiteral("INF"), QStringLiteral("IDLU")).toInt());
        core::CopyMode = false;
        if (!frame::RunService(frame::Service::RecordEditor))
            notOpened(QStringLiteral("mnuUchr"));
    });
    // From here on, most directory entries just open the list for one `core::Kind*` value through
    // `addKindEntry`.
    addKindEntry(dirs, QStringLiteral("mnuSprUsers"), QStringLiteral("Пользователи"), core::KindUsers);
    addSeparator(dirs, QStringLiteral("mnufilebar11"));
    // Submenus are nested through `addMenu(dirs, ...)`. The `QMenu` branch of `addMenu` handles
    // these.
    QMenu *children = addMenu(dirs, QStringLiteral("mnuSprChild"), QStringLiteral("Дети"));
    addKindEntry(children, QStringLiteral("mnuChild1"), QStringLiteral("&Дети"), core::KindChildren);
    addKindEntry(children, QStringLiteral("mnuGroup"), QStringLiteral("Группы"), core::KindGroups);
    addKindEntry(children, QStringLiteral("mnuTypeGroup"), QStringLiteral("Возрастные группы"), core::KindAgeGroups);
    addSeparator(children, QStringLiteral("mnufilebar93"));
    addKindEntry(children, QStringLiteral("mnuFixx"), QStringLiteral("Фиксированная стоимость дня"), core::KindFixedDayCost);
    addKindEntry(children, QStringLiteral("mnuAge"), QStringLiteral("Возраст детей"), core::KindChildrenAges);
    QMenu *ill = addMenu(dirs, QStringLiteral("mnuSprIll"), QStringLiteral("Заболевания"));
    addKindEntry(ill, QStringLiteral("mnuIll1"), QStringLiteral("Заболевания"), core::KindIllnesses);
    addKindEntry(ill, QStringLiteral("mnuTypeIll"), QStringLiteral("Виды заболеваний"), core::KindIllnessTypes);
    addKindEntry(ill, QStringLiteral("mnuInfectAgents"), QStringLiteral("Виды возбудителей"), core::KindPathogenTypes);
    addKindEntry(dirs, QStringLiteral("mnuPrivivki"), QStringLiteral("Прививки"), core::KindVaccinations);
    QMenu *staff = addMenu(dirs, QStringLiteral("mnuSprPersonal"), QStringLiteral("Сотрудники"));
    addKindEntry(staff, QStringLiteral("mnuPersonal1"), QStringLiteral("Сотрудники"), core::KindStaff);
    addKindEntry(staff, QStringLiteral("mnuWork"), QStringLiteral("Должности"), core::KindPositions);
    addKindEntry(staff, QStringLiteral("mnuUsOb"), QStringLiteral("Условные обозначения"), core::KindSymbols);
    QMenu *events = addMenu(dirs, QStringLiteral("mnuSprProf"), QStringLiteral("Мероприятия"));
    addKindEntry(events, QStringLiteral("mnuProf1"), QStringLiteral("Мероприятия"), core::KindEvents);
    addKindEntry(events, QStringLiteral("mnuType_Prof"), QStringLiteral("Категории мероприятий"), core::KindEventCategories);
    // The events submenu is both hidden and disabled, so its shortcuts and entries are out of use
    // while it stays this way.
    setVisible(QStringLiteral("mnuSprProf"), false);
    setEnabled(QStringLiteral("mnuSprProf"), false);
    QMenu *rooms = addMenu(dirs, QStringLiteral("mnuSprRoom"), QStringLiteral("Помещения"));
    addKindEntry(rooms, QStringLiteral("mnuRoom1"), QStringLiteral("Помещения"), core::KindRooms);
    addKindEntry(rooms, QStringLiteral("mnuWorkRoom"), QStringLiteral("Санитарные работы"), core::KindSanitaryWorks);
    addKindEntry(rooms, QStringLiteral("mnuFridge"), QStringLiteral("Холодильное оборудование"), core::KindFridges);
    addKindEntry(dirs, QStringLiteral("mnuClinic"), QStringLiteral("Обслуживающие поликлиники"), core::KindClinics);
    addKindEntry(dirs, QStringLiteral("mnuVih"), QStringLiteral("Выходные и праздничные дни"), core::KindDaysOff);
    addSeparator(dirs, QStringLiteral("mnufilebar22"));
    addKindEntry(dirs, QStringLiteral("mnuPeriodOzen"), QStringLiteral("Периоды оценивания инд. развития"),
                 core::KindAssessmentPeriods);
    addSeparator(dirs, QStringLiteral("mnufilebar23"));
    // The development indicators submenu holds the programme, area, group, indicator, guideline
    // and result-type lists.
    QMenu *dev = addMenu(dirs, QStringLiteral("mnuSprPock"), QStringLiteral("Показатели развития детей"));
    addKindEntry(dev, QStringLiteral("mnuProg"), QStringLiteral("Программы развития"), core::KindPrograms);
    addKindEntry(dev, QStringLiteral("mnuPockgr"), QStringLiteral("Направления развития"), core::KindDevelopmentAreas);
    addKindEntry(dev, QStringLiteral("mnuPock1"), QStringLiteral("Группы показателей"), core::KindIndicatorGroups);
    addKindEntry(dev, QStringLiteral("mnuPockoz"), QStringLiteral("Показатели"), core::KindIndicators);
    addKindEntry(dev, QStringLiteral("mnuVidBalls"), QStringLiteral("Целевые ориентиры"), core::KindTargetGuidelines);
    addKindEntry(dev, QStringLiteral("mnuBalls"), QStringLiteral("Виды результатов"), core::KindResultTypes);
    // Of the development submenu's entries, only the result types entry is hidden.
    setVisible(QStringLiteral("mnuBalls"), false);
    addSeparator(dirs, QStringLiteral("mnufilebar12"));

    // Журналы
    QMenu *journals = addMenu(bar, QStringLiteral("mnuJournals"), QStringLiteral("Журналы"));
    addKindEntry(journals, QStringLiteral("mnuRazvitie"), QStringLiteral("Журнал развития детей"),
                 core::KindDevelopmentJournal);
    addKindEntry(journals, QStringLiteral("mnuPlan"), QStringLiteral("Журнал учета посещаемости детей"),
                 core::KindAttendanceJournal);
    // The name `mnuDayMenu` is bound to the morbidity journal kind. The toolbar's "keyIll" button
    // refers to it by this name.
    addKindEntry(journals, QStringLiteral("mnuDayMenu"), QStringLiteral("Журнал учета заболеваемости детей"),
                 core::KindMorbidityJournal);
    QMenu *vacc = addMenu(journals, QStringLiteral("mnuJPrivivki"), QStringLiteral("Прививки"));
    addKindEntry(vacc, QStringLiteral("mnuJPriviv"), QStringLiteral("Прививочный журнал"), core::KindVaccinationJournal);
    addKindEntry(vacc, QStringLiteral("mnuJReaction"), QStringLiteral("Журнал реакций"), core::KindReactionJournal);
    QMenu *premises = addMenu(journals, QStringLiteral("mnuJRoom"), QStringLiteral("Помещения и оборудования"));
    // The name `mnuTypeMenu` opens the sanitary journal kind. Names here do not follow the
    // captions, so go by the kind.
    addKindEntry(premises, QStringLiteral("mnuTypeMenu"), QStringLiteral("Журнал контроля за санитарным состоянием помещений"),
                 core::KindSanitaryJournal);
    addKindEntry(premises, QStringLiteral("mnuJtempRej"),
                 QStringLiteral("Журнал учета температурного режима холодильного оборудования"),
                 core::KindFridgeTemperatureJournal);
    addKindEntry(premises, QStringLiteral("mnuJTempVlR"),
                 QStringLiteral("Журнал учета температуры и влажности в складских помещениях"),
                 core::KindWarehouseClimateJournal);
    addKindEntry(premises, QStringLiteral("mnuJDezDez"), QStringLiteral("Журнал дезинфекции, дезинсекции и дератизации"),
                 core::KindDisinfectionJournal);
    QMenu *staffJournals = addMenu(journals, QStringLiteral("mnuJPersonal"), QStringLiteral("Сотрудники"));
    addKindEntry(staffJournals, QStringLiteral("mnuDays"), QStringLiteral("Журнал проведения медосмотров сотрудников"),
                 core::KindStaffMedicalJournal);
    addKindEntry(staffJournals, QStringLiteral("mnuZdorSotr"), QStringLiteral("Гигиенический журнал (сотрудники)"),
                 core::KindStaffHygieneJournal);
    QMenu *observe = addMenu(journals, QStringLiteral("mnuJNablChild"), QStringLiteral("Журналы наблюдений за детьми"));
    addKindEntry(observe, QStringLiteral("mnuSanacia"), QStringLiteral("Журнал санации полости рта"),
                 core::KindOralSanitationJournal);
    addKindEntry(observe, QStringLiteral("mnuJpriem"), QStringLiteral("Журнал учета приема детей в \"Ясли-Детский сад\""),
                 core::KindAdmissionJournal);
    addKindEntry(observe, QStringLiteral("mnuJAnIzm"), QStringLiteral("Журнал антропометрических измерений"),
                 core::KindAnthropometryJournal);
    addKindEntry(observe, QStringLiteral("mnuJnabl"), QStringLiteral("Журнал наблюдения за детьми"),
                 core::KindObservationJournal);
    QMenu *parasites = addMenu(journals, QStringLiteral("mnuJParaz"),
                               QStringLiteral("Журналы регистрации обследуемых на возбудителей паразитарных заболеваний"));
    addKindEntry(parasites, QStringLiteral("mnuJregPar"),
                 QStringLiteral("Журнал регистрации обследуемых на возбудителей паразитарных заболеваний"),
                 core::KindParasiteTestJournal);
    addKindEntry(parasites, QStringLiteral("mnuJdeg"), QStringLiteral("Журнал дегельминтизации"), core::KindDewormingJournal);
    addKindEntry(parasites, QStringLiteral("mnuJped"), QStringLiteral("Журнал осмотров на педикулез"),
                 core::KindPediculosisJournal);
    QMenu *quarantine = addMenu(journals, QStringLiteral("mnuJKarantin"), QStringLiteral("Журналы карантина"));
    addKindEntry(quarantine, QStringLiteral("mnuJkar"), QStringLiteral("Журнал учета карантина"), core::KindQuarantineJournal);
    addKindEntry(quarantine, QStringLiteral("mnuJtubdisp"),
                 QStringLiteral("Журнал учета детей, направленных в туберкулезный диспансер"),
                 core::KindTuberculosisReferralJournal);
    addKindEntry(quarantine, QStringLiteral("mnuJdisp"), QStringLiteral("Диспансерный журнал"), core::KindDispensaryJournal);
    // No command is stored for this entry, and it is hidden and disabled at once.
    addEntry(journals, QStringLiteral("mnuJProf"), QStringLiteral("Журнал мероприятий"));
    setVisible(QStringLiteral("mnuJProf"), false);
    setEnabled(QStringLiteral("mnuJProf"), false);
    addSeparator(journals, QStringLiteral("mnufilebar211"));
    // Card and report entries go through the `report` wrapper, so the caption is logged before the
    // reports function runs.
    addEntry(journals, QStringLiteral("mnuLichKarta"), QStringLiteral("Личная диагностическая карта"),
             report(QStringLiteral("mnuLichKarta"), ::reports::RunDiagnosticCard));
    addEntry(journals, QStringLiteral("mnucardObs"), QStringLiteral("Карта наблюдения"),
             report(QStringLiteral("mnucardObs"), ::reports::RunObservationCard));
    addSeparator(journals, QStringLiteral("mnufilebar212"));
    // `mnuRazvr` and the hidden `mnuRazv` under Отчеты run the same `RunDevelopmentReport`. The
    // toolbar's "keyORazv" button points at `mnuRazvr`.
    addEntry(journals, QStringLiteral("mnuRazvr"), QStringLiteral("Отчет о развитии детей"),
             report(QStringLiteral("mnuRazvr"), ::reports::RunDevelopmentReport));

    // Склад (captioned by the organisation's stock setting)
    QMenu *storage = addMenu(bar, QStringLiteral("mnuStorage"), QStringLiteral("Ск&лад"));
    addKindEntry(storage, QStringLiteral("mnuOstatok"), QStringLiteral("Остатки на складе"), core::KindStock);
    QMenu *operations = addMenu(storage, QStringLiteral("mnuOperation"), QStringLiteral("Операции "));
    addKindEntry(operations, QStringLiteral("mnuReceip"), QStringLiteral("Приход"), core::KindReceipts);
    addKindEntry(operations, QStringLiteral("mnuExpense"), QStringLiteral("Расход"), core::KindExpenses);
    addKindEntry(operations, QStringLiteral("mnuSpisanie"), QStringLiteral("Списание"), core::KindWriteOffs);
    addKindEntry(operations, QStringLiteral("mnuOrder"), QStringLiteral("Заказ"), core::KindOrders);
    addSeparator(storage, QStringLiteral("mnuFileBar6"));
    addKindEntry(storage, QStringLiteral("mnuMeds"), QStringLiteral("Медикаменты/Дезинфицирующие средства"),
                 core::KindMedicines);
    addKindEntry(storage, QStringLiteral("mnuSupplier"), QStringLiteral("Поставщики"), core::KindSuppliers);
    addKindEntry(storage, QStringLiteral("mnuZavod"), QStringLiteral("Заводы-изготовители"), core::KindManufacturers);

    // Отчеты
    QMenu *reports = addMenu(bar, QStringLiteral("mnuReports"), QStringLiteral("Отчеты"));
    addEntry(reports, QStringLiteral("mnuUchet"), QStringLiteral("Учет случаев болезни и травм детей"),
             report(QStringLiteral("mnuUchet"), ::reports::RunCaseRegister));
    // These two entries open `reportChooser` with their own name instead of running a report
    // directly. They also skip the `report` wrapper's logging here.
    addEntry(reports, QStringLiteral("mnuChis"), QStringLiteral("Число случаев заболевания детей"),
             [this] { reportChooser(QStringLiteral("mnuChis")); });
    addEntry(reports, QStringLiteral("mnuAN"), QStringLiteral("Анализ заболеваемости и посещаемости детей"),
             [this] { reportChooser(QStringLiteral("mnuAN")); });
    addEntry(reports, QStringLiteral("mnuOImmun"), QStringLiteral("Отчет по иммунной прослойке"),
             report(QStringLiteral("mnuOImmun"), ::reports::RunImmuneLayer));
    addEntry(reports, QStringLiteral("mnuOt"), QStringLiteral("Ежегодный отчет посещаемости и заболеваемости детей"),
             report(QStringLiteral("mnuOt"), ::reports::RunAnnualReport));
    addEntry(reports, QStringLiteral("mnuRazv"), QStringLiteral("Отчет о развитии детей"),
             report(QStringLiteral("mnuRazv"), ::reports::RunDevelopmentReport));
    setVisible(QStringLiteral("mnuRazv"), false);
    addEntry(reports, QStringLiteral("mnuPlanMain"), QStringLiteral("План прививок"),
             report(QStringLiteral("mnuPlanMain"), ::reports::RunVaccinationPlan));
    // Builds the tuberculosis list in three steps. First the print parameter service runs in
    // one-year mode. Then the service's result flags are read. Finally the list is built and
    // presented.
    addEntry(reports, QStringLiteral("mnuSpis"), QStringLiteral("Список детей, которым поставлен диагноз тубинфекция"), [this] {
        logCaption(QStringLiteral("mnuSpis"));
        core::CurrentKind = core::KindDispensaryJournal;
        // The dispensary journal's list of the children with tuberculosis,
        // its group and year asked in the print parameter dialog.
        core::DispPrintOneYear = true;
        if (!frame::RunService(frame::Service::DispensaryPrint)) {
            notOpened(QStringLiteral("mnuSpis"));
            return;
        }
        // When `DispPrintOk` is false after the service returns, no list is built and nothing is
        // shown.
        if (!core::DispPrintOk)
            return;
        bool ok = false;
        // Surrounding spaces are trimmed before parsing. Text that is not a whole number, empty
        // text included, leaves `ok` false, and the current year from `ui::today()` is used
        // instead.
        const int year = core::DispPrintYear.trimmed().toInt(&ok);
        QString error;
        // `error` is filled by `TuberculosisList` and handed on with the document, so
        // `PresentBuilt` decides what to show when building failed.
        const ::reports::Document list =
            ::reports::TuberculosisList(core::DispPrintGroupId, ok ? year : ui::today().year(), &error);
        ::reports::PresentBuilt(list, error);
    });
    addEntry(reports, QStringLiteral("mnuKarta"), QStringLiteral("Медицинская карта"));
    setVisible(QStringLiteral("mnuKarta"), false);

    // ХАССП
    QMenu *haccp = addMenu(bar, QStringLiteral("mnuHassp"), QStringLiteral("ХАССП"));
    // One notice text is shared by the three journal entries built in the loop below.
    const QString journalNotice = QStringLiteral("Данный журнал формируется в программе \"Стравен\".");
    addEntry(haccp, QStringLiteral("mnuDokHassp"), QStringLiteral("Документы по организации ХАССП"), [this] {
        core::WriteLog(QStringLiteral("Формирование документов ХАССП"));
        haccpNotice(QStringLiteral("Данный пакет документов формируется в программе \"Стравен\"."));
    });
    addSeparator(haccp, QStringLiteral("mnuHasspBar0"));
    // These three HACCP entries open the same kinds as the staff medical, staff hygiene and fridge
    // temperature journals under Журналы.
    addKindEntry(haccp, QStringLiteral("mnuKeyOsmotrHassp"),
                 QStringLiteral("Журнал учета результатов медицинских осмотров работников"), core::KindStaffMedicalJournal);
    addKindEntry(haccp, QStringLiteral("mnuJOsmPersHassp"), QStringLiteral("Журнал здоровья персонала"),
                 core::KindStaffHygieneJournal);
    addKindEntry(haccp, QStringLiteral("mnuSkladHassp"),
                 QStringLiteral("Журнал учета температурного режима в холодильном оборудовании"),
                 core::KindFridgeTemperatureJournal);
    // The three remaining HACCP entries only log their caption and show the shared notice. They
    // open no list.
    for (const auto &[name, caption] :
         {std::pair{QStringLiteral("mnuKeyBrSkorProd"), QStringLiteral("Журнал бракеража скоропортящихся пищевых продуктов")},
          std::pair{QStringLiteral("mnuKeyBrGotHassp"),
                    QStringLiteral("Журнал бракеража готовой пищевой (кулинарной) продукции")},
          std::pair{QStringLiteral("mnuKeyVitHassp"),
                    QStringLiteral("Журнал проведения витаминизации третьих и сладких блюд")}}) {
        // The structured binding is copied into a plain local because C++17 lambdas cannot capture
        // structured bindings.
        const QString entry = name;
        addEntry(haccp, entry, caption, [this, entry, journalNotice] {
            logCaption(entry);
            haccpNotice(journalNotice);
        });
    }
    // The whole HACCP menu is hidden once it is built.
    setVisible(QStringLiteral("mnuHassp"), false);

    // Сервис
    QMenu *service = addMenu(bar, QStringLiteral("mnuService"), QStringLiteral("С&ервис"));
    addEntry(service, QStringLiteral("mnuToolsLock"), QStringLiteral("Установить &пароль..."), [this] {
        logCaption(QStringLiteral("mnuToolsLock"));
        SetStartPassword(this);
    });
    addSeparator(service, QStringLiteral("mnuTools0"));
    // Compacting uses the same `databaseFileCommand` route as the File menu entries.
    addEntry(service, QStringLiteral("mnuToolsAcc"), QStringLiteral("&Сжать базу данных"),
             fileCommand(QStringLiteral("mnuToolsAcc"), &CompactDatabase));
    addEntry(service, QStringLiteral("mnuToolsArh"), QStringLiteral("&Архивировать базу данных"), [this] {
        logCaption(QStringLiteral("mnuToolsArh"));
        // Archiving is called with the argument 0 after the caption is logged.
        АрхивироватьБазу(0);
    });
    addEntry(service, QStringLiteral("mnuToolsMail"), QStringLiteral("&Вложить в письмо базу данных"), [this] {
        logCaption(QStringLiteral("mnuToolsMail"));
        СоздатьПисьмо();
    });
    // The mail entry is hidden once it is built.
    setVisible(QStringLiteral("mnuToolsMail"), false);
    // This entry runs the same `CreateDatabaseFile` function as File → Create, under its own name
    // `mnuNevDB`.
    addEntry(service, QStringLiteral("mnuNevDB"), QStringLiteral("Переход на новую &базу данных"),
             fileCommand(QStringLiteral("mnuNevDB"), &CreateDatabaseFile));
    addEntry(service, QStringLiteral("mnuObnova"), QStringLiteral("Обновить программу"), [this] {
        logCaption(QStringLiteral("mnuObnova"));
        if (!frame::RunService(frame::Service::ProgramUpdate))
            notOpened(QStringLiteral("mnuObnova"));
    });
    addSeparator(service, QStringLiteral("mnuTools1"));
    addEntry(service, QStringLiteral("mnuToolsOptions"), QStringLiteral("&Параметры..."), [this] { showSettings(); });
    addSeparator(service, QStringLiteral("mnuTools2"));
    // The remote access submenu's first two entries call `remoteTool` and `remoteWebPage`. After a
    // separator, the last one opens `remoteInstruction`.
    QMenu *remote = addMenu(service, QStringLiteral("mnuTeamViewer"), QStringLiteral("Удаленный доступ"));
    addEntry(remote, QStringLiteral("mnuAnyDesk"), QStringLiteral("AnyDesk"), [this] { remoteTool(); });
    addEntry(remote, QStringLiteral("mnuAA"), QStringLiteral("AmmyyAdmin"), [this] { remoteWebPage(); });
    addSeparator(remote, QStringLiteral("mnuTeamViewerBar"));
    addEntry(remote, QStringLiteral("mnuSpravUD"), QStringLiteral("Открыть инструкцию"), [this] { remoteInstruction(); });

    // Окно: the arrangement, then the open child windows.
    QMenu *window = addMenu(bar, QStringLiteral("mnuWindow"), QStringLiteral("&Окно"));
    addEntry(window, QStringLiteral("mnuWindowCascade"), QStringLiteral("&Каскад"), [this] { cascade(); });
    addEntry(window, QStringLiteral("mnuWindowTileHorizontal"), QStringLiteral("Расположить &горизонтально"),
             [this] { tile(Qt::Horizontal); });
    addEntry(window, QStringLiteral("mnuWindowTileVertical"), QStringLiteral("Расположить &вертикально"),
             [this] { tile(Qt::Vertical); });
    // The child-window list is refilled each time the Окно menu is about to open, so it matches
    // the windows open at that moment.
    connect(window, &QMenu::aboutToShow, this, &frmMain::fillWindowMenu);

    // Справка
    QMenu *help = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("&Справка"));
    // Ctrl+F1 opens the assistant, while plain F1 opens the user manual.
    addEntry(help, QStringLiteral("mnuBrowser"), QStringLiteral("Ваш &Помощник"), [this] {
        logCaption(QStringLiteral("mnuBrowser"));
        core::ShowAssistant(true);
    }, QKeySequence(Qt::CTRL | Qt::Key_F1));
    addEntry(help, QStringLiteral("mnuHelpManual"), QStringLiteral("&Руководство пользователя"),
             [] { core::OpenUserManual(); }, QKeySequence(Qt::Key_F1));
    addEntry(help, QStringLiteral("mnuTPemail"), QStringLiteral("Письмо в техническую поддержку"), [this] {
        logCaption(QStringLiteral("mnuTPemail"));
        if (!frame::RunService(frame::Service::SupportLetter))
            notOpened(QStringLiteral("mnuTPemail"));
    });
    addSeparator(help, QStringLiteral("mnuHelpBar0"));
    // The about dialog lives on the stack and is run modally, so it is destroyed when this command
    // returns.
    addEntry(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&О программе"), [this] {
        logCaption(QStringLiteral("mnuHelpAbout"));
        frmAbout about(this);
        ui::execModal(&about);
    });
}

// Builds a fixed, non-movable toolbar from the `layout` table. Each button stores the name of a
// menu entry in `buttonCommands_` and reports clicks by key to `tbToolBar_ButtonClick`.
void frmMain::buildToolbar()
{
    tbToolBar = addToolBar(QStringLiteral("tbToolBar"));
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setIconSize(QSize(24, 24));
    // Hiding the toolbar's own view action, and turning off the window's context menu, leaves Вид
    // → Панель инструментов as the way to show or hide the toolbar.
    tbToolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    // One row of the toolbar table. It holds the button key, the tooltip text, the menu entry name
    // it stands for, an icon theme name, and a style icon for when the theme has none.
    struct Button {
        const char *key;
        const char16_t *tooltip;
        const char *command;
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    // An empty key is a separator.
    const Button layout[] = {
        {"keyUchr", u"Организация", "mnuUchr", "go-home", QStyle::SP_DirHomeIcon},
        {"", nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"keyNew", u"Создать базу данных", "mnuFileCr", "document-new", QStyle::SP_FileIcon},
        {"Open", u"Открыть базу данных", "mnuFileOpen", "document-open", QStyle::SP_DialogOpenButton},
        {"Save", u"Сохранить базу данных как", "mnuFileSaveAs", "document-save-as", QStyle::SP_DialogSaveButton},
        {"", nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"Print", u"Печать справочника", "mnuFilePrint", "document-print", QStyle::SP_FileDialogDetailedView},
        {"", nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"SpravChild", u"Дети", "mnuChild1", "system-users", QStyle::SP_DirIcon},
        {"SpravMeds", u"Медикаменты/Дезинфицирующие средства", "mnuMeds", "applications-science",
         QStyle::SP_DriveHDIcon},
        {"SpravStorage", u"Остатки на складе", "mnuOstatok", "package-x-generic", QStyle::SP_DriveFDIcon},
        {"", nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"keyJRazv", u"Журнал развития детей", "mnuRazvitie", "x-office-spreadsheet", QStyle::SP_FileDialogListView},
        {"keyByl", u"Журнал учета посещаемости детей", "mnuPlan", "x-office-calendar", QStyle::SP_FileDialogInfoView},
        {"keyIll", u"Журнал учета заболеваемости детей", "mnuDayMenu", "dialog-warning", QStyle::SP_MessageBoxWarning},
        {"", nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"keyORazv", u"Отчет о развитии детей", "mnuRazvr", "x-office-document", QStyle::SP_FileDialogContentsView},
        {"", nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"keyObnov", u"Обновить программу", "mnuObnova", "system-software-update", QStyle::SP_BrowserReload},
        {"keyStart", u"Ваш Помощник", "mnuBrowser", "help-browser", QStyle::SP_DialogHelpButton},
        {"keyHelp", u"Руководство пользователя", "mnuHelpManual", "help-contents", QStyle::SP_MessageBoxQuestion},
        {"keyMailTP", u"Письмо в техническую поддержку", "mnuTPemail", "mail-send", QStyle::SP_ArrowRight},
    };
    // The table has 22 rows: 16 buttons and 6 separators.
    for (const Button &b : layout) {
        const QString key = QLatin1String(b.key);
        // Separator keys are pushed too, so positions in `buttonOrder_` line up one-to-one with
        // the toolbar's actions, separators included.
        buttonOrder_ << key;
        // A separator row's other fields are null or placeholders, so the row is skipped before
        // any of them are read.
        if (key.isEmpty()) {
            tbToolBar->addSeparator();
            continue;
        }
        // `CommandIcon` gets both the theme name and the fallback style icon. The tooltip text
        // also serves as the action's text.
        QAction *a = tbToolBar->addAction(CommandIcon(QLatin1String(b.theme), b.fallback), QString::fromUtf16(b.tooltip));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf16(b.tooltip));
        buttons_.insert(key, a);
        buttonCommands_.insert(key, QLatin1String(b.command));
        // Only the key is captured. The click handler gets the button's key, and `buttonCommands_`
        // maps that key to its menu entry name.
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
}

// Sets up three named status bar panels and registers them in `panels_`. A one-second timer keeps
// the date and time panels current.
void frmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(true);
    auto *status = new QLabel(sbStatusBar);
    status->setObjectName(QStringLiteral("Status"));
    status->setMinimumWidth(200);
    // The stretch factor of 1 lets the status panel take all width left over by the permanent date
    // and time panels on the right.
    sbStatusBar->addWidget(status, 1);
    auto *date = new QLabel(sbStatusBar);
    date->setObjectName(QStringLiteral("Date"));
    auto *time = new QLabel(sbStatusBar);
    time->setObjectName(QStringLiteral("Time"));
    // Date and time are added as permanent widgets, so temporary status bar messages do not cover
    // them.
    for (QLabel *l : {date, time}) {
        l->setAlignment(Qt::AlignCenter);
        l->setContentsMargins(8, 0, 8, 0);
        sbStatusBar->addPermanentWidget(l);
    }
    panels_.insert(QStringLiteral("Status"), status);
    panels_.insert(QStringLiteral("Date"), date);
    panels_.insert(QStringLiteral("Time"), time);

    // The date and time panels show the clock as the status bar's own
    // panels do; they do no other work.
    const auto showClock = [date, time] {
        // Date and time come from one `ui::now()` reading, so the two panels cannot disagree
        // across midnight.
        const QDateTime now = ui::now();
        date->setText(ui::formatDate(now.date()));
        // The "H:mm" format has no leading zero on the hour. For example, five past nine shows as
        // 9:05.
        time->setText(now.time().toString(QStringLiteral("H:mm")));
    };
    // The panels are filled once right away, so they are not blank for the first second.
    showClock();
    // The timer is parented to the window and is deleted with it. The labels it writes to belong
    // to the status bar.
    auto *clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, showClock);
    clock->start();
}

// Creates the shared popup menu with `frame::kSharedPopupEntries` placeholder entries, plus a
// second popup with a single entry.
void frmMain::buildPopups()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (int i = 0; i < frame::kSharedPopupEntries; ++i) {
        QAction *a = PopupMenu1->addAction(QStringLiteral("mnu"));
        // Entries are named `mnu_0`, `mnu_1` and onward by index.
        a->setObjectName(QStringLiteral("mnu_%1").arg(i));
        // Only the first entry starts visible. The rest start hidden.
        a->setVisible(i == 0);
        // Each entry passes its own index to `mnu_Click`, so one handler serves the whole popup.
        connect(a, &QAction::triggered, this, [this, i] { mnu_Click(i); });
    }
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // The second popup's single entry is named `mnu1_0`. No triggered handler is connected here.
    PopupMenu2->addAction(QStringLiteral("mnu1"))->setObjectName(QStringLiteral("mnu1_0"));
}

} // namespace mainwindow
