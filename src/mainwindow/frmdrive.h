// The removable-drive chooser: accepts a drive only when it is present and
// its medium ready, and hands it back in ChosenDrive and DialogResultFlag.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;

namespace mainwindow {

// The drives offered (their mount folders) and whether one is present and
// ready now. Tests replace them; empty functions restore the system's.
struct DriveSource {
    std::function<QStringList()> list;
    std::function<bool(const QString &drive)> ready;
};
DriveSource setDriveSource(DriveSource source);

// The last entry of the list: any folder, chosen in a folder dialog.
inline constexpr char16_t kChooseFolderItem[] = u"Выбрать папку...";

// The system's removable volumes: mounted, ready, and on a removable device
// or mounted where the desktop mounts removable media.
QStringList RemovableDrives();
// A drive (or chosen folder) is there and its medium ready.
bool DriveExists(const QString &drive);

class frmDrive : public QDialog {
    Q_OBJECT
public:
    explicit frmDrive(QWidget *parent = nullptr);

    QComboBox *Drive1 = nullptr;

public slots:
    void OKButton_Click();
    void CancelButton_Click();
};

} // namespace mainwindow
