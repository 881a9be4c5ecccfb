#include "sampledatabase.h"

#include "testenv.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "database/newdatabase.h"
#include "platform/jet/jet.h"
#include "platform/ui/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace sampledb {

QString SourceShippedFolder()
{
    // From the build, not from __FILE__: a compiler cache may make that path relative.
    return QStringLiteral(DIVO_SHIPPED_DIR);
}

namespace {

QString templateFile(bool withShippedFiles)
{
    // These statics last until the test program ends, so each template is made on the first call
    // only; a failed creation leaves its path empty and is tried again on the next call.
    static QTemporaryDir dir;
    static QString paths[2];
    QString &path = paths[withShippedFiles ? 1 : 0];
    if (path.isEmpty() && dir.isValid()) {
        // Made in an environment of its own, whose end puts the clock back
        // to the system's: the caller's fixed time is set again afterwards.
        const QDateTime callersNow = ui::now();
        {
            TestEnv env(TestEnv::defaultNow(), withShippedFiles ? SourceShippedFolder() : QString());
            jet::setDurableWrites(false);
            const QString file =
                dir.filePath(withShippedFiles ? QStringLiteral("shipped.mdb") : QStringLiteral("plain.mdb"));
            if (database::CreateNewDatabase(file, false)) {
                core::CloseDatabase();
                path = file;
            }
        }
        ui::setClockSource([callersNow] { return callersNow; });
    }
    return path;
}

} // namespace

bool OpenCopy(TestEnv &env, bool withShippedFiles)
{
    const QString sample = templateFile(withShippedFiles);
    const QString path = env.path(QStringLiteral("sample.mdb"));
    if (sample.isEmpty() || !QFile::copy(sample, path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    core::Db = jet::Database::open(path);
    core::DatabasePath = path;
    // The flag follows whether the Jet layer returned a database, so a failed open leaves the flag
    // false.
    core::DatabaseOpenFlag = core::Db != nullptr;
    return core::DatabaseOpenFlag;
}

} // namespace sampledb

StandInMainWindow::StandInMainWindow()
{
    frame::Elements e;
    e.setStatus = [this](const QString &text) { statusTexts << text; };
    // With no status text yet, index -1 gives QList::value's default, an empty string.
    e.status = [this] { return statusTexts.value(statusTexts.size() - 1); };
    e.rowActionMenu = &rowMenu_;
    e.mainWindow = &mainWindow_;
    frame::RegisterMainWindow(e);
}

StandInMainWindow::~StandInMainWindow()
{
    frame::UnregisterMainWindow(&mainWindow_);
    core::CloseDatabase();
    core::ResetGlobals();
}
