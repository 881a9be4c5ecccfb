// What an error of the database layer is, told as a condition of the file or
// disk: the cause the system gave (the errno the error carries) first, then
// what the error's number says; the errors of the data or the statement are
// no condition of a file.
#include "core/filemessages.h"

#include <QtTest>

#include <cerrno>
#include <optional>

using ui::FileCause;

Q_DECLARE_METATYPE(std::optional<ui::FileCause>)

class TestFileCauses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void causeOfAnError_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<std::optional<FileCause>>("cause");
        // A write refused for the file's size is an I/O error to SQLite.
        QTest::newRow("disk error, size limit") << int(jet::ErrDiskIO) << EFBIG << std::optional(FileCause::TooLarge);
        QTest::newRow("disk error, disk gone") << int(jet::ErrDiskIO) << ENODEV << std::optional(FileCause::NotFound);
        QTest::newRow("disk error, network") << int(jet::ErrDiskIO) << ESTALE << std::optional(FileCause::Network);
        QTest::newRow("disk error, no errno") << int(jet::ErrDiskIO) << 0 << std::optional(FileCause::DiskError);
        QTest::newRow("disk error, errno of no file") << int(jet::ErrDiskIO) << EINVAL << std::optional(FileCause::DiskError);
        QTest::newRow("cannot open, no descriptor") << 3051 << EMFILE << std::optional(FileCause::NoResources);
        QTest::newRow("cannot open, read-only disk") << 3051 << EROFS << std::optional(FileCause::ReadOnlyDisk);
        QTest::newRow("cannot open, nothing known") << 3051 << 0 << std::optional(FileCause::Unknown);
        QTest::newRow("disk full") << int(jet::ErrDiskFull) << 0 << std::optional(FileCause::NoSpace);
        QTest::newRow("in use by another program") << int(jet::ErrFileInUse) << 0 << std::optional(FileCause::InUse);
        QTest::newRow("in use by another copy") << int(jet::ErrOpenedElsewhere) << EWOULDBLOCK
                                                << std::optional(FileCause::InUseByProgram);
        // The numbers that name the condition itself stand before an errno.
        QTest::newRow("moved, with an errno") << int(jet::ErrFileMoved) << ENOENT << std::optional(FileCause::Removed);
        QTest::newRow("damaged, with an errno") << int(jet::ErrDatabaseDamaged) << EIO << std::optional(FileCause::Damaged);
        QTest::newRow("no file condition") << int(jet::ErrSyntax) << 0 << std::optional<FileCause>();
    }
    void causeOfAnError()
    {
        QFETCH(int, number);
        QFETCH(int, systemError);
        QFETCH(std::optional<FileCause>, cause);
        QCOMPARE(core::FileCauseOf(jet::Error{number, QString(), systemError}), cause);
    }
};

QTEST_GUILESS_MAIN(TestFileCauses)
#include "tst_filecauses.moc"
