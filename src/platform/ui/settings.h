// The per-user settings store: text values by section and key, each read
// with a default.
#pragma once

#include <QString>

namespace ui {

// The names the store (and the per-user data folder) are filed under; the
// start routine gives them to the application with setApplicationNames().
inline constexpr char16_t kOrganisationName[] = u"Зелбрин";
inline constexpr char16_t kApplicationName[] = u"DIVO";
void setApplicationNames();

QString getSetting(const QString &section, const QString &key, const QString &defaultValue = {});
void saveSetting(const QString &section, const QString &key, const QString &value);
void deleteSetting(const QString &section, const QString &key);

// While one of these lives, the store's writes reach the file together when
// the outermost one ends, however its scope is left; reads in the meantime
// see them. The file is replaced whole by a copy written beside it, so a
// crash before the end leaves it as it was.
class SettingsBatch {
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch &) = delete;
    SettingsBatch &operator=(const SettingsBatch &) = delete;
};

// Keeps the store in the given ini file instead of the per-user one (an
// empty path restores it); returns the previous file.
QString setSettingsFile(const QString &iniPath);
// The file the store lives in.
QString settingsFile();

} // namespace ui
