#include "core/filemessages.h"

namespace core {

std::optional<ui::FileCause> FileCauseOf(const jet::Error &error)
{
    using ui::FileCause;
    // The system's own cause comes first where the layer's number says only
    // which kind of step failed (a write is a "disk error" whatever refused
    // it); the numbers that name the condition itself stand.
    const bool numberNamesIt = error.number == jet::ErrOpenedElsewhere || error.number == jet::ErrFileMoved
                               || error.number == jet::ErrDatabaseDamaged || error.number == jet::ErrNotADatabase;
    if (const FileCause cause = ui::causeOfErrno(error.systemError);
        !numberNamesIt && error.systemError != 0 && cause != FileCause::Unknown)
        return cause;
    switch (error.number) {
    case jet::ErrDiskFull: return FileCause::NoSpace;
    case jet::ErrDiskIO: return FileCause::DiskError;
    case jet::ErrFileInUse: return FileCause::InUse;
    case jet::ErrOpenedElsewhere: return FileCause::InUseByProgram;
    case jet::ErrDatabaseDamaged:
    case jet::ErrNotADatabase: return FileCause::Damaged;
    case jet::ErrFileNotFound: return FileCause::NotFound;
    case jet::ErrFileMoved: return FileCause::Removed;   // or replaced: the look at the disk tells
    case jet::ErrUpdateNotSupported: return FileCause::NoAccess;
    case 3044:   // invalid path: a folder missing or closed to the user
    case 3051:   // the file could not be opened
        return FileCause::Unknown;   // the look at the disk tells which
    default: return std::nullopt;
    }
}

QString ErrorDescription(const jet::Error &error, ui::FileRole role, const QString &path)
{
    if (error.described)
        return error.description;
    if (const std::optional<ui::FileCause> cause = FileCauseOf(error))
        return ui::fileProblem(role, path, *cause);
    return error.description;
}

QString DatabaseFileProblem(const jet::Error &error, ui::FileRole role, const QString &path)
{
    if (error.described)
        return error.description;
    if (const std::optional<ui::FileCause> cause = FileCauseOf(error))
        return ui::fileProblem(role, path, *cause);
    return QStringLiteral("Ошибка: ") + QString::number(error.number) + QLatin1Char(' ') + error.description;
}

} // namespace core
