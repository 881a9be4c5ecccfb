// The event log: entry format, creation, rotation to the backup.
#include "core/eventlog.h"
#include "testenv.h"

#include <QFile>
#include <QtTest>

using namespace core;

namespace {

// A missing or unreadable file reads as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A log of exactly `bytes` bytes.
void fillLog(const QString &path, qint64 bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // resize sets the length directly, so the log reaches the size without any entry being
    // written.
    QVERIFY(f.resize(bytes));
}

} // namespace

class TestEventLog : public QObject {
    Q_OBJECT
private slots:
    void entryFormat_data();
    void entryFormat();
    void entriesAppend();
    void rotation_data();
    void rotation();
    void unwritableLogIsIgnored();
};

// Each entry is the date as dd.MM.yyyy, then the time in parentheses with an unpadded hour, a
// colon and a space, the text as given, and bytes 10 13 10.
void TestEventLog::entryFormat_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("window opening") << QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)) << "Открытие окна Дети (4)"
                                    << QByteArray("15.03.2024 (9:05:07): Открытие окна Дети (4)\n\r\n");
    QTest::newRow("empty text") << QDateTime(QDate(2023, 12, 1), QTime(23, 59, 0)) << ""
                                << QByteArray("01.12.2023 (23:59:00): \n\r\n");
    QTest::newRow("menu caption keeps &") << QDateTime(QDate(2024, 1, 2), QTime(0, 0, 1)) << "&Дети"
                                          << QByteArray("02.01.2024 (0:00:01): &Дети\n\r\n");
}

void TestEventLog::entryFormat()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    TestEnv env(now);
    // The environment starts without a log, so WriteLog creates it.
    QVERIFY(!QFile::exists(EventLogPath()));
    WriteLog(text);
    QCOMPARE(readAll(EventLogPath()), line);
    // The log lies in the environment's data folder under the name logger.
    QCOMPARE(EventLogPath(), env.dataFolder() + QStringLiteral("/logger"));
}

void TestEventLog::entriesAppend()
{
    TestEnv env;
    WriteLog(QStringLiteral("один"));
    WriteLog(QStringLiteral("два"));
    // The final 10 leaves an empty last part after the split, which makes five parts.
    const QList<QByteArray> lines = readAll(EventLogPath()).split('\n');
    // Every entry ends in 10 13 10, so the split leaves "\r" between entries.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).endsWith("): один"));
    QCOMPARE(lines.at(1), QByteArray("\r"));
    QVERIFY(lines.at(2).endsWith("): два"));
}

// 15733882 bytes round to 15.00 MB and stay; from 15733883 bytes (15.01 MB)
// the log becomes the backup.
void TestEventLog::rotation_data()
{
    // 15 MB is 15728640 bytes and 15.005 MB is 15733882.88 bytes. So 15733882 lies just below the
    // rounding point and 15733883 just above it.
    QTest::addColumn<qint64>("sizeAfterEntry");
    QTest::addColumn<bool>("rotates");
    QTest::newRow("15733882 stays") << qint64(15733882) << false;
    QTest::newRow("15733883 rotates") << qint64(15733883) << true;
    QTest::newRow("well above rotates") << qint64(16000000) << true;
}

void TestEventLog::rotation()
{
    QFETCH(qint64, sizeAfterEntry);
    QFETCH(bool, rotates);
    TestEnv env;
    const QString text = QStringLiteral("последняя запись");
    // The clock reads 15.03.2024 10:00:00, as the expected text shows. The entry is counted in
    // UTF-8 bytes, so the filler plus the entry comes to exactly sizeAfterEntry.
    const QByteArray entry = "15.03.2024 (10:00:00): " + text.toUtf8() + "\n\r\n";
    fillLog(EventLogPath(), sizeAfterEntry - entry.size());
    // The 10-byte backup shows whether rotation replaced it.
    fillLog(EventLogBackupPath(), 10);   // an older backup generation

    WriteLog(text);
    if (!rotates) {
        QCOMPARE(QFileInfo(EventLogPath()).size(), sizeAfterEntry);
        QCOMPARE(QFileInfo(EventLogBackupPath()).size(), qint64(10));
        return;
    }
    // After rotation no log exists until the next entry. The whole log, crossing entry included,
    // has replaced the old backup.
    QVERIFY(!QFile::exists(EventLogPath()));
    const QByteArray backup = readAll(EventLogBackupPath());
    QCOMPARE(backup.size(), sizeAfterEntry);
    QVERIFY(backup.endsWith(entry));   // the entry that crossed the limit is kept
    // The next entry starts a new log holding only itself, and the backup keeps its size.
    WriteLog(QStringLiteral("новый журнал"));
    QCOMPARE(readAll(EventLogPath()), QByteArray("15.03.2024 (10:00:00): новый журнал\n\r\n"));
    QCOMPARE(QFileInfo(EventLogBackupPath()).size(), sizeAfterEntry);
}

void TestEventLog::unwritableLogIsIgnored()
{
    TestEnv env;
    // A folder where the log file should be: nothing can be written, nothing fails.
    QVERIFY(QDir().mkpath(EventLogPath()));
    WriteLog(QStringLiteral("текст"));
    // The folder is still there: WriteLog neither removes nor replaces it.
    QVERIFY(QFileInfo(EventLogPath()).isDir());
}

QTEST_MAIN(TestEventLog)
#include "tst_eventlog.moc"
