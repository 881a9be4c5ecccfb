// The drive chooser of the file commands' tests: it lists one folder, and
// the modal handler picks it (any other dialog is rejected).
#pragma once

#include "mainwindow/frmdrive.h"
#include "platform/ui/modal.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>

class DrivePick {
public:
    explicit DrivePick(const QString &folder)
        : modal_([folder](QDialog *d) {
              if (auto *drive = qobject_cast<mainwindow::frmDrive *>(d)) {
                  drive->Drive1->setCurrentIndex(drive->Drive1->findText(folder));
                  drive->OKButton_Click();
              } else {
                  d->reject();
              }
          })
    {
        previous_ = mainwindow::setDriveSource({[folder] { return QStringList{folder}; },
                                                [](const QString &d) { return QFileInfo(d).isDir(); }});
    }
    ~DrivePick() { mainwindow::setDriveSource(std::move(previous_)); }

private:
    ui::ScopedModalHandler modal_;
    mainwindow::DriveSource previous_;
};
