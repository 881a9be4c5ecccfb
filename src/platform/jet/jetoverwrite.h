// Writing a file over in place, where its folder takes no new file (so no
// work file can take its name), and the recovery of such a write that a
// kill or a power cut broke off.
//
// Before the first byte is written over, the old content and the complete
// new one are in files of the data folder, on the disk, and a record there
// names the file and both copies by their sizes and digests. Its maker
// holds the record's flock from before the record has its name until the
// write is done: a record is made whole and held under a name no clean-up
// reads, and only then renamed to its own, so a clean-up never finds a
// record its maker does not hold.
//
// A record nobody holds was left by a run that was broken off; the next
// clean-up of the data folder settles it. It writes into the file only
// when the file's content is provably what that write left - the whole old
// content, the whole new one, or the new content's first bytes followed by
// the old content's rest - checked against both copies before its first
// byte, while the file is held against other writers (a file another
// program holds a lock on is not touched). A file's name, device or inode
// proves nothing: another disk put in at the same place may have the same.
// Otherwise nothing is written there: both contents get names of their own
// in the data folder and the user is told at the next start which file it
// was and where both are. A file out of reach (its disk taken out, the file
// gone or read-only meanwhile) keeps its record until it is back, when its
// write is finished if its content still proves it untouched by others.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace jet {

// Passes the texts the clean-up left for the user (one for each file it
// could not finish: which file and where both contents are) to tell, one
// by one; each goes once told. For the start.
void TakeUnfinishedWriteNotices(const std::function<void(const QString &text)> &tell);

namespace detail {

// A copy of a content in a file of the data folder, open at descriptor.
struct HeldCopy {
    int descriptor = -1;
    QString path;
};

// Writes complete over the existing file target in place, whole or not at
// all, keeping target's old content in kept first (an empty file of the
// data folder); false with why, target as it was. The space the new
// content needs is taken before its first byte is written and the size
// limit checked; on a failure the old content is written back, and where
// even that fails it keeps a name of its own in the data folder, which why
// gives.
bool WriteInPlace(const HeldCopy &complete, const HeldCopy &kept, const QString &target, QString *why = nullptr);

// Settles in folder (the data folder) the records of overwrites in place
// that runs broken off left (see above); the names of the work files that
// records still need, which a clean-up of work files leaves, are returned.
QStringList FinishInPlaceOverwrites(const QString &folder);

// Leaves text for the user at the next start, under key (a record's, so
// that a second notice of one record replaces the first).
bool LeaveNotice(const QString &key, const QString &text);

} // namespace detail
} // namespace jet
