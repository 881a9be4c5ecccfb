// The environment every test runs in: a temporary folder holding the data
// folder, the shipped folder and the settings file; the clock fixed; message
// boxes, modal dialogs and external programs caught. Everything is restored
// when the fixture goes.
#pragma once

#include "platform/ui/modal.h"
#include "platform/ui/process.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include <source_location>

class ScriptedMessages;

class TestEnv {
public:
    static QDateTime defaultNow() { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); }

    // shippedFolder: where the shipped files are read (for example the
    // source tree's); empty for an empty folder inside the temporary one.
    explicit TestEnv(const QDateTime &now = defaultNow(), const QString &shippedFolder = {},
                     std::source_location where = std::source_location::current());
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    bool isValid() const { return dir_.isValid(); }
    // A path inside the temporary folder.
    QString path(const QString &relative = {}) const;
    QString dataFolder() const;
    QString shippedFolder() const;
    QString settingsFile() const;

    void setNow(const QDateTime &now);

    // Programs started and documents opened through the process seam;
    // nothing is really started.
    const QList<ui::ProcessRequest> &processes() const { return processes_; }
    // The answer the recorder gives (true: "started").
    void setProcessResult(bool started) { processResult_ = started; }

    // A modal dialog shown while no test handler is installed is rejected
    // and counted here; it fails the test at the end.
    int unhandledDialogs() const { return int(unhandledDialogs_.size()); }

private:
    QTemporaryDir dir_;
    QString shipped_;
    QString previousShipped_;
    QString previousData_;
    QString previousSettings_;
    QList<ui::ProcessRequest> processes_;
    bool processResult_ = true;
    ui::ProcessHandler previousProcess_;
    ui::ModalHandler previousModal_;
    QStringList unhandledDialogs_;
    std::unique_ptr<ScriptedMessages> messages_;
    std::source_location where_;
};
