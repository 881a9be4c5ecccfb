// Holds every page check behind the work before it reads the file, for the
// life of the object, so that a test surely meets a check pending. The
// checks go on at resume() or at the end. A watchdog lets them go on after
// a minute and says so (rescued()), so a route that waits for a held check
// without telling fails its test instead of hanging it.
#pragma once

#include "platform/jet/jet.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class PausedChecks {
public:
    PausedChecks()
    {
        jet::pausePageChecks(true);
        m_watchdog = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_ended.wait_for(lock, std::chrono::minutes(1), [this] { return m_end; })) {
                m_rescued = true;
                jet::pausePageChecks(false);
            }
        });
    }
    ~PausedChecks()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_end = true;
        }
        m_ended.notify_all();
        m_watchdog.join();
        jet::pausePageChecks(false);
    }
    PausedChecks(const PausedChecks &) = delete;
    PausedChecks &operator=(const PausedChecks &) = delete;

    static void resume() { jet::pausePageChecks(false); }
    bool rescued() const { return m_rescued; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_end = false;
    std::atomic<bool> m_rescued{false};
    std::thread m_watchdog;
};
