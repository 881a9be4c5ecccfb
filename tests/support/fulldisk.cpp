/*
 * Puts a full-on-demand layer over SQLite's default file system. install() copies the default
 * layer, swaps in its own open and registers the copy as the new default. Each opened file gets
 * room for our sqlite3_file followed by the real one, and every file method forwards to that real
 * file. The exceptions are xWrite and xSync, which return SQLITE_FULL while the shared flag is
 * set. Full sets the flag for its lifetime and clears it when destroyed.
 */
#include "support/fulldisk.h"

#include <atomic>
#include <sqlite3.h>

namespace fulldisk {

namespace {

// Read on every write and flush, which may come from any thread SQLite runs on, so it is atomic.
std::atomic<bool> full{false};
sqlite3_vfs *real = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

// The real file follows ours in the memory SQLite gives for one file.
sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<sqlite3_file *>(f + 1); }

int xClose(sqlite3_file *f) { return inner(f)->pMethods->xClose(inner(f)); }
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), p, n, o); }
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    return full ? SQLITE_FULL : inner(f)->pMethods->xWrite(inner(f), p, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 s) { return inner(f)->pMethods->xTruncate(inner(f), s); }
int xSync(sqlite3_file *f, int flags) { return full ? SQLITE_FULL : inner(f)->pMethods->xSync(inner(f), flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return inner(f)->pMethods->xFileSize(inner(f), s); }
int xLock(sqlite3_file *f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file *f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); }
int xFileControl(sqlite3_file *f, int op, void *a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); }
int xSectorSize(sqlite3_file *f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p)
{
    return inner(f)->pMethods->xShmMap(inner(f), i, s, e, p);
}
int xShmLock(sqlite3_file *f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); }
void xShmBarrier(sqlite3_file *f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file *f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); }
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); }
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); }

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    // If the real open fails and leaves no methods, ours stay null too, so SQLite never calls our
    // xClose on a file that was never opened.
    f->pMethods = nullptr;
    const int rc = real->xOpen(real, name, inner(f), flags, outFlags);
    if (inner(f)->pMethods)
        f->pMethods = &methods;
    return rc;
}

} // namespace

void install()
{
    real = sqlite3_vfs_find(nullptr);
    // Copying the whole struct keeps the real layer's other calls (delete, access, randomness and
    // so on); only xOpen is replaced.
    vfs = *real;
    vfs.zName = "fulldisk";
    vfs.pNext = nullptr;
    // One sqlite3_file of ours plus the real layer's size, so inner(f) = f + 1 lands inside the
    // memory SQLite allocates.
    vfs.szOsFile = int(sizeof(sqlite3_file)) + real->szOsFile;
    vfs.xOpen = xOpen;
    // Version 3 because the table fills in the shared-memory and fetch calls as well.
    methods = sqlite3_io_methods{3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                 xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                 xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};
    // The 1 makes this layer the default that later opens find.
    sqlite3_vfs_register(&vfs, 1);
}

Full::Full() { full = true; }
Full::~Full() { full = false; }

} // namespace fulldisk
