// What the file tests read of a folder or a file, and the plain write they
// make a file's old content with.
#pragma once

#include "platform/jet/jetworkfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Work files and their journals left in a folder.
inline QStringList workFiles(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (jet::IsWorkFileName(name))
            found << name;
    return found;
}

// Sets the file's time of change long back, so that a later write of it
// shows (writtenSinceBackdated); false when it cannot be set.
inline const QDateTime kBackdated{QDate(2001, 1, 1), QTime(12, 0)};

inline bool backdate(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(kBackdated, QFileDevice::FileModificationTime);
}

inline bool writtenSinceBackdated(const QString &path)
{
    return QFileInfo(path).lastModified() != kBackdated;
}
