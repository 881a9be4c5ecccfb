// The page check of an open file run behind the work: SQLite's quick check
// on a read-only connection of its own, in a thread of its own.
//
// The check's connection takes no locks (the working connection holds the
// file exclusively). That is sound because nothing reaches the file before
// the answer is in: the working connection reaches its file through the
// layer's own file system (jetwritehold.h), whose file holds every write
// and truncation until the check has answered, whatever route the write
// takes. A write that waits tells the wait notifier
// (setPageCheckWaitNotifier), so the program can say why it waits.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace jet::detail {

class PageChecker {
public:
    // Opens the check's connection on the file at once and checks the file
    // in a thread of its own. Null when that connection cannot be had (no
    // file descriptor or no memory left): the caller checks another way.
    static std::shared_ptr<PageChecker> start(const QString &path);
    ~PageChecker();   // cancels a check still running
    PageChecker(const PageChecker &) = delete;
    PageChecker &operator=(const PageChecker &) = delete;

    // Pending until the check has answered; a cancelled check stays Pending.
    // Unchecked when it could not run to its end even when tried again.
    PageCheck state() const;
    // Waits for the answer, at most timeoutMs milliseconds (-1: as long as it
    // takes); the state then. A cancelled check returns at once.
    PageCheck wait(int timeoutMs = -1) const;
    // Waits as long as it takes; a wait longer than a moment is told to the
    // wait notifier as it begins and as it ends.
    PageCheck await() const;
    // Stops a running check; its answer is never given.
    void cancel();

    struct Shared;   // what the check's thread shares with its owner

private:
    explicit PageChecker(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> m_shared;
};

// Tells the wait notifier that the program waits for a check (or no longer).
void TellWait(bool waiting);

// SQLite's quick check on db, on this thread: Sound, Damaged (the check
// found damage, or the file could not be read), or Unchecked when the check
// could not run (no memory, interrupted).
PageCheck QuickCheck(sqlite3 *db);

} // namespace jet::detail
