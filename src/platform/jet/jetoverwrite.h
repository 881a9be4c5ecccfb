// Writing a file over in place, where its folder takes no new file (so no
// work file can take its name), and what the next start says of such a
// write that a kill or a power cut broke off.
//
// Before the first byte is written over, the file's old content is on the
// disk in the data folder under a plain name the user can read ("<name>
// (прежнее содержимое) <date>.<ext>"), and a record there names the file
// and that copy by its size and digest. The record's maker holds its flock
// until the write is done; a complete write takes the copy and the record
// away, and so does a failed one that put the old content back.
//
// A record nobody holds was left by a write broken off. The next start only
// tells the user which file it was (it may be damaged: save or copy it
// again) and where its old content is, and lets the record go. It never
// opens, looks at or writes the file itself: its name proves nothing of the
// disk now under it. No clean-up removes the copy of the old content: from
// the moment the write was broken off it is the user's. A record that cannot
// be read costs at most its notice.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace jet {

class WorkFile;

// Passes to tell one text for each write broken off that a record in the
// data folder names (and each text an earlier version left for the start);
// each record or text goes once told. For the start.
void TakeUnfinishedWriteNotices(const std::function<void(const QString &text)> &tell);

namespace detail {

// Writes the complete file from (a work file in the data folder) over the
// existing file target in place; false with why, and target holds its old
// content again, or the error names where the copy of it is.
bool OverwriteInPlace(const WorkFile &from, const QString &target, QString *why = nullptr);

// The names of the work files in folder that records left by an earlier
// version still need (the old content of the write they name, until the
// start has told of it); the clean-up of work files leaves them.
QStringList NamesKeptByRecords(const QString &folder);

// The name, in the data folder, of the copy of target's old content: its
// name cut, never its date, so that the whole name fits within limit bytes
// (an extension too long to leave room is cut as part of the name); n > 1
// numbers a second copy of the same second.
QString KeptCopyName(const QString &target, int n = 1, int limit = 255);

} // namespace detail
} // namespace jet
