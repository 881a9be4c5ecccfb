// The hold on a working connection's writes: the layer's own SQLite file
// system, through which the working connection reaches its database file.
// Every write and truncation of that file, whatever route it takes (a
// commit, VACUUM, an online backup into the connection, a spilled cache, a
// change of the journal mode), first passes the hold, which waits for the
// page check behind the work (jetpagecheck.h) to answer.
#pragma once

#include "platform/jet/jetpagecheck.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <mutex>

struct sqlite3;

namespace jet::detail {

// What every write of a working connection to its file passes: the check
// the write waits for, and a count of the writes, so a verdict is acted on
// only while the file is as the check found it.
class WriteHold {
public:
    // The check the file's writes wait for from now on (null: none).
    void setCheck(std::shared_ptr<PageChecker> checker);
    std::shared_ptr<PageChecker> check() const;
    // Called before each write or truncation of the file: waits for the
    // check's answer, then counts the write.
    void beforeWrite();
    // Writes and truncations of the file so far.
    quint64 writes() const { return m_writes; }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<PageChecker> m_check;
    std::atomic<quint64> m_writes{0};
};

// Opens a working connection (sqlite3_open_v2 with these flags) through the
// layer's file system: its database file passes hold before every write.
int OpenHeld(const QByteArray &path, sqlite3 **db, int flags, std::shared_ptr<WriteHold> hold);

} // namespace jet::detail
