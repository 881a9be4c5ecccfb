/*
 * Routes a working connection's database file through a file system registered over SQLite's
 * default one, so each write and truncation of that file first calls WriteHold::beforeWrite.
 * OpenHeld registers that file system once, opens the connection through it and then hands the
 * hold to the main database file. heldOpen lays the held file and SQLite's own file side by side
 * in the one block SQLite allocates, and each held method forwards to the real file. Any other
 * file the connection opens gets SQLite's own methods directly and never meets the hold.
 */
#include "platform/jet/jetwritehold.h"

#include <cstddef>
#include <new>
#include <sqlite3.h>

namespace jet::detail {

void WriteHold::setCheck(std::shared_ptr<PageChecker> checker)
{
    // Locked so setCheck and check may run on different threads; only the pointer is swapped,
    // never the checker itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_check = std::move(checker);
}

std::shared_ptr<PageChecker> WriteHold::check() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy is returned under the lock, so a caller keeps the checker alive while it waits even
    // if setCheck replaces it meanwhile.
    return m_check;
}

void WriteHold::beforeWrite()
{
    // The wait happens outside the mutex, which check() has already released, so a setCheck from
    // another thread is never blocked by a write that waits for an answer.
    if (const std::shared_ptr<PageChecker> checker = check())
        checker->await();
    // Counted only after the wait, so the count rises once the write is let through; two readings
    // of writes() that are equal show that no write came between them.
    ++m_writes;
}

