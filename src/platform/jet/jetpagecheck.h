// The page check of an open file run behind the work: SQLite's quick check
// on a read-only connection of its own, in a thread of its own. The
// connection takes no locks (the working connection holds the file
// exclusively), which is sound because the working connection writes nothing
// to the file before the answer is in: its commits wait for it, and its
// cache never spills pages into the file meanwhile.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <memory>

namespace jet::detail {

class PageChecker {
public:
    // Starts checking the file at path.
    static std::shared_ptr<PageChecker> start(const QString &path);
    ~PageChecker();   // cancels a check still running
    PageChecker(const PageChecker &) = delete;
    PageChecker &operator=(const PageChecker &) = delete;

    // Pending until the check has answered; a cancelled check stays Pending.
    PageCheck state() const;
    // Waits for the answer, at most timeoutMs milliseconds (-1: as long as it
    // takes); the state then.
    PageCheck wait(int timeoutMs = -1) const;
    // Stops a running check; its answer is never given.
    void cancel();

    struct Shared;   // what the check's thread shares with its owner

private:
    explicit PageChecker(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> m_shared;
};

} // namespace jet::detail
