/*
 * Carries the main window's file commands on the working database: create, open, save as, copy to
 * and restore from a removable disk, compact, archive, mail a copy, export to XML and add
 * development programmes, plus the offer to restore a damaged file from the newest archive. The
 * commands share the globals core::Db, core::DatabasePath and core::DatabaseOpenFlag, and they
 * reach the window only through the optional hooks of DbFileHost. A new connection is opened and
 * checked before switchTo closes the child windows and puts it in core::Db, so a failure on the
 * way leaves the current database in use. File names come from a replaceable chooser, or else from
 * a Qt file dialog.
 */
#include "mainwindow/dbfile.h"

#include "core/dbaccess.h"
#include "core/filemessages.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/startup.h"
#include "database/newdatabase.h"
#include "database/opencheck.h"
#include "database/programmeimport.h"
#include "mainwindow/frmdrive.h"
#include "mainwindow/frmspros.h"
#include "mainwindow/handover.h"
#include "platform/jet/jet.h"
#include "platform/jet/jetbackup.h"
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetoverwrite.h"
#include "platform/ui/clock.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"
#include "platform/ui/stoppoint.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace mainwindow {
namespace {

// The settings group that holds the number of archives to keep.
const QString kSettings = QStringLiteral("Settings");
// The folder of the data folder where ArchiveDatabase writes and ArchiveFiles looks.
const QString kArchiveFolder = QStringLiteral("Архив");
const QString kItemPrefix = QStringLiteral("***/");
// What the name of a copy of a damaged file says after its time.
const QString kDamagedNote = QStringLiteral(" повреждён");

// A function-local static, empty until setFileChooser fills it; while it is empty ChooseFile shows
// the Qt dialog.
FileChooser &chooser()
{
    static FileChooser c;
    return c;
}

// Uses Qt's own dialog rather than the platform's, shown modally. It returns the first selected
// path, or an empty string when the user cancels or nothing is selected; the callers treat that
// empty string as a cancel.
QString dialogChoice(const FileRequest &r)
{
    QFileDialog dialog(QApplication::activeWindow(), r.caption, r.folder, r.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    switch (r.kind) {
    case FileRequest::Kind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileRequest::Kind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A name typed without an extension gets ".mdb"; withExtension covers names that come from
        // an installed chooser.
        dialog.setDefaultSuffix(QStringLiteral("mdb"));
        // An existing name is refused by the command, never overwritten.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    // The folder request sets no accept mode and keeps the dialog's default.
    case FileRequest::Kind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (ui::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void warn(const QString &text)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
}

void inform(const QString &text)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Information);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The name a chosen file gets: ".mdb" added when it has no extension.
QString withExtension(const QString &path)
{
    // "base" becomes "base.mdb"; "base.dat" is kept as it stands.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".mdb") : path;
}

// Makes db the working database in place of the current one; the child
// windows of the current one close first. False (db closed, the current one
// untouched) when a window stayed open.
bool switchTo(const DbFileHost &host, std::unique_ptr<jet::Database> db, const QString &path)
{
    // The refused connection is closed here and then dropped with db, while core::Db and the path
    // stay as they were.
    if (host.closeChildWindows && !host.closeChildWindows()) {
        db->close();
        return false;
    }
    // The child windows are closed before this swap, so none of them is still open on the
    // connection that is replaced.
    core::Db = std::move(db);   // the previous connection closes here
    core::DatabaseOpenFlag = true;
    core::DatabasePath = path;
    // The path is remembered under User/DB only once the switch has happened.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    if (host.databaseChanged)
        host.databaseChanged();
    return true;
}

// Does nothing when the host has no status hook.
void status(const DbFileHost &host, const QString &text)
{
    if (host.setStatus)
        host.setStatus(text);
}

// The item chooser in its mode 4; the ticked items' texts, or nothing when
// it was cancelled.
std::optional<QStringList> chooseItems(const QStringList &items, bool programmes)
{
    // The chooser reads all of these globals, and DialogResultFlag is cleared first so that a
    // dialog closed any other way counts as a cancel.
    core::UrDialMode = 4;
    core::UrDialProgramFlag = programmes;
    core::UrDialOption = programmes;
    core::UrDialCaptions = items;
    core::UrDialKey.clear();
    core::UrDialLayout = 0;
    core::UrDialChosenItems.clear();
    core::DialogResultFlag = false;
    const bool shown = frame::RunService(frame::Service::PrintColumns);
    // The mode is reset whatever the outcome, so a later PrintColumns run does not inherit mode 4.
    core::UrDialMode = 0;
    if (!shown || !core::DialogResultFlag)
        return std::nullopt;
    QStringList chosen = core::UrDialChosenItems.split(kItemPrefix, Qt::SkipEmptyParts);
    return chosen;
}

// The copy on a removable disk, or "" after "Отмена".
QString chooseDrive()
{
    // ChosenDrive is read only when the dialog set DialogResultFlag; otherwise an empty string
    // means "Отмена".
    frmDrive chooser(frame::MainWindow());
    ui::execModal(&chooser);
    return core::DialogResultFlag ? ChosenDrive : QString();
}

QString fileDate(const QString &path)
{
    // The file's last-modified time as day.month.year hours:minutes, used to name copies and
    // archives in questions and messages.
    return QFileInfo(path).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

// --- File dialogs -------------------------------------------------------------

QString ChooseFile(const FileRequest &request)
{
    // An installed chooser takes every request in place of the dialog.
    return chooser() ? chooser()(request) : dialogChoice(request);
}

// Returns the chooser it replaces, so a caller can put it back afterwards.
FileChooser setFileChooser(FileChooser c)
{
    FileChooser previous = std::move(chooser());
    chooser() = std::move(c);
    return previous;
}

// --- Files --------------------------------------------------------------------

void RemoveLeftoverFiles(const QString &path)
{
    // Scans the data folder, its Архив, Экспорт and Документы folders and the folder of path;
    // removeDuplicates keeps a folder from being scanned twice when path lies in one of them.
    QStringList folders{ui::dataFolder(), ui::dataPath(kArchiveFolder), ui::dataPath(QStringLiteral("Экспорт")),
                        ui::dataPath(QStringLiteral("Документы"))};
    if (!path.isEmpty())
        folders << QFileInfo(path).absolutePath();
    folders.removeDuplicates();
    // The database about to be opened stays, whatever its name.
    for (const QString &folder : std::as_const(folders))
        jet::RemoveStaleWorkFiles(folder, path);
    // And, apart from the start (a network folder may not answer), the
    // folders the user chose where killed commands left their work files.
    jet::ClearRecordedFoldersInBackground(path);
}

void TellUnfinishedWrites()
{
    // Each notice text the jet layer hands over is shown as an exclamation message.
    jet::TakeUnfinishedWriteNotices(
        [](const QString &text) { ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation); });
}

QStringList ArchiveFiles()
{
    const QDir folder(ui::dataPath(kArchiveFolder));
    // Only names of the form "kelmo <stamp>.mdb" or "kelmo <stamp> (n).mdb" match. A copy named
    // with kDamagedNote after its stamp fails the match, so it is never listed, never offered and
    // never counted against the archive limit.
    static const QRegularExpression name(
        QStringLiteral("^kelmo (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(?: \\((\\d+)\\))?\\.mdb$"));
    // By the time in the name, then by the number of a second archive of the
    // same second ("kelmo ... (2).mdb" would sort before its first by name).
    QList<std::tuple<QString, int, QString>> found;
    // The glob only narrows the listing; the pattern above decides.
    const QStringList entries = folder.entryList({QStringLiteral("kelmo *.mdb")}, QDir::Files);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (m.hasMatch())
            found.append({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), folder.filePath(entry)});
    }
    // The tuples compare by stamp, then number, then path; the fixed-width stamp makes text order
    // the same as time order, so the list runs oldest first.
    std::sort(found.begin(), found.end());
    QStringList files;
    for (const auto &f : std::as_const(found))
        files << std::get<2>(f);
    return files;
}

namespace {

// The offer of the newest of archives for the damaged file that restore
// holds. The working name is held from the question to the end: a second
// start on the same file is refused as for any file in use, and only a file
// found damaged under the hold is offered.
bool offerRestore(const QString &path, const QStringList &archives,
                  const std::unique_ptr<jet::DamagedFileRestore> restore)
{
    if (!restore)
        return false;
    // The caller guarantees at least one archive; the last entry is the newest because
    // ArchiveFiles sorts oldest first.
    const QString newest = archives.last();
    const QFileInfo info(path);
    // The damaged file's new name keeps its own base name and extension, followed by " повреждён"
    // and the current time.
    const QString stamp = info.completeBaseName() + QStringLiteral(" повреждён ")
                          + ui::now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString aside = info.dir().filePath(stamp + QLatin1Char('.') + info.suffix());
    for (int n = 2; QFileInfo::exists(aside); ++n)   // an earlier damaged file is kept too
        aside = info.dir().filePath(stamp + QStringLiteral(" (%1).").arg(n) + info.suffix());
    // Any answer but Yes returns false, and the hold ends when restore is destroyed at the return.
    if (ui::messageBox(QStringLiteral("Файл базы данных ") + nativePath(path)
                           + QStringLiteral(" повреждён.\n\nВосстановить его из последнего архива \"")
                           + QFileInfo(newest).fileName() + QStringLiteral("\" от ") + fileDate(newest)
                           + QStringLiteral("? Повреждённый файл будет сохранён под именем \"")
                           + QFileInfo(aside).fileName() + QStringLiteral("\"."),
                       ui::Buttons::YesNo, ui::Icon::Question)
        != ui::Button::Yes)
        return false;

    // keptAt is where the damaged file really went, which may differ from aside.
    jet::DamagedFileRestore::Failure failure;
    QString keptAt;
    if (restore->restoreFrom(newest, aside, &failure, &keptAt)) {
        // Its disk took no new name safely: the data folder keeps it.
        if (keptAt != aside)
            ui::messageBox(QStringLiteral("База данных восстановлена из архива. Повреждённый файл сохранён в папке "
                                          "программы: ")
                               + nativePath(keptAt) + QLatin1Char('.'),
                           ui::Buttons::Ok, ui::Icon::Information);
        return true;
    }
    using Step = jet::DamagedFileRestore::Failure::Step;
    // A failed restore is explained by the step at which it stopped.
    switch (failure.step) {
    case Step::Copy:
    case Step::Replace:
        warn(QStringLiteral("Не удалось восстановить базу данных из архива. ") + failure.why);
        break;
    case Step::Check:
        // At the check step, a damage error means the archive itself is damaged; any other cause
        // is reported as a problem with the working file.
        warn(core::FileCauseOf(failure.error) == ui::FileCause::Damaged
                 ? QStringLiteral("Архив \"") + QFileInfo(newest).fileName()
                       + QStringLiteral("\" тоже повреждён и не может быть восстановлен.")
                 : QStringLiteral("Не удалось восстановить базу данных из архива. ")
                       + core::DatabaseFileProblem(failure.error, ui::FileRole::WorkingDatabase, path));
        break;
    case Step::KeepAside:
        warn(QStringLiteral("Не удалось сохранить повреждённый файл под именем \"") + QFileInfo(aside).fileName()
             + QStringLiteral("\". ") + failure.why + QStringLiteral(" База данных не восстановлена."));
        break;
    }
    return false;
}

// The file held for the offer; refusal set when another copy of the
// program has it.
std::unique_ptr<jet::DamagedFileRestore> holdForOffer(const QString &path, RestoreRefusal *refusal)
{
    // Only ErrOpenedElsewhere sets the refusal. Any other failure returns nullptr with the refusal
    // untouched, and offerRestore then returns false without asking.
    jet::Error e;
    std::unique_ptr<jet::DamagedFileRestore> restore = jet::DamagedFileRestore::begin(path, &e);
    if (!restore && refusal && e.number == jet::ErrOpenedElsewhere)
        *refusal = RestoreRefusal::TakenByAnotherCopy;
    return restore;
}

} // namespace

// Without archives, or when path is not an existing regular file, this returns false before any
// hold is taken or any question is asked.
bool OfferArchiveRestore(const QString &path, RestoreRefusal *refusal)
{
    const QStringList archives = ArchiveFiles();
    if (archives.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return offerRestore(path, archives, holdForOffer(path, refusal));
}

// Returns true only when a restore from the archive succeeded.
bool RestoreIfDamaged(const QString &path, bool inBackground, RestoreRefusal *refusal)
{
    const QStringList archives = ArchiveFiles();
    if (archives.isEmpty())
        return false;
    jet::Error e;
    // Opened with the check behind it, so that a file found damaged goes
    // from the probe to the restore without being let go.
    std::unique_ptr<jet::Database> probe = jet::Database::open(path, &e, jet::CheckMode::Background);
    if (!probe) {
        if (refusal && e.number == jet::ErrOpenedElsewhere)
            *refusal = RestoreRefusal::TakenByAnotherCopy;
        // A failed open leads to the offer only when the error says the file is damaged; every
        // other error returns false.
        return e.number == jet::ErrDatabaseDamaged && offerRestore(path, archives, holdForOffer(path, refusal));
    }
    // In the background case the probe is closed at once without waiting. Otherwise
    // waitForPageCheck blocks until the check ends, and any verdict but Damaged returns false.
    if (inBackground || probe->waitForPageCheck() != jet::PageCheck::Damaged) {
        // Sound now: another copy of the program may have restored it.
        if (refusal && !inBackground && probe->pageCheck() == jet::PageCheck::Sound)
            *refusal = RestoreRefusal::SoundNow;
        probe->close();
        return false;
    }
    // takeOver hands the probe's hold on the file to the restore, so the file is never released
    // between the check and the offer.
    return offerRestore(path, archives, jet::DamagedFileRestore::takeOver(*probe));
}

// Every refusal except TakenByAnotherCopy gives the standard message about a damaged file.
QString DamagedFileNotRestoredText(const QString &path, RestoreRefusal refusal)
{
    if (refusal != RestoreRefusal::TakenByAnotherCopy)
        return database::damagedMessage(path);
    return QStringLiteral("Файл базы данных ") + path
           + QStringLiteral(" был повреждён, но, пока эта копия программы готовилась восстановить его из архива, файл "
                            "открыла другая копия этой программы (возможно, она уже восстановила его). С одним файлом "
                            "работает только одна копия программы: продолжайте работу в той копии.");
}

// Returns true only when the file was restored, checked and upgraded, and then opened as the
// shared database.
bool ReopenAfterDamage(const QString &path, std::unique_ptr<jet::DamagedFileRestore> held)
{
    const QStringList archives = ArchiveFiles();
    if (archives.isEmpty() || !offerRestore(path, archives, std::move(held))) {
        // When there are no archives, held still owns the file and this releases it; after
        // offerRestore it is already empty and this does nothing.
        held.reset();   // let go before the message, which may stay a while
        ui::messageBox(database::damagedMessage(path), ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    // The restored file is checked and upgraded on a connection of its own before the shared open.
    if (!database::OpenCheckUpgradeDatabase(path, false))
        return false;
    QString error;
    if (core::OpenSharedDatabase(path, &error))
        return true;
    warn(error);
    return false;
}

// --- Commands -----------------------------------------------------------------

bool CreateDatabaseFile(const DbFileHost &host)
{
    // The save dialog starts in the data folder, with the database filter.
    QString path = ChooseFile({FileRequest::Kind::Save, QStringLiteral("Создать базу данных"), ui::dataFolder(),
                               QString::fromUtf16(kDatabaseFilter)});
    if (path.isEmpty())
        return false;
    path = withExtension(path);
    // An existing file is refused rather than overwritten, which is why the dialog does not ask to
    // confirm.
    if (QFileInfo::exists(path)) {
        warn(QStringLiteral("Файл ") + nativePath(path)
             + QStringLiteral(" уже существует. Для новой базы данных выберите другое имя файла."));
        return false;
    }
    const std::optional<QStringList> items =
        chooseItems({QString::fromUtf16(database::ProgrammeFileNamePart), QString::fromUtf16(kSampleDataItem)}, false);
    if (!items)
        return false;
    // The database gets reference data only unless the sample-data item was ticked; cancelling the
    // chooser stops the command before anything is closed.
    const bool referenceOnly = !items->contains(QString::fromUtf16(kSampleDataItem));
    if (host.closeChildWindows && !host.closeChildWindows())
        return false;
    // The routine builds the file under a temporary name and keeps the
    // current database open until the new one is complete.
    if (!database::CreateNewDatabase(path, referenceOnly, &AskFirstRunQuestions))
        return false;
    core::DatabasePath = path;
    // The flag follows whatever connection core::Db holds once the creation routine returns.
    core::DatabaseOpenFlag = core::Db && core::Db->isOpen();
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    if (host.databaseChanged)
        host.databaseChanged();
    status(host, QStringLiteral("Создана база данных ") + nativePath(path));
    return true;
}

bool OpenDatabaseFile(const DbFileHost &host)
{
    // The dialog opens in the current database's folder, or in the data folder when no path is
    // known yet.
    const QString start = core::DatabasePath.isEmpty() ? ui::dataFolder() : QFileInfo(core::DatabasePath).absolutePath();
    const QString path = ChooseFile({FileRequest::Kind::Open, QStringLiteral("Открыть базу данных"), start,
                                     QString::fromUtf16(kDatabaseFilter)});
    if (path.isEmpty())
        return false;
    // The two paths are compared with jet::IsSameFile rather than as plain text.
    if (core::DatabaseOpenFlag && jet::IsSameFile(path, core::DatabasePath)) {
        inform(QStringLiteral("База данных ") + nativePath(path) + QStringLiteral(" уже открыта."));
        return false;
    }
    // The result is not used: the check below refuses a file that is still damaged.
    RestoreIfDamaged(path);
    // The start's check and upgrade, on a connection of its own.
    if (!database::OpenCheckUpgradeDatabase(path, false))
        return false;
    jet::Error e;
    // This is the working connection, opened only after the check passed; if the switch below is
    // refused, it is closed again.
    std::unique_ptr<jet::Database> db = jet::Database::open(path, &e);
    if (!db || !db->isOpen()) {
        warn(QStringLiteral("Не удалось открыть базу данных ") + nativePath(path) + QStringLiteral(". ")
             + core::DatabaseFileProblem(e, ui::FileRole::WorkingDatabase, path)
             + QStringLiteral(" Работа продолжается с прежней базой данных."));
        return false;
    }
    if (!switchTo(host, std::move(db), path))
        return false;
    status(host, QStringLiteral("Открыта база данных ") + nativePath(path));
    return true;
}

bool SaveDatabaseAs(const DbFileHost &host)
{
    if (!core::Db || !core::Db->isOpen())
        return false;
    QString path = ChooseFile({FileRequest::Kind::Save, QStringLiteral("Сохранить базу данных как"),
                               QFileInfo(core::DatabasePath).absolutePath(), QString::fromUtf16(kDatabaseFilter)});
    if (path.isEmpty())
        return false;
    path = withExtension(path);
    if (QFileInfo::exists(path)) {
        warn(QStringLiteral("Файл ") + nativePath(path)
             + QStringLiteral(" уже существует. Выберите другое имя файла: существующий файл не заменяется."));
        return false;
    }
    status(host, QStringLiteral("Идет сохранение базы данных..."));
    jet::Error e;
    // The copy is made from the open connection, so it holds what the program currently sees.
    if (!jet::BackupDatabase(*core::Db, path, &e)) {
        warn(QStringLiteral("Не удалось сохранить базу данных в файл ") + nativePath(path) + QStringLiteral(". ")
             + core::DatabaseFileProblem(e, ui::FileRole::Target, path));
        status(host, QStringLiteral("База данных не сохранена."));
        return false;
    }
    // The copy is opened before any switch; if it cannot be opened, work continues on the old
    // file.
    std::unique_ptr<jet::Database> copy = jet::Database::open(path, &e);
    if (!copy || !copy->isOpen()) {
        warn(QStringLiteral("База данных сохранена в файл ") + nativePath(path)
             + QStringLiteral(", но открыть его не удалось. ") + core::DatabaseFileProblem(e, ui::FileRole::Target, path)
             + QStringLiteral(" Работа продолжается с прежней базой данных."));
        return false;
    }
    // The old path is captured here because switchTo overwrites core::DatabasePath.
    const QString previous = core::DatabasePath;
    if (!switchTo(host, std::move(copy), path)) {
        status(host, QStringLiteral("База данных сохранена в файл ") + nativePath(path)
                         + QStringLiteral("; работа продолжается с ") + nativePath(previous));
        return false;
    }
    // From now on every change goes into the copy; the user is told where.
    if (host.setTitleNote)
        host.setTitleNote(QStringLiteral("копия базы данных ") + QFileInfo(previous).fileName());
    status(host, QStringLiteral("База данных сохранена в файл ") + nativePath(path)
                     + QStringLiteral(". Работа продолжается в этой копии; файл ") + nativePath(previous)
                     + QStringLiteral(" больше не изменяется."));
    return true;
}

bool CopyDatabaseToDrive(const DbFileHost &host)
{
    if (!core::Db || !core::Db->isOpen())
        return false;
    const QString folder = chooseDrive();
    if (folder.isEmpty())
        return false;
    // The copy on the disk always has the same name, kDriveCopyName, so each new copy takes the
    // place of the previous one.
    const QString target = QDir(folder).filePath(QString::fromUtf16(kDriveCopyName));
    status(host, QStringLiteral("Идет копирование базы данных..."));
    // Warns, writes the failure into the status bar and returns false, so each failing step can
    // simply return its result.
    const auto fail = [&](const QString &why) {
        warn(QStringLiteral("Не удалось скопировать базу данных в папку ") + nativePath(folder) + QStringLiteral(". ")
             + why + QStringLiteral(" Прежняя копия на диске, если она была, не изменена."));
        status(host, QStringLiteral("База данных не скопирована."));
        return false;
    };
    // Refused when the target is the working database itself, whether it is open now or the same
    // file under another path.
    if (jet::IsOpenDatabaseFile(target) || jet::IsSameFile(target, core::DatabasePath))
        return fail(QStringLiteral("В этой папке находится сама рабочая база данных."));
    // The copy replaces an earlier one only once it is known to be whole.
    jet::Error e;
    bool checkFailed = false;
    // checkFailed tells whether the copy was written but then failed its check, as opposed to a
    // failure to write it.
    if (!jet::BackupDatabaseChecked(*core::Db, target, &e, &checkFailed))
        return fail((checkFailed ? QStringLiteral("Копия не прошла проверку. ") : QString())
                    + core::DatabaseFileProblem(e, ui::FileRole::Target, target));
    status(host, QStringLiteral("База данных скопирована в папку ") + nativePath(folder));
    inform(QStringLiteral("База данных скопирована в папку ") + nativePath(folder) + QStringLiteral(" (файл ")
           + QString::fromUtf16(kDriveCopyName) + QStringLiteral(")."));
    return true;
}

bool RestoreDatabaseFromDrive(const DbFileHost &host)
{
    // A known path is needed because the work file is made beside the working database.
    if (!core::Db || !core::Db->isOpen() || core::DatabasePath.isEmpty())
        return false;
    const QString folder = chooseDrive();
    if (folder.isEmpty())
        return false;
    const QString source = QDir(folder).filePath(QString::fromUtf16(kDriveCopyName));
    if (!QFileInfo(source).isFile()) {
        warn(QStringLiteral("В папке ") + nativePath(folder) + QStringLiteral(" нет копии базы данных (файла ")
             + QString::fromUtf16(kDriveCopyName) + QStringLiteral(")."));
        return false;
    }
    // Refused when the chosen copy is itself the working database, open or under another path.
    if (jet::IsOpenDatabaseFile(source) || jet::IsSameFile(source, core::DatabasePath)) {
        warn(QStringLiteral("Файл ") + nativePath(source) + QStringLiteral(" и есть рабочая база данных."));
        return false;
    }
    const QString path = core::DatabasePath;

    // The copy is taken off the disk into a work file beside the database,
    // then checked and brought to the current structure there.
    QString why;
    const std::unique_ptr<jet::WorkFile> work = jet::CopyBeside(source, path, jet::WorkPurpose::Restore, &why);
    if (!work) {
        warn(QStringLiteral("Не удалось восстановить базу данных из копии ") + nativePath(source) + QStringLiteral(". ")
             + why);
        return false;
    }
    ui::StopPoint("restore-copied");
    jet::Error e;
    // The copy must pass the check as a closed file before anything else is done with it; a damage
    // verdict asks the user for another copy.
    if (!jet::CheckClosedFile(work->path(), &e)) {
        warn(core::FileCauseOf(e) == ui::FileCause::Damaged
                 ? QStringLiteral("Копия базы данных ") + nativePath(source)
                       + QStringLiteral(" повреждена и не может быть восстановлена. Возьмите другую копию.")
                 : QStringLiteral("Не удалось восстановить базу данных из копии ") + nativePath(source)
                       + QStringLiteral(". ") + core::DatabaseFileProblem(e, ui::FileRole::WorkingDatabase, path));
        return false;
    }
    // The copy is brought to the current structure before the question, so the user is only asked
    // about a copy that can actually be used.
    if (!database::OpenCheckUpgradeDatabase(work->path(), false))
        return false;
    ui::StopPoint("restore-upgraded");
    // The default button is No.
    if (ui::messageBox(QStringLiteral("Восстановить базу данных из копии ") + nativePath(source) + QStringLiteral(" от ")
                           + fileDate(source)
                           + QStringLiteral("?\n\nТекущая база данных будет сохранена в архив и заменена этой копией."),
                       ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
        != ui::Button::Yes)
        return false;
    // The current database goes into an archive before it is replaced; an empty result means
    // ArchiveDatabase has already warned, and nothing has changed.
    const QString archive = ArchiveDatabase(host);
    if (archive.isEmpty())
        return false;
    ui::StopPoint("restore-archived");
    // The child windows close only after the archive exists, and only if they can, before the
    // content is replaced.
    if (host.closeChildWindows && !host.closeChildWindows())
        return false;

    // The checked copy goes into the open connection: the working file is
    // never released (no other program can take it meanwhile) and never
    // renamed, and its old content stays whole until the copy is complete.
    if (!core::Db->replaceContent(work->path())) {
        warn(QStringLiteral("Не удалось восстановить базу данных. ")
             + core::DatabaseFileProblem(core::Db->lastError(), ui::FileRole::WorkingDatabase, path)
             + QStringLiteral(" Прежняя база данных не изменена."));
        status(host, QStringLiteral("База данных не восстановлена."));
        return false;
    }
    if (host.databaseChanged)
        host.databaseChanged();
    status(host, QStringLiteral("База данных восстановлена из копии от ") + fileDate(source));
    inform(QStringLiteral("База данных восстановлена из копии ") + nativePath(source) + QStringLiteral(" от ")
           + fileDate(source) + QStringLiteral(". Прежняя база данных сохранена в архиве: ") + nativePath(archive));
    return true;
}

bool CompactDatabase(const DbFileHost &host)
{
    if (!core::Db || !core::Db->isOpen())
        return false;
    if (host.closeChildWindows && !host.closeChildWindows())
        return false;
    status(host, QStringLiteral("Идет сжатие базы данных..."));
    // The size before compaction is read here only for the status message.
    const qint64 before = QFileInfo(core::DatabasePath).size();
    // SQLite rebuilds the file in one transaction of its own: it is whole
    // before and after, whatever happens in between.
    if (!core::Db->compact()) {
        warn(QStringLiteral("Не удалось сжать базу данных. ")
             + core::DatabaseFileProblem(core::Db->lastError(), ui::FileRole::WorkingDatabase, core::DatabasePath)
             + QStringLiteral(" База данных не изменена."));
        status(host, QStringLiteral("База данных не сжата."));
        return false;
    }
    const qint64 after = QFileInfo(core::DatabasePath).size();
    // Sizes are rounded up to whole kilobytes: 1 byte shows as 1 КБ, 1024 as 1 and 1025 as 2.
    const auto kb = [](qint64 bytes) { return QString::number((bytes + 1023) / 1024) + QStringLiteral(" КБ"); };
    status(host, QStringLiteral("База данных сжата: размер до сжатия ") + kb(before) + QStringLiteral(", после сжатия ")
                     + kb(after) + QLatin1Char('.'));
    return true;
}

namespace {

// A new name "kelmo <yyyy-MM-dd HH-mm-ss><note>.<extension>" in a folder of
// the data folder, made when missing; " (2)", " (3)" ... when the second is
// taken.
QString newStampedCopyPath(const QString &folderName, const QString &extension = QStringLiteral("mdb"),
                           const QString &note = QString())
{
    const QString folder = ui::dataPath(folderName);
    // Creates the folder and any missing parents.
    QDir().mkpath(folder);
    const QString stem =
        QStringLiteral("kelmo ") + ui::now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + note;
    QString path = QDir(folder).filePath(stem + QLatin1Char('.') + extension);
    // If "kelmo T.mdb" already exists, the loop tries "kelmo T (2).mdb", then " (3)", until a free
    // name is found.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(stem + QStringLiteral(" (%1).").arg(n) + extension);
    return path;
}

// A stored value as the export writes it: numbers in C form, dates in ISO
// form (the time only when there is one), texts without the control
// characters XML cannot carry.
QString xmlText(const jet::Value &v)
{
    switch (v.kind()) {
    case jet::Value::Kind::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case jet::Value::Kind::Int:
        return QString::number(v.toInt());
    case jet::Value::Kind::Double:
        // The shortest form that reads back as the same double, with a dot as the separator.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case jet::Value::Kind::Date: {
        const QDateTime dt = v.toDateTime();
        // A value at midnight is written as a date only, anything else as a full ISO date and
        // time.
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dt.toString(Qt::ISODate);
    }
    case jet::Value::Kind::Text:
    // Text, and Null, go through toString below; the export itself skips Null fields before they
    // get here.
    case jet::Value::Kind::Null:
        break;
    }
    QString text = v.toString();
    // Removes the C0 control characters except tab, line feed and carriage return, since XML 1.0
    // cannot carry them.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return text;
}

} // namespace

QString ArchiveDatabase(const DbFileHost &host)
{
    if (!core::Db || !core::Db->isOpen())
        return {};
    // A file known to be damaged is archived under a name that says so:
    // such an archive is never taken for the newest sound copy (its name is
    // not an archive's), so the start never offers it.
    status(host, QStringLiteral("Идет архивирование базы данных..."));
    // Blocks until the page check of the open file has finished.
    const bool damaged = core::Db->waitForPageCheck() == jet::PageCheck::Damaged;
    const QString path =
        newStampedCopyPath(kArchiveFolder, QStringLiteral("mdb"), damaged ? kDamagedNote : QString());
    jet::Error e;
    if (!jet::BackupDatabase(*core::Db, path, &e)) {
        warn(QStringLiteral("Не удалось сохранить базу данных в архив. ")
             + core::DatabaseFileProblem(e, ui::FileRole::Target, path));
        status(host, QStringLiteral("База данных не сохранена в архив."));
        return {};
    }
    // The oldest go only now that the new one is complete.
    bool ok = false;
    // Kept under kArchiveCountKey in Settings; a value that is not a number, or is 0 or less,
    // falls back to kDefaultArchiveCount.
    const int keep = ui::getSetting(kSettings, QString::fromUtf16(kArchiveCountKey)).toInt(&ok);
    const int limit = ok && keep > 0 ? keep : kDefaultArchiveCount;
    QStringList archives = ArchiveFiles();
    // ArchiveFiles lists oldest first, so takeFirst drops the oldest; for example, a limit of 3
    // with 5 archives removes the two oldest. The new archive is never removed here.
    while (archives.size() > limit) {
        const QString oldest = archives.takeFirst();
        if (!jet::IsSameFile(oldest, path))
            QFile::remove(oldest);
    }
    status(host, QStringLiteral("База данных сохранена в архив: ") + nativePath(path));
    return path;
}

bool MailDatabaseCopy(const DbFileHost &host)
{
    if (!core::Db || !core::Db->isOpen())
        return false;
    // The letter carries a consistent copy in "Экспорт", never the open file.
    const QString path = newStampedCopyPath(QStringLiteral("Экспорт"));
    status(host, QStringLiteral("Идет подготовка копии базы данных..."));
    jet::Error e;
    if (!jet::BackupDatabase(*core::Db, path, &e)) {
        warn(QStringLiteral("Не удалось сделать копию базы данных для письма. ")
             + core::DatabaseFileProblem(e, ui::FileRole::Target, path));
        status(host, QStringLiteral("Письмо с базой данных не создано."));
        return false;
    }
    // xdg-email is given the subject and the copy to attach, with the arguments marked as UTF-8.
    const QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                QStringLiteral("База данных ") + QFileInfo(path).fileName(),
                                QStringLiteral("--attach"), path};
    // If the mail program cannot be started, the copy stays in Экспорт and its path is shown.
    if (!ui::startProgram(QStringLiteral("xdg-email"), arguments)) {
        warn(QStringLiteral("Почтовую программу (xdg-email) запустить не удалось. Копия базы данных сохранена: ")
             + nativePath(path));
        status(host, QStringLiteral("Письмо с базой данных не создано."));
        return false;
    }
    status(host, QStringLiteral("Письмо с копией базы данных передано почтовой программе: ") + nativePath(path));
    return true;
}

bool ExportDatabaseXml(const DbFileHost &host)
{
    if (!core::Db || !core::Db->isOpen())
        return false;
    const QString path = newStampedCopyPath(QStringLiteral("Экспорт"), QStringLiteral("xml"));
    status(host, QStringLiteral("Идет выгрузка базы данных в XML..."));
    // Written whole in a work file that takes the new name only when every
    // byte is on the disk: a failed export leaves no half-written file. It
    // stays in the data folder, its owner's alone.
    QString failure;
    const bool written = jet::WriteWhole(
        path, false,
        [&](jet::WholeFileOutput &output, QString *why) {
            QXmlStreamWriter xml(output.device());
            xml.setAutoFormatting(true);
            xml.writeStartDocument();
            xml.writeStartElement(QStringLiteral("database"));
            xml.writeAttribute(QStringLiteral("file"), QFileInfo(core::Db->path()).fileName());
            xml.writeAttribute(QStringLiteral("exported"), ui::now().toString(Qt::ISODate));
            // Each table of the database becomes one table element, with its rows in the order of
            // the snapshot.
            for (const QString &table : core::Db->tableNames()) {
                auto rows = core::Db->openRecordset(table, jet::RecordsetType::Snapshot);
                // A table that cannot be read stops the whole export with the database's last
                // error.
                if (!rows || !rows->isOpen()) {
                    *why = core::DatabaseFileProblem(core::Db->lastError(), ui::FileRole::WorkingDatabase,
                                                     core::DatabasePath);
                    return false;
                }
                xml.writeStartElement(QStringLiteral("table"));
                xml.writeAttribute(QStringLiteral("name"), table);
                // Writing stops at the first stream error, which the end of the writer then
                // reports.
                for (; !rows->eof() && !xml.hasError(); rows->moveNext()) {
                    xml.writeStartElement(QStringLiteral("row"));
                    for (int i = 0; i < rows->fieldCount(); ++i) {
                        const jet::Value value = rows->field(i);
                        if (value.isNull())
                            continue;   // a missing field stands for Null
                        xml.writeStartElement(QStringLiteral("field"));
                        xml.writeAttribute(QStringLiteral("name"), rows->fieldName(i));
                        xml.writeCharacters(xmlText(value));
                        xml.writeEndElement();
                    }
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
            xml.writeEndElement();
            xml.writeEndDocument();
            if (xml.hasError())
                *why = ui::fileProblem(ui::FileRole::Target, path);
            return !xml.hasError();
        },
        &failure, true);
    if (!written) {
        // When the writer left no reason, the export falls back to a general problem with the
        // target file.
        if (failure.isEmpty())
            failure = ui::fileProblem(ui::FileRole::Target, path);
        warn(QStringLiteral("Не удалось выгрузить базу данных в XML. ") + failure);
        status(host, QStringLiteral("База данных не выгружена в XML."));
        return false;
    }
    status(host, QStringLiteral("База данных выгружена в XML: ") + nativePath(path));
    return true;
}

bool AddDevelopmentProgrammes(const DbFileHost &host)
{
    if (!core::Db || !core::Db->isOpen())
        return false;
    // Each sample file offered is one XML file found in the shipped Примеры folder.
    const QStringList files = database::ListFiles(ui::shippedPath(QStringLiteral("Примеры")), QStringLiteral(".xml"), 1);
    if (files.isEmpty()) {
        inform(QStringLiteral("В папке \"Примеры\" нет файлов программ развития."));
        return false;
    }
    QStringList captions;
    // Each file is offered under its base name; indexOf maps a chosen name back to its file.
    for (const QString &file : files)
        captions << QFileInfo(file).completeBaseName();
    const std::optional<QStringList> chosen = chooseItems(captions, true);
    if (!chosen)
        return false;
    int added = 0;
    for (const QString &item : *chosen) {
        const qsizetype index = captions.indexOf(item);
        if (index < 0)
            continue;
        const QString &file = files.at(index);
        QDomDocument doc;
        QString failure;
        // A file that cannot be read is reported and skipped, and the loop goes on to the next
        // choice.
        if (!database::ReadProgrammeFile(file, doc, &failure)) {
            warn(QStringLiteral("Обнаружены ошибки в файле \"") + item + QStringLiteral("\": ") + failure
                 + QStringLiteral(". Программа развития не добавлена."));
            continue;
        }
        const QStringList names = database::ProgrammeNames(doc.documentElement());
        if (names.isEmpty()) {
            warn(QStringLiteral("В файле \"") + item + QStringLiteral("\" нет программы развития. Файл пропущен."));
            continue;
        }
        QString present;
        // If any programme in the file is already in prog by name, the whole file is skipped.
        for (const QString &name : names) {
            if (core::CountRows(QStringLiteral("select * from prog where progname=\"") + core::SqlQuote(name)
                                + QStringLiteral("\";"))
                > 0) {
                present = name;
                break;
            }
        }
        if (!present.isEmpty()) {
            inform(QStringLiteral("Программа развития \"") + present + QStringLiteral("\" уже есть в базе данных. Файл \"")
                   + item + QStringLiteral("\" пропущен."));
            continue;
        }
        jet::Error e;
        if (!database::ImportProgrammeDocument(*core::Db, doc.documentElement(), &e)) {
            warn(QStringLiteral("Не удалось добавить программу развития из файла \"") + item + QStringLiteral("\". ")
                 + core::DatabaseFileProblem(e, ui::FileRole::WorkingDatabase, core::DatabasePath));
            continue;
        }
        ++added;
    }
    status(host, QStringLiteral("Добавлено программ развития: ") + QString::number(added));
    // Returns true when at least one file was added, even if others were skipped or failed.
    return added > 0;
}

} // namespace mainwindow
