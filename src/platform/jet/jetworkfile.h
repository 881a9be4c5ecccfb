// Work files: where the commands that copy or replace a database file write
// the new file before it takes its name.
//
// A work file is named "~divo-work-<purpose>-<pid>-<random>" in the folder
// of its target: a name of the program's own that no user gives a file, with
// one of a few known purposes. Before anything is written into it, a record
// of the program's own is made beside it ("<name>-own", holding the work
// file's name), so the work file is known as the program's whatever it
// holds: a copy cut short (SQLite's online backup writes its first page
// last), or bytes of a file the program did not make. While its object
// lives the file is counted as open in this process and marked as in use by
// an open-file-description lock on a byte far past any byte SQLite locks;
// the kernel drops the mark when the process ends, however it ends.
//
// A work file left by a process that was killed is removed by the next
// command in its folder or the next start. Wherever it is: a work file outside the data folder has an entry in
// the data folder, held while the work file lives, which names the work
// file and what tells its folder from another folder at that path (a drive
// taken out leaves an empty folder behind, another drive may take its
// place). The start clears what the entries name in the background, looking
// at those files alone, and an entry goes only once that was done in the
// folder it was made for; the newest few hundred wait for a folder that is
// not there. An entry's name begins with its folder's key, so a command
// finds the entries of its own folder by name and clears what they name.
// The entry is no condition of the work file: where the data folder takes
// none (a full or read-only disk, no locks), the work file is made without
// one and its folder marked instead ("~divo-work-unrecorded"), and the next
// command there reads through the folder. A command never reads through a
// folder otherwise, so a folder of many files costs a save nothing.
// Only what is proven to
// be such a file goes: the name has the program's form and a known purpose,
// the file is a plain file of this user with no second name, the program
// made it (its record beside it holds its name, or it holds what the
// program writes there: nothing yet, or a database with the program's mark
// in its header; a journal: SQLite's journal header), nobody holds a lock of
// any kind on it, and this process does not have it open. A record goes
// with its work file, or alone once its work file is gone and it holds
// nothing but what the program writes into it.
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jetfilelock.h"

#include <QString>
#include <memory>

namespace jet {

enum class WorkPurpose {
    Copy,      // a copy of a database, before it replaces its target
    Restore,   // a copy that is to replace the working database
    New,       // a new database, built before it takes its name
    Document,  // a printed form or workbook, written before it takes its name
};

class WorkFile {
public:
    // A new empty file (readable by its owner only) in the folder of target;
    // null with the reason (naming that folder) when the folder takes no new
    // file, or its disk refuses the locks that keep it from the clean-up of
    // another process.
    static std::unique_ptr<WorkFile> create(const QString &target, WorkPurpose purpose, Error *error = nullptr);
    // Removes the file and its journal, unless the file was renamed away.
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;

    QString path() const { return m_path; }
    // The file's own descriptor, open for reading and writing: what is
    // written through it reaches this file whatever its name is meanwhile.
    int descriptor() const { return m_fd; }

private:
    WorkFile(int fd, detail::FileId id, detail::FileId recordId, QString path, int entry, QString entryPath);
    int m_fd;
    detail::FileId m_id;
    detail::FileId m_recordId;
    QString m_path;
    int m_entry;   // its entry in the data folder, held; -1: none could be had
    QString m_entryPath;
};

// Whether name has the form of a work file's name, or of its journal's or
// its record's.
bool IsWorkFileName(const QString &name);

// Removes from folder the work files (with their journals and records) left
// by processes that are gone, and journals and records whose work file is
// gone, except the file at keep (a database about to be opened, whatever its
// name); how many files went.
int RemoveStaleWorkFiles(const QString &folder, const QString &keep = QString());

// Removes what every entry names (but in the data folder, which the start
// clears itself), where it is stale; an entry goes once the folder at its
// path is the very folder it was made for and nothing it names is left
// there. A folder that is not there keeps its entries, at the cost of one
// look, up to the newest few hundred. How many files went.
int RemoveRecordedWorkFiles(const QString &keep = QString());

// Removes from folder what killed commands left there: what the entries of
// that folder name, looked at by their names, and - where a work file was
// made there without an entry (the folder is marked) - what a read through
// the folder finds. For each command, before its work file is made, and
// after it when the work file was made without an entry.
void ClearLeftWorkFiles(const QString &folder);

// RemoveRecordedWorkFiles on a thread of its own, which nobody waits for, nor
// the program's end: a folder out of reach (a network disk that does not
// answer) holds no start, no command and no quitting. A request while one
// runs makes it run once more after.
void ClearRecordedFoldersInBackground(const QString &keep = QString());
// Waits up to ms for the clearing in the background, and any requested
// after it, to end; whether it has.
bool WaitForRecordedFolders(int ms = 30000);

} // namespace jet
