#include "platform/jet/jetpagecheck.h"

#include "platform/jet/jetfunctions.h"

#include <QFileInfo>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <new>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

namespace jet {

namespace {

std::mutex notifierMutex;
std::function<void(bool)> waitNotifier;

// Tests hold checks before they read, so that a check is pending for sure.
std::mutex pauseMutex;
std::condition_variable pauseChanged;
bool checksPaused = false;

} // namespace

void setPageCheckWaitNotifier(std::function<void(bool waiting)> notifier)
{
    std::lock_guard<std::mutex> lock(notifierMutex);
    waitNotifier = std::move(notifier);
}

void pausePageChecks(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(pauseMutex);
        checksPaused = paused;
    }
    pauseChanged.notify_all();
}

} // namespace jet

namespace jet::detail {

struct PageChecker::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable answered;
    PageCheck state = PageCheck::Pending;
    std::atomic<bool> cancelled{false};
    bool finished = false;   // the thread is done with the file and SQLite
    sqlite3 *db = nullptr;   // the check's connection until the thread is done with it
};

namespace {

// How long a write waits for the check before the program is told.
constexpr int MomentMs = 250;
// A check that could not run is tried again this often, a while apart.
constexpr int Tries = 3;
constexpr int PauseBetweenTriesMs = 300;

// Every check started, so that the process's end stops those still running
// and waits for their threads to let go of SQLite before anything of the
// process is torn down under them.
class Running {
public:
    void add(const std::shared_ptr<PageChecker::Shared> &s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_checks, [](const std::weak_ptr<PageChecker::Shared> &w) { return w.expired(); });
        m_checks.push_back(s);
    }
    ~Running() { endAll(); }
    // Stops every check and waits until each has let go of SQLite, however
    // long that takes: a check that outlived the wait would read through
    // what the process's end destroys. An interrupt that came before the
    // check's statement began is lost, so it is given again while waiting.
    void endAll()
    {
        std::vector<std::shared_ptr<PageChecker::Shared>> left;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &w : m_checks)
                if (auto s = w.lock())
                    left.push_back(s);
        }
        for (const auto &s : left) {
            stop(*s);
            std::unique_lock<std::mutex> lock(s->mutex);
            while (!s->answered.wait_for(lock, std::chrono::milliseconds(50), [&] { return s->finished; })) {
                if (s->db)
                    sqlite3_interrupt(s->db);
            }
        }
    }
    static void stop(PageChecker::Shared &s)
    {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.cancelled = true;
            if (s.db && !s.finished)
                sqlite3_interrupt(s.db);
            s.answered.notify_all();
        }
        // A paused check wakes to end.
        {
            std::lock_guard<std::mutex> lock(pauseMutex);
        }
        pauseChanged.notify_all();
    }

private:
    std::mutex m_mutex;
    std::vector<std::weak_ptr<PageChecker::Shared>> m_checks;
};

Running &running()
{
    static Running checks;
    return checks;
}

// "immutable": SQLite reads the file without taking or testing any lock.
std::string checkUri(const QString &path)
{
    const QByteArray file = QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
    return "file:" + file.toStdString() + "?immutable=1";
}

} // namespace

void TellWait(bool waiting)
{
    std::function<void(bool)> notifier;
    {
        std::lock_guard<std::mutex> lock(notifierMutex);
        notifier = waitNotifier;
    }
    if (notifier)
        notifier(waiting);
}

namespace {

void run(const std::shared_ptr<PageChecker::Shared> &s)
{
    {
        std::unique_lock<std::mutex> lock(pauseMutex);
        pauseChanged.wait(lock, [&] { return !checksPaused || s->cancelled; });
    }
    PageCheck verdict = PageCheck::Unchecked;
    for (int attempt = 0; attempt < Tries && !s->cancelled; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(PauseBetweenTriesMs));
        verdict = QuickCheck(s->db);
        if (verdict != PageCheck::Unchecked)
            break;
    }
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->cancelled)
        s->state = verdict;
    sqlite3_close(s->db);
    s->db = nullptr;
    s->finished = true;
    s->answered.notify_all();
}

} // namespace

PageCheck QuickCheck(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    int rows = 0;
    bool ok = true;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            ok = ok && text && std::strcmp(text, "ok") == 0;
            ++rows;
        }
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE)
        return ok && rows == 1 ? PageCheck::Sound : PageCheck::Damaged;
    // Damage the check met, and a file it cannot even read, are damage, as
    // for the check at open; a check that could not run to its end is not.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
        return PageCheck::Damaged;
    default:
        return PageCheck::Unchecked;
    }
}

PageChecker::PageChecker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

PageChecker::~PageChecker() { cancel(); }

