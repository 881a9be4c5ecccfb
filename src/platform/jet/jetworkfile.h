// Temporary files of the commands that copy or replace a database file.
//
// Each has a name of its own beside its target ("<target>.<purpose>.<pid>-
// <random>-tmp"), so a file or a journal left by an interrupted run is never
// taken for the file of a later one. While the object lives, its file is
// marked as in use by an open-file-description lock on a byte far past any
// byte SQLite locks; the kernel drops the mark when the process ends, however
// it ends. A file without the mark belongs to no running process: the next
// run of a command, or the next start, removes it with its journals.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <memory>

namespace jet {

class WorkFile {
public:
    // A new empty file (readable by its owner only) beside target; null
    // with the reason when the folder takes no new file.
    static std::unique_ptr<WorkFile> create(const QString &target, const QString &purpose, Error *error = nullptr);
    // Removes the file and its journals, unless it was renamed away.
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;

    QString path() const { return m_path; }

private:
    WorkFile(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd;
    QString m_path;
};

// Whether name is the name of a work file or of one of its journals.
bool IsWorkFileName(const QString &name);

// Removes the work files in folder (with their journals) that no running
// process holds, and journals whose work file is gone; how many files went.
int RemoveStaleWorkFiles(const QString &folder);

} // namespace jet
