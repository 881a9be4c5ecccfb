// A second process for the tests of exclusive use: the test program itself,
// started again with
//   --hold <path>   open the file, add a row to table s, print "ready",
//                   then wait for a line on stdin before closing;
//   --try <path>    try to open the file, print the error number (0 = opened).
// Use OTHER_PROCESS_TEST_MAIN(TestClass) in place of QTEST_MAIN.
#pragma once

#include "platform/jet/jet.h"

#include <QtTest>
#include <cstdio>
#include <iostream>
#include <string>

namespace otherprocess {

inline int childMain(const QString &mode, const QString &path)
{
    jet::Error error;
    auto db = jet::Database::open(path, &error);
    if (mode == QLatin1String("--try")) {
        std::printf("%d\n", db ? 0 : error.number);
        return 0;
    }
    if (!db) {
        std::printf("failed %d\n", error.number);
        return 1;
    }
    db->execute("INSERT INTO s (v) VALUES (2);");
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

inline bool isChildCall(const QStringList &args)
{
    return args.size() == 3 && (args.at(1) == QLatin1String("--hold") || args.at(1) == QLatin1String("--try"));
}

// Each wait below lasts until the other process answers or ends, however
// long a loaded machine takes: its answer is the event waited for, and a
// process that hangs is ended by the test's own time limit.

// What another process gets when it opens path now: 0 when it opened the
// file, else the error number; -1 when the process gave no answer.
inline int openInOtherProcess(const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--try"), path});
    if (!child.waitForFinished(-1))
        return -1;
    bool ok = false;
    const int number = child.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? number : -1;
}

// Starts a process that holds path open; false when it did not get it.
inline bool startHolder(QProcess &holder, const QString &path)
{
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), path});
    while (!holder.canReadLine() && holder.waitForReadyRead(-1)) {
    }
    return holder.readLine().trimmed() == "ready";
}

// Tells the holder to close the file and waits for its end: true when it
// ended normally.
inline bool releaseHolder(QProcess &holder)
{
    holder.write("done\n");
    holder.closeWriteChannel();
    if (holder.state() != QProcess::NotRunning && !holder.waitForFinished(-1))
        return false;
    return holder.exitStatus() == QProcess::NormalExit && holder.exitCode() == 0;
}

} // namespace otherprocess

#define OTHER_PROCESS_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char **argv)                                                          \
    {                                                                                        \
        QCoreApplication app(argc, argv);                                                    \
        if (otherprocess::isChildCall(app.arguments()))                                      \
            return otherprocess::childMain(app.arguments().at(1), app.arguments().at(2));    \
        TestClass test;                                                                      \
        return QTest::qExec(&test, argc, argv);                                              \
    }