std::shared_ptr<PageChecker> PageChecker::start(const QString &path)
{
    // Opened here, so that the check reads the file this connection holds
    // now, and a check that cannot be had is known at once.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(checkUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr)
            != SQLITE_OK
        || !registerJetFunctions(db)) {   // the indexes' collation
        sqlite3_close(db);
        return nullptr;
    }
    auto shared = std::make_shared<Shared>();
    shared->db = db;
    try {
        running().add(shared);
        // Detached: the thread owns its share of the state and ends on its
        // own; a check cancelled at the program's end never holds the end up.
        std::thread(run, shared).detach();
    } catch (...) {   // no thread to be had: the caller checks another way
        sqlite3_close(db);
        return nullptr;
    }
    return std::shared_ptr<PageChecker>(new PageChecker(std::move(shared)));
}

PageCheck PageChecker::state() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->state;
}

PageCheck PageChecker::wait(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    const auto done = [this] { return m_shared->state != PageCheck::Pending || m_shared->cancelled; };
    if (timeoutMs < 0)
        m_shared->answered.wait(lock, done);
    else
        m_shared->answered.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    return m_shared->state;
}

PageCheck PageChecker::await() const
{
    if (wait(MomentMs) != PageCheck::Pending || m_shared->cancelled)
        return state();
    TellWait(true);
    const PageCheck answer = wait();
    TellWait(false);
    return answer;
}

void PageChecker::cancel()
{
    if (state() == PageCheck::Pending)
        Running::stop(*m_shared);
}

// --- The hold on the working file's writes -----------------------------------

void WriteHold::setCheck(std::shared_ptr<PageChecker> checker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_check = std::move(checker);
}

std::shared_ptr<PageChecker> WriteHold::check() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_check;
}

void WriteHold::beforeWrite()
{
    if (const std::shared_ptr<PageChecker> checker = check())
        checker->await();
    ++m_writes;
}

namespace {

// The layer's file system: SQLite's own, whose database files pass their
// hold before each write and truncation; every other file (the journal) is
// SQLite's own file as it stands.
struct HeldFile {
    sqlite3_file base;
    sqlite3_file *real;              // SQLite's own file, just past this one
    std::shared_ptr<WriteHold> hold;
};

sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs heldVfs;
sqlite3_io_methods heldMethods;

constexpr int RealOffset = int((sizeof(HeldFile) + 7) & ~std::size_t(7));

HeldFile *held(sqlite3_file *f) { return reinterpret_cast<HeldFile *>(f); }
sqlite3_file *real(sqlite3_file *f) { return held(f)->real; }

int heldClose(sqlite3_file *f)
{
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
    if (held(f)->hold)
        held(f)->hold->beforeWrite();
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int heldTruncate(sqlite3_file *f, sqlite3_int64 size)
{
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
    h->base.pMethods = nullptr;
    sqlite3_file *r = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + RealOffset);
    r->pMethods = nullptr;
    int rc = realVfs->xOpen(realVfs, name, r, flags, outFlags);
    if (rc == SQLITE_OK && r->pMethods->iVersion < heldMethods.iVersion)
        rc = SQLITE_CANTOPEN;   // a file system this one cannot stand in for
    if (rc != SQLITE_OK) {
        if (r->pMethods)
            r->pMethods->xClose(r);
        return rc;
    }
    h->real = r;
    new (&h->hold) std::shared_ptr<WriteHold>();
    h->base.pMethods = &heldMethods;
    return SQLITE_OK;
}

// Made once, over SQLite's default file system; false when there is none.
bool registerHeldVfs()
{
    static const bool registered = [] {
        realVfs = sqlite3_vfs_find(nullptr);
        if (!realVfs)
            return false;
        sqlite3_vfs &v = heldVfs;
        v = *realVfs;
        v.pNext = nullptr;
        v.zName = "jet-held";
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
        return sqlite3_vfs_register(&heldVfs, 0) == SQLITE_OK;
    }();
    return registered;
}

} // namespace

int OpenHeld(const QByteArray &path, sqlite3 **db, int flags, std::shared_ptr<WriteHold> hold)
{
    *db = nullptr;
    if (!registerHeldVfs())
        return SQLITE_ERROR;
    int rc = sqlite3_open_v2(path.constData(), db, flags, heldVfs.zName);
    if (rc != SQLITE_OK)
        return rc;
    // The file is given its hold before anything can be written to it.
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(*db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || file->pMethods != &heldMethods)
        return SQLITE_CANTOPEN;
    held(file)->hold = std::move(hold);
    return SQLITE_OK;
}

} // namespace jet::detail

namespace jet {

void endPageChecks()
{
    detail::running().endAll();
}

} // namespace jet
