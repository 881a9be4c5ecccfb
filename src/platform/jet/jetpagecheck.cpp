#include "platform/jet/jetpagecheck.h"

#include "platform/jet/jetfunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

namespace jet::detail {

struct PageChecker::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable answered;
    PageCheck state = PageCheck::Pending;
    bool cancelled = false;
    bool finished = false;   // the thread is done with the file and SQLite
    sqlite3 *db = nullptr;   // the check's connection while it runs
};

namespace {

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
    ~Running()
    {
        std::vector<std::shared_ptr<PageChecker::Shared>> left;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &w : m_checks)
                if (auto s = w.lock())
                    left.push_back(s);
        }
        for (const auto &s : left) {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->cancelled = true;
            if (s->db)
                sqlite3_interrupt(s->db);
            s->answered.wait_for(lock, std::chrono::seconds(2), [&] { return s->finished; });
        }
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

// The quick check's verdict: one row "ok". Whatever else it says, and a file
// it cannot even read, is damage, as for the check at open.
bool quickCheck(sqlite3 *db, bool *interrupted)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
        *interrupted = sqlite3_errcode(db) == SQLITE_INTERRUPT;
        sqlite3_finalize(stmt);
        return false;
    }
    int rows = 0;
    bool ok = true;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        ok = ok && text && std::strcmp(text, "ok") == 0;
        ++rows;
    }
    *interrupted = rc == SQLITE_INTERRUPT;
    sqlite3_finalize(stmt);
    return ok && rows == 1 && rc == SQLITE_DONE;
}

void run(const std::shared_ptr<PageChecker::Shared> &s, const std::string &uri)
{
    sqlite3 *db = nullptr;
    bool sound = false;
    bool interrupted = false;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
            == SQLITE_OK
        && registerJetFunctions(db)) {   // the indexes' collation
        bool cancelled = false;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            cancelled = s->cancelled;
            if (!cancelled)
                s->db = db;
        }
        if (!cancelled)
            sound = quickCheck(db, &interrupted);
    }
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->db = nullptr;
    }
    sqlite3_close(db);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->cancelled && !interrupted)
        s->state = sound ? PageCheck::Sound : PageCheck::Damaged;
    s->finished = true;
    s->answered.notify_all();
}

} // namespace

PageChecker::PageChecker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

PageChecker::~PageChecker() { cancel(); }

std::shared_ptr<PageChecker> PageChecker::start(const QString &path)
{
    auto shared = std::make_shared<Shared>();
    running().add(shared);
    // Detached: the thread owns its share of the state and ends on its own;
    // a check cancelled at the program's end never holds the end up.
    std::thread(run, shared, checkUri(path)).detach();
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

void PageChecker::cancel()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->state != PageCheck::Pending)
        return;
    m_shared->cancelled = true;
    if (m_shared->db)
        sqlite3_interrupt(m_shared->db);
    m_shared->answered.notify_all();
}

} // namespace jet::detail
