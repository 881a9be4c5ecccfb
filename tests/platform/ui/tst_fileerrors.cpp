// The one mapping from what the system reports about a file to what the
// user reads: errno values, Qt's texts and SQLite's codes to causes, and
// each cause and role to a Russian text that names the file and says what
// to do.
#include "platform/ui/fileerrors.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sqlite3.h>

using ui::FileCause;
using ui::FileRole;

// Most cases only feed values to the mapping functions; fileDeviceErrors and diagnosis also make
// paths under a QTemporaryDir that is removed when the case ends.
class TestFileErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives an errno value, an SQLite result code and the cause both must map to; -1
    // marks a side the row does not test.
    void causes_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("sqlite");
        QTest::addColumn<FileCause>("cause");
        QTest::newRow("no space") << ENOSPC << SQLITE_FULL << FileCause::NoSpace;
        QTest::newRow("quota") << EDQUOT << SQLITE_FULL << FileCause::NoSpace;
        QTest::newRow("read-only disk") << EROFS << -1 << FileCause::ReadOnlyDisk;
        QTest::newRow("no access") << EACCES << SQLITE_PERM << FileCause::NoAccess;
        // EPERM and SQLITE_READONLY count as NoAccess; ReadOnlyDisk comes only from EROFS.
        QTest::newRow("not permitted") << EPERM << SQLITE_READONLY << FileCause::NoAccess;
        QTest::newRow("too large") << EFBIG << -1 << FileCause::TooLarge;
        QTest::newRow("missing") << ENOENT << -1 << FileCause::NotFound;
        QTest::newRow("no medium") << ENOMEDIUM << -1 << FileCause::NotFound;
        QTest::newRow("busy") << EBUSY << SQLITE_BUSY << FileCause::InUse;
        QTest::newRow("locked") << ETXTBSY << SQLITE_LOCKED << FileCause::InUse;
        QTest::newRow("disk error") << EIO << SQLITE_IOERR_WRITE << FileCause::DiskError;
        QTest::newRow("damaged") << -1 << SQLITE_CORRUPT << FileCause::Damaged;
        QTest::newRow("not a database") << -1 << SQLITE_NOTADB << FileCause::Damaged;
        QTest::newRow("name taken") << EEXIST << -1 << FileCause::Exists;
        QTest::newRow("name too long") << ENAMETOOLONG << -1 << FileCause::NameTooLong;
        QTest::newRow("no descriptor left") << EMFILE << -1 << FileCause::NoResources;
        QTest::newRow("no descriptor left in the system") << ENFILE << -1 << FileCause::NoResources;
        QTest::newRow("no memory") << ENOMEM << SQLITE_NOMEM << FileCause::NoResources;
        // Extended codes are given: SQLITE_IOERR_WRITE maps to DiskError and SQLITE_IOERR_NOMEM to
        // NoResources, so the low byte shared with SQLITE_IOERR does not decide the cause alone.
        QTest::newRow("no memory for a read") << -1 << SQLITE_IOERR_NOMEM << FileCause::NoResources;
        QTest::newRow("network file gone stale") << ESTALE << -1 << FileCause::Network;
        QTest::newRow("network timed out") << ETIMEDOUT << -1 << FileCause::Network;
        QTest::newRow("network host down") << EHOSTDOWN << -1 << FileCause::Network;
        QTest::newRow("network not connected") << ENOTCONN << -1 << FileCause::Network;
        QTest::newRow("disk refuses locks") << ENOLCK << -1 << FileCause::NoLocks;
        // EINVAL and plain SQLITE_ERROR fall through to Unknown.
        QTest::newRow("anything else") << EINVAL << SQLITE_ERROR << FileCause::Unknown;
    }
    void causes()
    {
        QFETCH(int, error);
        QFETCH(int, sqlite);
        QFETCH(FileCause, cause);
        // A negative value skips that side. For text, qt_error_string turns the errno into the
        // system's message with a prefix in front; the text check runs only for known causes, so
        // the message for EINVAL is never required to give Unknown.
        if (error >= 0) {
            QCOMPARE(ui::causeOfErrno(error), cause);
            // Qt's file classes keep only the system's text.
            if (cause != FileCause::Unknown)
                QCOMPARE(ui::causeOfText(QStringLiteral("Cannot open x: ") + qt_error_string(error)), cause);
        }
        if (sqlite >= 0)
            QCOMPARE(ui::causeOfSqlite(sqlite), cause);
    }

    void fileDeviceErrors()
    {
        QTemporaryDir dir;
        // The folder нет does not exist, so opening for writing fails and causeOf reads NotFound
        // from the QFile's error.
        QFile missing(dir.filePath(QStringLiteral("нет/файл.xml")));
        QVERIFY(!missing.open(QIODevice::WriteOnly));
        QCOMPARE(ui::causeOf(missing), FileCause::NotFound);
        // diagnose keeps the NotFound the QFile reported.
        QCOMPARE(ui::diagnose(missing.fileName(), true, ui::causeOf(missing)), FileCause::NotFound);
    }

    // Every text is Russian (only the path has Latin letters), names the
    // file and ends with what to do.
    void textsNameTheFileInRussian_data()
    {
        QTest::addColumn<FileCause>("cause");
        QTest::addColumn<FileRole>("role");
        // Crosses the 17 causes listed with the 5 roles, 85 rows in all, each named by the two
        // enum numbers.
        for (const FileCause cause :
             {FileCause::Unknown, FileCause::NoSpace, FileCause::ReadOnlyDisk, FileCause::NoAccess, FileCause::TooLarge,
              FileCause::NotFound, FileCause::InUse, FileCause::InUseByProgram, FileCause::Exists,
              FileCause::NameTooLong, FileCause::NoResources, FileCause::Network, FileCause::Damaged,
              FileCause::DiskError, FileCause::Removed, FileCause::Replaced, FileCause::NoLocks})
            for (const FileRole role : {FileRole::WorkingDatabase, FileRole::Source, FileRole::Target,
                                        FileRole::TargetFolder, FileRole::DataFolder})
                QTest::addRow("cause %d, role %d", int(cause), int(role)) << cause << role;
    }
    void textsNameTheFileInRussian()
    {
        QFETCH(FileCause, cause);
        QFETCH(FileRole, role);
        // The path itself has Latin letters, so the check below removes it before looking for any.
        const QString path = QStringLiteral("/media/usb/kelmo.mdb");
        const QString text = ui::fileProblemText(cause, role, path);
        QVERIFY2(text.contains(path), qPrintable(text));
        // A copy is made so that remove() leaves text whole for the failure message.
        QVERIFY2(!QString(text).remove(path).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
        // Each text ends with a full stop and begins with a capital letter.
        QVERIFY2(text.endsWith(QLatin1Char('.')), qPrintable(text));
        QVERIFY2(text.at(0).isUpper(), qPrintable(text));
    }

    // Exact texts for chosen pairs; the same cause reads differently by role, as NoSpace does for
    // the working database, a target and the data folder.
    void textsOfTheCases_data()
    {
        QTest::addColumn<FileCause>("cause");
        QTest::addColumn<FileRole>("role");
        QTest::addColumn<QString>("text");
        QTest::newRow("working disk full")
            << FileCause::NoSpace << FileRole::WorkingDatabase
            << "Недостаточно места на диске: диск рабочей базы данных (/d/kelmo.mdb) заполнен. Освободите на нем место "
               "(удалите ненужные файлы) или выберите другой диск и повторите действие.";
        QTest::newRow("target disk full")
            << FileCause::NoSpace << FileRole::Target
            << "Недостаточно места на диске: диск, на который записывается файл /d/kelmo.mdb, заполнен. Освободите на "
               "нем место (удалите ненужные файлы) или выберите другой диск и повторите действие.";
        QTest::newRow("read-only target")
            << FileCause::ReadOnlyDisk << FileRole::Target
            << "Диск, на который записывается файл /d/kelmo.mdb, доступен только для чтения: записать на него ничего "
               "нельзя. Снимите с диска защиту от записи или выберите другой диск и повторите действие.";
        QTest::newRow("no access to a folder")
            << FileCause::NoAccess << FileRole::TargetFolder
            << "Нет доступа к папке /d/kelmo.mdb: у пользователя нет права на чтение или запись. Попросите "
               "администратора компьютера открыть доступ или выберите другую папку.";
        QTest::newRow("data folder's disk full")
            << FileCause::NoSpace << FileRole::DataFolder
            << "Недостаточно места на диске: диск с папкой данных программы /d/kelmo.mdb заполнен. Освободите на нем "
               "место (удалите ненужные файлы) или выберите другой диск и повторите действие.";
        QTest::newRow("data folder refuses locks")
            << FileCause::NoLocks << FileRole::DataFolder
            << "Диск с папкой данных программы /d/kelmo.mdb не поддерживает блокировку файлов: программа не может "
               "уберечь файл от одновременной записи другой программой. Выберите другой диск или папку и повторите "
               "действие.";
        QTest::newRow("data folder closed")
            << FileCause::NoAccess << FileRole::DataFolder
            << "Нет доступа к папке данных программы /d/kelmo.mdb: у пользователя нет права на чтение или запись. "
               "Попросите администратора компьютера открыть доступ или выберите другую папку.";
        QTest::newRow("damaged copy")
            << FileCause::Damaged << FileRole::Source
            << "Не удается прочитать файл /d/kelmo.mdb: файл повреждён. Возьмите другую копию.";
        QTest::newRow("in use")
            << FileCause::InUse << FileRole::WorkingDatabase
            << "Другая программа использует файл рабочей базы данных /d/kelmo.mdb. Закройте эту программу (или окно, "
               "где открыт файл) и повторите действие.";
        QTest::newRow("in use by another copy of the program")
            << FileCause::InUseByProgram << FileRole::WorkingDatabase
            << "Файл рабочей базы данных /d/kelmo.mdb открыт в другой копии этой программы (в другом ее окне или у "
               "другого пользователя компьютера): с одним файлом работает только одна копия программы. Продолжайте "
               "работу в той копии программы или закройте ее и повторите действие.";
        QTest::newRow("too large for the disk")
            << FileCause::TooLarge << FileRole::Target
            << "Файл слишком велик: диск, на который записывается файл /d/kelmo.mdb, не принимает файлы такого "
               "размера. Выберите другой диск и повторите действие.";
        QTest::newRow("no descriptors")
            << FileCause::NoResources << FileRole::Source
            << "Не хватило памяти или открытых файлов, чтобы работать с файлом /d/kelmo.mdb. Закройте другие "
               "программы и повторите действие.";
        QTest::newRow("locks refused")
            << FileCause::NoLocks << FileRole::Target
            << "Диск, на который записывается файл /d/kelmo.mdb, не поддерживает блокировку файлов: программа не может "
               "уберечь файл от одновременной записи другой программой. Выберите другой диск или папку и повторите "
               "действие.";
    }
    void textsOfTheCases()
    {
        QFETCH(FileCause, cause);
        QFETCH(FileRole, role);
        QFETCH(QString, text);
        // The texts are compared whole, so any change in wording or punctuation fails the row.
        QCOMPARE(ui::fileProblemText(cause, role, QStringLiteral("/d/kelmo.mdb")), text);
    }

    // A failure known no better is put down to what the disk shows.
    void diagnosis()
    {
        QTemporaryDir dir;
        // With false, a missing file is NotFound; with true, only a missing folder is, and a
        // missing file in an existing folder gives Unknown.
        QCOMPARE(ui::diagnose(dir.filePath(QStringLiteral("нет.mdb")), false), FileCause::NotFound);
        QCOMPARE(ui::diagnose(dir.filePath(QStringLiteral("нет/x.mdb")), true), FileCause::NotFound);
        QCOMPARE(ui::diagnose(dir.filePath(QStringLiteral("x.mdb")), true), FileCause::Unknown);
        // A reported cause that needs no look is kept.
        QCOMPARE(ui::diagnose(dir.filePath(QStringLiteral("x.mdb")), true, FileCause::NoSpace), FileCause::NoSpace);
        // A cause passed in is returned as it is, even where the disk would give a different
        // answer.
        QCOMPARE(ui::diagnose(dir.filePath(QStringLiteral("x.mdb")), false, FileCause::Damaged), FileCause::Damaged);
        // So is every cause the system named, whatever the disk shows.
        for (const FileCause named : {FileCause::TooLarge, FileCause::InUseByProgram, FileCause::Exists,
                                      FileCause::NameTooLong, FileCause::NoResources, FileCause::Network,
                                      FileCause::NoLocks})
            QCOMPARE(ui::diagnose(dir.filePath(QStringLiteral("x.mdb")), true, named), named);
    }
};

QTEST_GUILESS_MAIN(TestFileErrors)
#include "tst_fileerrors.moc"
