// What the user is told when a file or a disk fails: one place that turns
// the causes the system reports (errno, Qt's file classes, SQLite's result
// codes) into Russian texts naming the file or disk concerned, the cause and
// what to do about it.
#pragma once

#include <QString>

class QFileDevice;

namespace ui {

enum class FileCause {
    Unknown,        // nothing more is known than that it failed
    NoSpace,        // the disk is full (or the user's quota used up)
    ReadOnlyDisk,   // the disk takes no writes at all
    NoAccess,       // the user may not read or write there
    TooLarge,       // larger than a file may be there
    NotFound,       // the file or its folder is not there (a disk taken out)
    InUse,          // another program holds the file
    InUseByProgram, // another copy of this program holds the file
    Exists,         // a file is already at the name
    NameTooLong,    // the name or the path is longer than the disk takes
    NoResources,    // no memory or no file descriptor left
    Network,        // the network disk does not answer
    NoLocks,        // the disk refuses file locks: nothing can be held there
    Damaged,        // the file is there but its content cannot be read
    DiskError,      // the disk failed to read or write
    // The open file is no longer the one its name leads to: nothing is at
    // the name now (deleted, renamed), or another file is (replaced).
    Removed,
    Replaced,
};

// The file a message speaks of.
enum class FileRole {
    WorkingDatabase,   // the database the program works in (read and written)
    Source,            // a file that is read: a copy on a removable disk, an archive, a workbook
    Target,            // a file that is written: a copy, an export, a document
    TargetFolder,      // a folder written into, named when the file has no name of its own yet
    DataFolder,        // the program's own data folder: where it keeps what it writes for itself
};

// The one mapping of the system's errno values to causes.
FileCause causeOfErrno(int error);
// A primary or extended result code; Unknown for the codes that are no
// condition of a file or disk.
FileCause causeOfSqlite(int code);
// Qt's file classes keep the system's text of the error, not its number:
// the text is matched against the system's texts of the causes above.
FileCause causeOfText(const QString &systemText);
FileCause causeOf(const QFileDevice &file);

// The cause refined by a look at the disk now: a failure known no better
// on a disk that is read-only, full or closed to the user is put down to
// that; a denied write on a read-only disk is the disk's; a file gone from
// under the program is Removed or Replaced by what is at the name now.
// writing: the failed step wrote at path (or in its folder).
FileCause diagnose(const QString &path, bool writing, FileCause reported = FileCause::Unknown);

// What happened to which file or disk, and what to do; whole sentences.
QString fileProblemText(FileCause cause, FileRole role, const QString &path);

// fileProblemText of the diagnosed cause: the usual call after a failure.
QString fileProblem(FileRole role, const QString &path, FileCause reported = FileCause::Unknown);

} // namespace ui
