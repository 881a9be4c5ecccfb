#include "platform/ui/icons.h"

#include <QApplication>
#include <QHash>

namespace ui {

QString themeNameOfKey(const QString &key)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("keyAdd"), QStringLiteral("document-new")},
        {QStringLiteral("keyEdit"), QStringLiteral("document-properties")},
        {QStringLiteral("keyCopy"), QStringLiteral("edit-copy")},
        {QStringLiteral("keyDel"), QStringLiteral("edit-delete")},
        {QStringLiteral("keyDelAll"), QStringLiteral("edit-cut")},
        {QStringLiteral("keyAllDay"), QStringLiteral("edit-cut")},
        {QStringLiteral("keyImp"), QStringLiteral("document-open")},
        {QStringLiteral("keyCopyTo"), QStringLiteral("edit-paste")},
        {QStringLiteral("keyPlan"), QStringLiteral("system-run")},
        {QStringLiteral("keyMakePL"), QStringLiteral("appointment-new")},
        {QStringLiteral("keyAddV"), QStringLiteral("edit-select-all")},
        {QStringLiteral("PrintV"), QStringLiteral("document-print")},
        {QStringLiteral("Print"), QStringLiteral("document-print")},
        {QStringLiteral("printer"), QStringLiteral("document-print")},
        {QStringLiteral("Den"), QStringLiteral("document-print")},
        {QStringLiteral("keyUp"), QStringLiteral("go-up")},
        {QStringLiteral("keyDown"), QStringLiteral("go-down")},
        {QStringLiteral("keyJpriem"), QStringLiteral("address-book-new")},
        {QStringLiteral("keySave"), QStringLiteral("document-save")},
        {QStringLiteral("keyRefresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("keyHelp"), QStringLiteral("help-contents")},
    };
    return names.value(key);
}

QIcon themeIcon(const QString &name, QStyle::StandardPixmap fallback)
{
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return qApp ? qApp->style()->standardIcon(fallback) : QIcon();
}

QIcon commandIcon(const QString &key, QStyle::StandardPixmap fallback)
{
    return themeIcon(themeNameOfKey(key), fallback);
}

} // namespace ui
