// The event log: one dated line per entry in "logger" in the per-user data
// folder, so that technical support can follow what the user did. The log
// never interrupts the user: every failure is ignored.
#pragma once

#include <QString>

namespace core {

// Appends date + " (" + time + "): " + text + character 10 as one line of
// the file (the line itself ends in CR LF), in UTF-8. When the file then is
// larger than 15 MB (its size in megabytes rounded to two places) it becomes
// "logger_backup", replacing the older backup; the next entry starts a new
// log.
void WriteLog(const QString &text);

// The two files, in the data folder.
QString EventLogPath();
QString EventLogBackupPath();

} // namespace core
