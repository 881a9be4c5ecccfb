// Small disks for tests: tmpfs file systems mounted in a mount namespace of
// the test program's own, so that a test can fill a disk to the last byte
// or make it read-only without touching anything outside the test.
#pragma once

#include <QApplication>
#include <QString>
#include <QtTest>

namespace smalldisk {

// Gives the process a mount namespace of its own (a user namespace too when
// it is not privileged); call first in main(), while it has one thread.
// False where the system allows neither: the tests that need a disk skip.
bool enterPrivateMounts();
bool available();

// An empty disk of the given size mounted at folder (made when missing)
// for the object's life.
class Disk {
public:
    Disk(const QString &folder, int kilobytes);
    ~Disk();
    Disk(const Disk &) = delete;
    Disk &operator=(const Disk &) = delete;

    bool isMounted() const { return mounted_; }
    QString folder() const { return folder_; }
    // Takes every free byte (a file of its own on the disk) but leaveFree.
    bool fill(qint64 leaveFree = 0);
    bool setReadOnly(bool readOnly);

private:
    QString folder_;
    int kilobytes_;
    bool mounted_ = false;
};

} // namespace smalldisk

// QTEST_MAIN with the private mount namespace entered first.
#define SMALLDISK_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        smalldisk::enterPrivateMounts();                                                                               \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
