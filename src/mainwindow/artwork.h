// The program's picture and icon, drawn by code, and the icons of commands:
// the desktop's icon theme where it has one, Qt's standard icons otherwise.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStyle>

namespace mainwindow {

// The program picture at size x size device-independent pixels.
QPixmap ProgramPicture(int size);
// The program icon (the About box's icon, which other windows take).
QIcon ProgramIcon();
// The theme's icon of that name, else the style's standard icon.
QIcon CommandIcon(const QString &themeName, QStyle::StandardPixmap fallback);

// The title's colours: red 192 for the first words, the blue of the rest.
inline constexpr QRgb kTitleRed = 0xC00000;
inline constexpr QRgb kTitleBlue = 0x003C84;

} // namespace mainwindow
