// Pictures of the toolbar commands. A command's key names what it does, and
// the picture comes from the icon theme's standard name for that action
// (document-new, document-print, edit-delete, ...), so that a new record
// never looks disabled and printing never shows a download arrow. The
// style's own picture stands in when the theme has none.
#pragma once

#include <QIcon>
#include <QStyle>

namespace ui {

// The pictures of the windows' own toolbars: the theme's 16-pixel line art
// reads as disabled, its 22-pixel pictures do not.
inline constexpr int kWindowToolbarIconSize = 22;

// Outside a desktop session Qt knows no icon theme; the toolbars then take
// their pictures from the theme every Debian desktop has.
void chooseIconTheme();

// The theme's standard icon name for a toolbar key ("" for a key that has none).
QString themeNameOfKey(const QString &key);

// The picture of a toolbar key: the theme's icon when the theme has it,
// otherwise the style's fallback picture.
QIcon commandIcon(const QString &key, QStyle::StandardPixmap fallback);

// The theme's icon of that name, otherwise the style's fallback picture.
QIcon themeIcon(const QString &name, QStyle::StandardPixmap fallback);

} // namespace ui
