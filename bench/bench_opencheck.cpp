// Times the program's start on a database that holds five years of journals
// of 150 children (or the count given as the first argument) against the
// start on a new empty database, with the program's page check of the file
// alone, and how long after the start a damaged copy of the file is found
// damaged. Every timed run is checked to have done its work.
#include "benchjournals.h"
#include "benchtiming.h"
#include "core/dbaccess.h"
#include "core/startup.h"
#include "database/opencheck.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainhooks.h"
#include "platform/jet/jet.h"
#include "platform/jet/jetpagecheck.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QDir>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <filesystem>

namespace {

// The program's start as a user sees it, without the splash: the start
// routine with the program's own hooks, to the main window shown and the
// events after it handled. The window and the database are closed again
// afterwards. False when no main window came up.
bool startProgram(const QString &path)
{
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    core::StartHooks hooks = mainwindow::StartHooks();
    hooks.showSplashModal = nullptr;
    hooks.showSplashModeless = nullptr;
    const bool started = core::StartProgram(hooks, {});
    QApplication::processEvents();
    return started;
}

void closeProgram()
{
    if (QWidget *window = mainwindow::MainWindowInstance())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::CloseDatabase();
}

// As a new process finds a file: the layer skips the page check of a file it
// closed sound itself and finds unchanged.
void touch(const QString &path)
{
    std::filesystem::last_write_time(QFile::encodeName(path).toStdString(),
                                     std::filesystem::file_time_type::clock::now());
}

// The page check alone, as the program runs it: SQLite's quick check on a
// read-only connection of its own that knows the program's text order (a
// plain connection cannot check the program's indexes). True when it found
// the file sound.
bool pageCheck(const QString &path)
{
    return jet::detail::PageChecker::start(path)->wait() == jet::PageCheck::Sound;
}

// A copy of path with one page in the middle of the file overwritten.
bool damagedCopy(const QString &path, const QString &copy)
{
    if (!QFile::copy(path, copy))
        return false;
    QFile file(copy);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.seek((file.size() / 4096 / 2) * 4096);
    return file.write(QByteArray(4096, '\x5a')) == 4096;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int children = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 150;
    const int rounds = bench::Rounds(5);
    QTextStream out(stdout);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    ui::setDataFolder(dir.filePath(QStringLiteral("data")));
    ui::setSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    QElapsedTimer sinceStart;
    double damageFoundAt = -1;
    ui::setMessageHandler([&](const ui::Message &m) {
        if (damageFoundAt < 0 && m.text.contains(QStringLiteral("повреждён")))
            damageFoundAt = double(sinceStart.nsecsElapsed()) / 1e6;
        else if (!m.text.contains(QStringLiteral("повреждён")) && !m.text.contains(QStringLiteral("невозможна")))
            out << "message: " << m.text << Qt::endl;
        return ui::Button::Ok;   // the start's offer of another file then ends it
    });
    for (const QString &file : {path, empty}) {
        if (!database::OpenCheckUpgradeDatabase(file, true) || !database::OpenCheckUpgradeDatabase(file, false))
            return 1;
    }
    {
        auto db = jet::Database::open(path);
        if (!db || !bench::FillJournals(*db, children)) {
            out << "cannot fill the database" << Qt::endl;
            return 1;
        }
    }
    out << "five years of journals, " << children << " children: " << QFileInfo(path).size() / 1024 << " KB"
        << Qt::endl;

    // A check that finds the file damaged (or cannot read it) is no figure.
    if (!pageCheck(path) || !pageCheck(empty)) {
        out << "the page check does not find the files sound" << Qt::endl;
        return 1;
    }
    bool failed = false;
    const auto start = [&](const QString &file) {
        touch(file);
        return [&failed, file] {
            failed = !startProgram(file) || failed;
            closeProgram();
            touch(file);
        };
    };
    out << "the start to a usable main window, without the splash:" << Qt::endl;
    bench::Compare(out, {QStringLiteral("start on a new empty database"), start(empty)},
                   {{QStringLiteral("start on the journals"), start(path)},
                    {QStringLiteral("the page check alone (the program's, on its read-only connection)"),
                     [&] { failed = !pageCheck(path) || failed; }}},
                   rounds);
    if (failed)
        out << "a start did not show the main window, or the page check did not find the file sound" << Qt::endl;

    // Damage: from the start's beginning to the message that says so.
    if (!damagedCopy(path, damaged))
        return 1;
    bench::Times found;
    for (int round = 0; round < std::min(rounds, 3); ++round) {
        damageFoundAt = -1;
        touch(damaged);
        sinceStart.start();
        startProgram(damaged);
        while (damageFoundAt < 0 && sinceStart.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        closeProgram();
        if (damageFoundAt < 0) {
            out << "the damaged file was NOT found damaged within 30 s" << Qt::endl;
            return 2;
        }
        found.ms.append(damageFoundAt);
    }
    out << "damage found after: min " << bench::Ms(found.min()) << " ms, median " << bench::Ms(found.median())
        << " ms from the start's beginning" << Qt::endl;
    return failed ? 2 : 0;
}