namespace {

// The layer's file system: SQLite's own, whose database files pass their
// hold before each write and truncation; every other file (the journal) is
// SQLite's own file as it stands.
struct HeldFile {
    // First member, so the sqlite3_file pointer SQLite passes in can be cast to HeldFile; its
    // pMethods is what SQLite calls.
    sqlite3_file base;
    sqlite3_file *real;              // SQLite's own file, just past this one
    // Constructed in heldOpen with placement new and destroyed by hand in heldClose, because
    // SQLite hands over raw memory and runs no C++ constructors; empty until OpenHeld fills it.
    std::shared_ptr<WriteHold> hold;
};

// SQLite's default file system, found once in registerHeldVfs; every forwarded call goes to it.
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs heldVfs;
sqlite3_io_methods heldMethods;

// Where SQLite's own file starts within the block: sizeof(HeldFile) rounded up to a multiple of 8
// so the real file is aligned, e.g. 36 bytes gives (36+7)&~7 = 40.
constexpr int RealOffset = int((sizeof(HeldFile) + 7) & ~std::size_t(7));

HeldFile *held(sqlite3_file *f) { return reinterpret_cast<HeldFile *>(f); }
sqlite3_file *real(sqlite3_file *f) { return held(f)->real; }

int heldClose(sqlite3_file *f)
{
    // The real file is closed only if its open set pMethods. SQLite calls this only after heldOpen
    // set base.pMethods, which happens after hold was constructed, so destroying hold here always
    // matches a construction.
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    held(f)->hold.~shared_ptr();
    return rc;
}
int heldRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int heldWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    // A file whose hold is still empty (OpenHeld has not filled it yet) writes straight through.
    if (held(f)->hold)
        held(f)->hold->beforeWrite();
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int heldTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    // A truncation changes the file as a write does, so it waits and is counted the same way.
    if (held(f)->hold)
        held(f)->hold->beforeWrite();
    return real(f)->pMethods->xTruncate(real(f), size);
}
int heldSync(sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int heldFileSize(sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); }
int heldLock(sqlite3_file *f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int heldUnlock(sqlite3_file *f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int heldCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int heldFileControl(sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int heldSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int heldDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int heldShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int heldShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void heldShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int heldShmUnmap(sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int heldFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int heldUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

int heldOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // Only the database file is held; any other file is SQLite's own.
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return realVfs->xOpen(realVfs, name, file, flags, outFlags);
    HeldFile *h = held(file);
    // Cleared first: if this open fails, SQLite finds no methods on the held file and calls no
    // xClose on it.
    h->base.pMethods = nullptr;
    // The real file lives RealOffset bytes into the block SQLite allocated, which szOsFile made
    // large enough for both.
    sqlite3_file *r = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + RealOffset);
    r->pMethods = nullptr;
    int rc = realVfs->xOpen(realVfs, name, r, flags, outFlags);
    // The held methods declare version 3 and forward xShmMap and xFetch, so a real file whose
    // method table is older is closed and refused.
    if (rc == SQLITE_OK && r->pMethods->iVersion < heldMethods.iVersion)
        rc = SQLITE_CANTOPEN;   // a file system this one cannot stand in for
    if (rc != SQLITE_OK) {
        // A real open that failed may still have set pMethods; that file is closed here before the
        // failure is passed on.
        if (r->pMethods)
            r->pMethods->xClose(r);
        return rc;
    }
    h->real = r;
    // The hold starts empty; OpenHeld moves the caller's hold in once sqlite3_open_v2 returns.
    new (&h->hold) std::shared_ptr<WriteHold>();
    // Set last, so SQLite reaches the held methods only once real and hold are ready.
    h->base.pMethods = &heldMethods;
    return SQLITE_OK;
}

// Made once, over SQLite's default file system; false when there is none.
bool registerHeldVfs()
{
    // A function-local static is initialised once even when several threads call at the same time;
    // later calls return the first outcome.
    static const bool registered = [] {
        realVfs = sqlite3_vfs_find(nullptr);
        if (!realVfs)
            return false;
        sqlite3_vfs &v = heldVfs;
        // Copying the default file system keeps its iVersion, mxPathname and pAppData; only the
        // fields set below differ.
        v = *realVfs;
        // sqlite3_vfs_register links file systems through pNext, so the copied link is cleared.
        v.pNext = nullptr;
        v.zName = "jet-held";
        // SQLite allocates szOsFile bytes for each open file; this makes room for the HeldFile,
        // its padding and the real file behind it.
        v.szOsFile = RealOffset + realVfs->szOsFile;
        v.xOpen = &heldOpen;
        // Everything else is SQLite's own, called as itself.
        v.xDelete = [](sqlite3_vfs *, const char *n, int sync) { return realVfs->xDelete(realVfs, n, sync); };
        v.xAccess = [](sqlite3_vfs *, const char *n, int f, int *out) { return realVfs->xAccess(realVfs, n, f, out); };
        v.xFullPathname = [](sqlite3_vfs *, const char *n, int size, char *out) {
            return realVfs->xFullPathname(realVfs, n, size, out);
        };
        v.xDlOpen = [](sqlite3_vfs *, const char *n) { return realVfs->xDlOpen(realVfs, n); };
        v.xDlError = [](sqlite3_vfs *, int size, char *out) { realVfs->xDlError(realVfs, size, out); };
        v.xDlSym = [](sqlite3_vfs *, void *h, const char *n) { return realVfs->xDlSym(realVfs, h, n); };
        v.xDlClose = [](sqlite3_vfs *, void *h) { realVfs->xDlClose(realVfs, h); };
        v.xRandomness = [](sqlite3_vfs *, int size, char *out) { return realVfs->xRandomness(realVfs, size, out); };
        v.xSleep = [](sqlite3_vfs *, int us) { return realVfs->xSleep(realVfs, us); };
        v.xCurrentTime = [](sqlite3_vfs *, double *out) { return realVfs->xCurrentTime(realVfs, out); };
        v.xGetLastError = [](sqlite3_vfs *, int size, char *out) { return realVfs->xGetLastError(realVfs, size, out); };
        // Optional entries are forwarded only when the default file system has them; otherwise the
        // values copied from it stay.
        if (realVfs->iVersion >= 2 && realVfs->xCurrentTimeInt64)
            v.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *out) {
                return realVfs->xCurrentTimeInt64(realVfs, out);
            };
        if (realVfs->iVersion >= 3) {
            v.xSetSystemCall = [](sqlite3_vfs *, const char *n, sqlite3_syscall_ptr p) {
                return realVfs->xSetSystemCall(realVfs, n, p);
            };
            v.xGetSystemCall = [](sqlite3_vfs *, const char *n) { return realVfs->xGetSystemCall(realVfs, n); };
            v.xNextSystemCall = [](sqlite3_vfs *, const char *n) { return realVfs->xNextSystemCall(realVfs, n); };
        }

        sqlite3_io_methods &m = heldMethods;
        // Version 3 tells SQLite that the shared-memory and memory-mapping methods below are
        // present.
        m.iVersion = 3;
        m.xClose = &heldClose;
        m.xRead = &heldRead;
        m.xWrite = &heldWrite;
        m.xTruncate = &heldTruncate;
        m.xSync = &heldSync;
        m.xFileSize = &heldFileSize;
        m.xLock = &heldLock;
        m.xUnlock = &heldUnlock;
        m.xCheckReservedLock = &heldCheckReservedLock;
        m.xFileControl = &heldFileControl;
        m.xSectorSize = &heldSectorSize;
        m.xDeviceCharacteristics = &heldDeviceCharacteristics;
        m.xShmMap = &heldShmMap;
        m.xShmLock = &heldShmLock;
        m.xShmBarrier = &heldShmBarrier;
        m.xShmUnmap = &heldShmUnmap;
        m.xFetch = &heldFetch;
        m.xUnfetch = &heldUnfetch;
        // The 0 registers it without making it the default, so only connections that name it, as
        // OpenHeld does, use it.
        return sqlite3_vfs_register(&heldVfs, 0) == SQLITE_OK;
    }();
    return registered;
}

} // namespace

int OpenHeld(const QByteArray &path, sqlite3 **db, int flags, std::shared_ptr<WriteHold> hold)
{
    *db = nullptr;
    // Without the file system no connection can be held, so none is opened.
    if (!registerHeldVfs())
        return SQLITE_ERROR;
    // The held file system is chosen by its registered name.
    int rc = sqlite3_open_v2(path.constData(), db, flags, heldVfs.zName);
    if (rc != SQLITE_OK)
        return rc;
    // The file is given its hold before anything can be written to it.
    sqlite3_file *file = nullptr;
    // The main file's methods must be the held ones; a file not opened through heldOpen has no
    // hold to fill, and the call fails.
    if (sqlite3_file_control(*db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || file->pMethods != &heldMethods)
        return SQLITE_CANTOPEN;
    // Moves the hold into the shared_ptr heldOpen constructed; from here on each write of the file
    // waits on it.
    held(file)->hold = std::move(hold);
    return SQLITE_OK;
}

} // namespace jet::detail
