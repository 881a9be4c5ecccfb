/*
 * Refuses a file that an open connection of this program holds, after a warning box that names the
 * path in native form; any other path passes.
 */
#include "core/userfile.h"

#include "platform/jet/jet.h"
#include "platform/ui/messagebox.h"

#include <QDir>

namespace core {

QString WorkingDatabaseChosenText(const QString &path)
{
    return QStringLiteral("Файл ") + QDir::toNativeSeparators(path)
           + QStringLiteral(" - это открытая рабочая база данных программы. Выберите другой файл.");
}

bool UserFileAllowed(const QString &path)
{
    if (!jet::IsOpenDatabaseFile(path))
        return true;
    ui::messageBox(WorkingDatabaseChosenText(path), ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}

} // namespace core
