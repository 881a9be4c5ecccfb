#include "core/startup.h"

#include "core/dbaccess.h"
#include "core/filemessages.h"
#include "core/globals.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QFileInfo>

namespace core {
namespace {

const QString kUser = QStringLiteral("User");

// Runs the opener on the file, then opens it as Db. Every failure has
// shown its message when this returns false.
bool openDatabase(const StartHooks &hooks, const QString &path)
{
    // The opener works on a connection of its own: nothing may hold the file.
    CloseDatabase();
    if (!hooks.openCheckUpgradeDatabase || !hooks.openCheckUpgradeDatabase(path, false))
        return false;
    QString message;
    if (OpenSharedDatabase(path, &message))
        return true;
    ui::messageBox(message, ui::Buttons::Ok, ui::Icon::Critical);
    return false;
}

enum class Offer { CreateNew, ChooseOther, Quit };

Offer offerAlternatives(const QString &path)
{
    const ui::Button answer = ui::messageBox(
        QStringLiteral("Работа с базой данных ") + path + QStringLiteral(" невозможна.\n\n")
            + QStringLiteral("\"Да\" – создать новую базу данных, \"Нет\" – выбрать другой файл базы данных, "
                             "\"Отмена\" – завершить работу программы."),
        ui::Buttons::YesNoCancel, ui::Icon::Question);
    if (answer == ui::Button::Yes)
        return Offer::CreateNew;
    if (answer == ui::Button::No)
        return Offer::ChooseOther;
    return Offer::Quit;
}

// A new database at a path the user confirms; true when it was made.
bool createNew(const StartHooks &hooks, QString *createdPath)
{
    QString suggested = DatabasePath;
    if (QFileInfo::exists(suggested))
        suggested = DefaultDatabasePath();
    QString path;
    if (hooks.chooseNewDatabaseFile)
        path = hooks.chooseNewDatabaseFile(suggested);
    else if (!QFileInfo::exists(suggested))
        path = suggested;
    if (path.isEmpty())
        return false;
    CloseDatabase();
    bool created = false;
    if (hooks.createNewDatabase)
        created = hooks.createNewDatabase(path);
    else if (hooks.openCheckUpgradeDatabase)
        created = hooks.openCheckUpgradeDatabase(path, true);
    if (!created) {
        CloseDatabase();
        return false;
    }
    *createdPath = path;
    return true;
}

} // namespace

QString DefaultDatabasePath()
{
    return ui::dataPath(QStringLiteral("kelmo") + QStringLiteral(".mdb"));
}

bool OpenSharedDatabase(const QString &path, QString *message)
{
    CloseDatabase();
    jet::Error e;
    // The file is checked behind the work; the main window watches for the answer.
    Db = jet::Database::open(path, &e, jet::CheckMode::Background);
    if (!Db || !Db->isOpen()) {
        Db.reset();
        // A condition of the file or its disk (another copy of the program
        // that got the file first among them) is nothing unexpected.
        if (message)
            *message = FileCauseOf(e) ? DatabaseFileProblem(e, ui::FileRole::WorkingDatabase, path)
                                      : QStringLiteral("Произошла непредвиденная ошибка. ") + QString::number(e.number)
                                            + QLatin1Char(' ') + e.description;
    }
    DatabaseOpenFlag = Db != nullptr;
    return DatabaseOpenFlag;
}

bool StartProgram(const StartHooks &hooks, const QStringList &arguments)
{
    // The settings store and the data folder are filed under the program's names.
    ui::setApplicationNames();
    // Exclusive use is the rule anyway; the switch is passed on to the opener.
    ExclusiveOpenSwitch = arguments.join(QLatin1Char(' ')).contains(QStringLiteral("/m"));
    ProgramTitle = QStringLiteral("Зелбрин DIVO");
    ui::setProgramTitle(ProgramTitle);
    RequestProductName = ProgramTitle;
    TypeAheadOn = true;
    AssistantPagePath = ui::shippedPath(QStringLiteral("Помощник/index.htm"));
    DatabasePath = ui::getSetting(kUser, QStringLiteral("DB"), DefaultDatabasePath());
    DatabaseOpenFlag = false;

    if (hooks.showSplashModal)
        hooks.showSplashModal();

    if (!ui::getSetting(kUser, QStringLiteral("Passw")).isEmpty()) {
        if (!hooks.checkPassword || !hooks.checkPassword())
            return false;
    }

    MainCaption = ProgramTitle;
    if (hooks.showSplashModeless)
        hooks.showSplashModeless();

    // A file that is missing or unusable is not the end: the user may create
    // a new database or choose another file, which then becomes "DB".
    bool opened = openDatabase(hooks, DatabasePath);
    while (!opened) {
        const Offer offer = offerAlternatives(DatabasePath);
        if (offer == Offer::Quit)
            return false;
        QString path;
        if (offer == Offer::CreateNew) {
            if (!createNew(hooks, &path))
                continue;
            // The new-database routine may have left the new file open as Db.
            opened = Db && Db->isOpen() && QFileInfo(Db->path()) == QFileInfo(path);
            if (!opened)
                opened = openDatabase(hooks, path);
        } else {
            path = hooks.chooseDatabaseFile ? hooks.chooseDatabaseFile(DatabasePath) : QString();
            if (path.isEmpty())
                continue;
            opened = openDatabase(hooks, path);
        }
        if (opened) {
            DatabasePath = path;
            ui::saveSetting(kUser, QStringLiteral("DB"), path);
        } else if (offer == Offer::ChooseOther) {
            DatabasePath = path;
        }
    }
    DatabaseOpenFlag = Db && Db->isOpen();

    if (hooks.showMainWindow)
        hooks.showMainWindow();
    return true;
}

} // namespace core
