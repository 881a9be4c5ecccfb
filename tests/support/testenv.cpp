/*
 * Implements the test environment. The constructor lays out a data folder, a shipped folder and a
 * settings file in a temporary folder, points the ui layer at them while keeping the previous
 * values, fixes the clock, and installs recorders for processes, modal dialogs and message boxes.
 * The destructor undoes these steps in exact reverse order. Messages go first, so unused scripts
 * fail while the test function is still current.
 */
#include "testenv.h"

#include "scriptedmessages.h"

#include "platform/ui/clock.h"
#include "platform/ui/folders.h"
#include "platform/ui/settings.h"

#include <QDialog>
#include <QDir>
#include <QtTest>

TestEnv::TestEnv(const QDateTime &now, const QString &shippedFolder, std::source_location where)
    : where_(where)
{
    QDir root(dir_.path());
    root.mkpath(QStringLiteral("data"));
    // An empty argument makes an empty shipped folder inside the temporary one; a given folder is
    // used as it is and is not created.
    if (shippedFolder.isEmpty()) {
        root.mkpath(QStringLiteral("shipped"));
        shipped_ = root.filePath(QStringLiteral("shipped"));
    } else {
        shipped_ = shippedFolder;
    }
    previousShipped_ = ui::setShippedFolder(shipped_);
    previousData_ = ui::setDataFolder(root.filePath(QStringLiteral("data")));
    previousSettings_ = ui::setSettingsFile(root.filePath(QStringLiteral("settings.ini")));
    setNow(now);

    previousProcess_ = ui::setProcessHandler([this](const ui::ProcessRequest &r) {
        processes_.append(r);
        return processResult_;
    });
    previousModal_ = ui::setModalHandler([this](QDialog *d) {
        unhandledDialogs_.append(d->windowTitle());
        d->reject();
    });
    // No message box is expected unless the test scripts one.
    messages_ = std::make_unique<ScriptedMessages>(std::initializer_list<ui::Button>{}, where);
}

TestEnv::~TestEnv()
{
    messages_.reset();
    if (!unhandledDialogs_.isEmpty() && QTest::currentTestFunction()) {
        const QByteArray report =
            ("modal dialog shown without a test handler: " + unhandledDialogs_.join(QStringLiteral(", "))).toUtf8();
        QTest::qFail(report.constData(), where_.file_name(), int(where_.line()));
    }
    ui::setModalHandler(std::move(previousModal_));
    ui::setProcessHandler(std::move(previousProcess_));
    // The clock goes back to the system's own rather than to an earlier source, which is why a
    // nested environment's end drops any fixed time of its caller.
    ui::setClockSource({});
    ui::setSettingsFile(previousSettings_);
    ui::setDataFolder(previousData_);
    ui::setShippedFolder(previousShipped_);
}

QString TestEnv::path(const QString &relative) const
{
    return relative.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(relative);
}

QString TestEnv::dataFolder() const
{
    return path(QStringLiteral("data"));
}

QString TestEnv::shippedFolder() const
{
    return shipped_;
}

QString TestEnv::settingsFile() const
{
    return path(QStringLiteral("settings.ini"));
}

void TestEnv::setNow(const QDateTime &now)
{
    ui::setClockSource([now] { return now; });
}
