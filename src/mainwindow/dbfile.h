// The database file commands of the main window: create, open, save as,
// copy to and restore from a removable disk, compact, archive, and adding a
// development programme.
//
// Every command keeps the working database safe: a copy is made through
// SQLite (never by reading the open file), every file that replaces another
// is written complete under a work file's name and then renamed over it, the
// working file itself is never released or renamed while it is open, and a
// command that fails leaves the current database open and unchanged. How
// files are copied, replaced and held is the layer's (platform/jet/
// jetfiles.h, jetbackup.h); here are the questions and what the user is told.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace jet {
class DamagedFileRestore;
}

namespace mainwindow {

// --- The file dialogs (a seam: tests answer them) ---------------------------

struct FileRequest {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    QString caption;
    QString folder;   // where the dialog starts: a folder, or a file name to suggest
    QString filter;   // e.g. "База данных (*.mdb)"; none for a folder
};
using FileChooser = std::function<QString(const FileRequest &)>;

// The chosen path, "" when the user cancelled.
QString ChooseFile(const FileRequest &request);
// Replaces the dialogs (an empty chooser restores them); returns the previous.
FileChooser setFileChooser(FileChooser chooser);

inline constexpr char16_t kDatabaseFilter[] = u"База данных (*.mdb)";

// --- What the commands need of the main window ------------------------------

struct DbFileHost {
    // Closes every child window; true when none stayed open.
    std::function<bool()> closeChildWindows;
    std::function<void(const QString &)> setStatus;
    // The working database is another one now, or its content is (menus,
    // store menus, histories, the window title).
    std::function<void()> databaseChanged;
    // A note after the database's name in the window title.
    std::function<void(const QString &)> setTitleNote;
};

// The item of the new-file chooser that fills the directories and journals
// with the sample institution. Short enough for the chooser to show whole.
inline constexpr char16_t kSampleDataItem[] = u"Пример: группы, дети, сотрудники, журналы, склад";

// Section "Settings", key "ArchiveCount": how many archives "Архив" keeps.
inline constexpr char16_t kArchiveCountKey[] = u"ArchiveCount";
inline constexpr int kDefaultArchiveCount = 30;

// The name of the copy on a removable disk.
inline constexpr char16_t kDriveCopyName[] = u"kelmo.mdb";

// --- The commands: each shows its own messages ------------------------------

bool CreateDatabaseFile(const DbFileHost &host);
bool OpenDatabaseFile(const DbFileHost &host);
bool SaveDatabaseAs(const DbFileHost &host);
bool CopyDatabaseToDrive(const DbFileHost &host);
bool RestoreDatabaseFromDrive(const DbFileHost &host);
bool CompactDatabase(const DbFileHost &host);
// The path of the new archive; "" when none was made.
QString ArchiveDatabase(const DbFileHost &host);
// A consistent copy in "Экспорт", handed to the desktop mail client as the
// attachment of a new letter.
bool MailDatabaseCopy(const DbFileHost &host);
// Every table of the database, row by row, into a new XML file in "Экспорт".
bool ExportDatabaseXml(const DbFileHost &host);
bool AddDevelopmentProgrammes(const DbFileHost &host);

// --- Shared pieces ----------------------------------------------------------

// The archives in "Архив" ("kelmo <yyyy-MM-dd HH-mm-ss>.mdb"), oldest first.
QStringList ArchiveFiles();

// When the database at path cannot be opened because it is damaged and an
// archive exists, offers to put the newest archive in its place (the damaged
// file is kept under another name). True when the archive now stands at path.
// A file another process holds (a second start on it) is not offered, and
// neither is one found sound when it is held for the restore.
// What kept a damaged file from the offer, beside a declined or failed one.
enum class RestoreRefusal {
    None,
    SoundNow,             // the file is sound now (another copy of the program restored it)
    TakenByAnotherCopy,   // another copy of the program holds the file
};

// refusal gets what kept the file from the offer, when something did.
bool OfferArchiveRestore(const QString &path, RestoreRefusal *refusal = nullptr);

// Runs before a file is checked and opened: when it fails to open as
// damaged, OfferArchiveRestore. True when an archive was put in its place.
// With inBackground a large file is not checked here but behind the work
// after it opens (the check is handed on to the next opening).
// refusal gets what kept the file from the offer, when something did.
bool RestoreIfDamaged(const QString &path, bool inBackground = false, RestoreRefusal *refusal = nullptr);

// What the start says of a file found damaged that was not restored: the
// damage, or that another copy of the program took the file meanwhile.
QString DamagedFileNotRestoredText(const QString &path, RestoreRefusal refusal);

// When the check behind the work finds the working file damaged after the
// start: the same offer as at the start, the newest archive in its place,
// and then the file opened again as Db; without an archive, or declined,
// the damage message. held is the file taken over from the closed working
// connection (jet::DamagedFileRestore::takeOver), so that no other process
// has opened it in between; null when it was not found damaged under the
// hold. True when Db is open again.
bool ReopenAfterDamage(const QString &path, std::unique_ptr<jet::DamagedFileRestore> held);

// Removes what killed commands left beside the database at path and in the
// folders of the data folder the commands write into; the file at path
// itself stays, whatever its name.
void RemoveLeftoverFiles(const QString &path);

// Tells the user of each file a write broken off left unfinished that the
// clean-up could not finish either: which file, and where its old and new
// contents are kept.
void TellUnfinishedWrites();

} // namespace mainwindow
