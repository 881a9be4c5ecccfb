// The plain steps the safe writes are made of, shared by the whole-file
// writes (jetfiles.h) and the overwrite in place (jetoverwrite.h): waiting
// until bytes or a folder's entries are on the disk, copying bytes between
// open files, and giving a file a new name in the program's own folder.
#pragma once

#include <QString>
#include <sys/types.h>

namespace jet {

// Waits until the folder's entries (a new name, a rename) are on the disk.
bool SyncFolder(const QString &folder);

namespace detail {

// Waits until what was written at fd is on the disk.
bool SyncDescriptor(int fd);

// Writes what is readable at in from offset from on over out at the same
// offsets and cuts out to where in ended; 0, or the errno of the failed
// call with *reading telling which side it was on. A short write is tried
// again for the rest: only the failed call tells why (a full disk, a file
// too large for it). stopPoint is passed after each chunk (ui::StopPoint).
int TransferBytes(int in, int out, bool *reading, qint64 *copied = nullptr, const char *stopPoint = "bytes-copying",
                  off_t from = 0);

// Gives the file at source the name target in the same folder of the
// program's own (the data folder, which no other program writes into),
// never over a file there: the name is first taken by an empty file made
// where nothing was, and only that file is replaced by the rename. Needs
// neither a rename that refuses to replace nor hard links, which some disks
// lack. False with *err (EEXIST when the name was taken) otherwise.
bool RenameInOwnFolder(const QString &source, const QString &target, int *err = nullptr);

} // namespace detail
} // namespace jet
