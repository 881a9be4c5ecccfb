// The surroundings of the services' tests: the temporary folders and
// settings of a TestEnv, the program title, a main window registered with
// the frame whose status text the test can read, and the cipher hooks with a
// pass phrase of the test.
#pragma once

#include "scriptedmessages.h"
#include "testenv.h"

#include "core/frame.h"
#include "core/globals.h"
#include "platform/crypto/cipher.h"
#include "services/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtTest>

// Writes a small file, making its folder when missing.
inline void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ServicesFixture {
public:
    static QString passPhrase() { return QStringLiteral("test pass phrase of this run"); }

    explicit ServicesFixture(QWidget *mainWindow = nullptr) : main_(mainWindow ? mainWindow : &ownMain_)
    {
        core::ProgramTitle = QStringLiteral("Зелбрин DIVO");
        frame::Elements e;
        e.setStatus = [this](const QString &t) { status = t; };
        e.status = [this] { return status; };
        e.mainWindow = main_;
        frame::RegisterMainWindow(e);
        services::Hooks hooks;
        hooks.decryptServicePassword = [](const QString &s) { return crypto::DecryptText(s, passPhrase()); };
        hooks.showSettingsDialog = [this] {
            ++settingsShown;
            if (onSettings)
                onSettings();
        };
        services::setHooks(hooks);
    }
    ~ServicesFixture()
    {
        services::setHooks({});
        frame::UnregisterMainWindow(main_);
        core::ResetGlobals();
    }

    static QString encipher(const QString &plain) { return crypto::EncryptText(plain, passPhrase()); }

    TestEnv env;
    QString status;
    int settingsShown = 0;
    std::function<void()> onSettings;

private:
    QWidget ownMain_;
    QWidget *main_;
};
