#include "platform/jet/jetpagecheck.h"

#include "platform/jet/jetfunctions.h"

#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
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

} // namespace jet::detail

namespace jet {

void endPageChecks()
{
    detail::running().endAll();
}

} // namespace jet
