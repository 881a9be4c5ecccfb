/*
 * Offers the mounted removable volumes, plus an entry for any folder, and accepts the one chosen
 * only when it still exists and is ready. Both the list and the readiness check go through a
 * replaceable DriveSource, whose functions, when set, take the place of the system queries. The
 * constructor fills the combo and preselects the last accepted ChosenDrive. OK turns the folder
 * entry into a folder dialog, checks the drive, then writes ChosenDrive and sets DialogResultFlag
 * before accepting; Cancel clears both.
 */
#include "mainwindow/frmdrive.h"

#include "core/globals.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/handover.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace mainwindow {
namespace {

DriveSource &source()
{
    static DriveSource s;
    return s;
}

// Whether the block device behind a volume says it is removable.
bool onRemovableDevice(const QStorageInfo &volume)
{
    // Resolves symbolic links to the real device node. A device that is not a path under /dev, or
    // one that cannot be resolved and so gives an empty path, counts as not removable.
    QString device = QFileInfo(QString::fromLocal8Bit(volume.device())).canonicalFilePath();
    if (!device.startsWith(QStringLiteral("/dev/")))
        return false;
    QString name = device.mid(5);
    // A partition ("sdb1", "mmcblk0p1") belongs to its disk.
    if (name.startsWith(QStringLiteral("mmcblk")) || name.startsWith(QStringLiteral("nvme"))) {
        // For these names the partition suffix starts at the last 'p': "mmcblk0p1" gives "mmcblk0"
        // and "nvme0n1p2" gives "nvme0n1", while "mmcblk0" has no 'p' and stays as it is.
        const qsizetype p = name.lastIndexOf(QLatin1Char('p'));
        if (p > 0)
            name.truncate(p);
    } else {
        // Other names lose their trailing digits, so "sdb1" becomes "sdb".
        while (!name.isEmpty() && name.back().isDigit())
            name.chop(1);
    }
    QFile flag(QStringLiteral("/sys/block/") + name + QStringLiteral("/removable"));
    // The kernel's flag file reads "1" for a removable disk; a missing file or any other content
    // gives false.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

} // namespace

DriveSource setDriveSource(DriveSource s)
{
    // Returns the source it replaced so that a caller can put it back afterwards.
    DriveSource previous = std::move(source());
    source() = std::move(s);
    return previous;
}

QStringList RemovableDrives()
{
    if (source().list)
        return source().list();
    QStringList drives;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        // Volumes mounted under the media folders count without the device check.
        const bool mediaFolder = root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/"));
        if (mediaFolder || onRemovableDevice(v))
            drives << root;
    }
    return drives;
}

bool DriveExists(const QString &drive)
{
    if (source().ready)
        return source().ready(drive);
    if (drive.isEmpty() || !QFileInfo(drive).isDir())
        return false;
    const QStorageInfo v(drive);
    return v.isValid() && v.isReady();
}

frmDrive::frmDrive(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDrive"));
    setWindowTitle(QStringLiteral("Выбор диска"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *frame = new QGroupBox(QStringLiteral("Выберите диск:"), this);
    Drive1 = new QComboBox(frame);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(Drive1);

    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, &frmDrive::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &frmDrive::CancelButton_Click);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(buttons);
    setMinimumWidth(ui::twipsToPixels(4590));

    // Load: the drives and the entry for any folder, the last accepted one
    // first when it is still there.
    Drive1->addItems(RemovableDrives());
    Drive1->addItem(QString::fromUtf16(kChooseFolderItem));
    // A remembered drive that is not ready now is not preselected. One missing from the list, such
    // as a chosen folder, is inserted before the last entry, so the folder entry stays last.
    if (!ChosenDrive.isEmpty() && DriveExists(ChosenDrive)) {
        if (Drive1->findText(ChosenDrive) < 0)
            Drive1->insertItem(Drive1->count() - 1, ChosenDrive);
        Drive1->setCurrentIndex(Drive1->findText(ChosenDrive));
    }
    // Cleared on load, so closing the window by its title bar leaves it false.
    core::DialogResultFlag = false;
}

void frmDrive::OKButton_Click()
{
    QString drive = Drive1->currentText();
    if (drive == QString::fromUtf16(kChooseFolderItem)) {
        drive = ChooseFile({FileRequest::Kind::Folder, QStringLiteral("Выбор папки"), QDir::homePath(), QString()});
        // An empty answer from the folder dialog leaves the drive dialog open with nothing
        // changed.
        if (drive.isEmpty())
            return;
        drive = QDir::cleanPath(drive);
        // The folder joins the list before the last entry and is selected, so it stays offered
        // even if the check below fails and the dialog stays open.
        if (Drive1->findText(drive) < 0)
            Drive1->insertItem(Drive1->count() - 1, drive);
        Drive1->setCurrentIndex(Drive1->findText(drive));
    }
    if (!DriveExists(drive)) {
        ui::messageBox(QStringLiteral("Выбранный диск не существует, либо не готов носитель. Выберите другой диск или "
                                      "нажмите Отмена."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    ChosenDrive = drive;
    core::DialogResultFlag = true;
    accept();
}

void frmDrive::CancelButton_Click()
{
    core::DialogResultFlag = false;
    // Cancel also forgets the earlier choice, so the next dialog preselects nothing.
    ChosenDrive.clear();
    reject();
}

} // namespace mainwindow
