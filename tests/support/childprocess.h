// A second process of the test program itself, for the tests of what two
// processes do to one file: started with arguments its main() answers, told
// to go on by a line on its input, or killed as a power cut would end it.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess()
    {
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }

    // Starts it; stopAt names the step where it ends itself (DIVO_STOP_AT).
    bool start(const QStringList &arguments, const QByteArray &stopAt = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!stopAt.isEmpty())
            environment.insert(QStringLiteral("DIVO_STOP_AT"), QString::fromLatin1(stopAt));
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
        return m_process.waitForStarted(30000);
    }
    // The next line it prints, trimmed; "" when none comes within ms.
    QString line(int ms = 30000)
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(ms)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Sends the line it waits for, and no more input.
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("\n");
        m_process.closeWriteChannel();
    }
    // Ends it at once, as a kill would.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    // Waits for its end: its exit code, -1 when it crashed or hung.
    int finish()
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Every line it prints until its end.
    QStringList rest()
    {
        finish();
        return QString::fromUtf8(m_process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
};
