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
// A work file left by a process that was killed is removed by the next run
// of a command in that folder, or by the next start. Wherever it is: each
// work file has an entry in the data folder, made before the file and
// removed after it, and the start and every new work file clear the folders
// of the entries their makers left. Only what is proven to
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
    // null with the reason when the folder takes no new file, or its disk
    // refuses the locks that keep it from the clean-up of another process.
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
    WorkFile(int fd, detail::FileId id, detail::FileId recordId, QString path, int entryFd, QString entryPath)
        : m_fd(fd), m_id(id), m_recordId(recordId), m_path(std::move(path)), m_entryFd(entryFd),
          m_entryPath(std::move(entryPath))
    {
    }
    int m_fd;
    detail::FileId m_id;
    detail::FileId m_recordId;
    QString m_path;
    int m_entryFd;        // its entry among the places of work files, held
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

// RemoveStaleWorkFiles in every folder where a process that is gone made a
// work file (from the entries it left in the data folder); an entry goes
// once nothing of its work file is left. How many files went.
int RemoveRecordedWorkFiles(const QString &keep = QString());

} // namespace jet
