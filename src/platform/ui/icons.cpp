#include "platform/ui/icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

namespace ui {
namespace {

// A command's picture looked up and loaded when it is first drawn or asked
// about, not when its button is made: a window opens without finding or
// decoding the pictures of buttons it hides, and shows the others as soon
// as it paints them.
class DeferredIconEngine final : public QIconEngine {
public:
    DeferredIconEngine(const QString &themeName, QStyle::StandardPixmap fallback)
        : themeName_(themeName), fallback_(fallback)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size is in device pixels; the icon takes it in logical ones.
        return icon().pixmap(QSizeF(QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Asked when a button is measured: a picture of the theme or one of the
    // style's standard ones is there, and telling so needs no decoding.
    bool isNull() override
    {
        if (resolved_)
            return icon_.isNull();
        return themeName_.isEmpty() && fallback_ >= QStyle::SP_CustomBase;
    }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon &icon()
    {
        if (!resolved_) {
            icon_ = themeIcon(themeName_, fallback_);
            resolved_ = true;
        }
        return icon_;
    }

    QString themeName_;
    QStyle::StandardPixmap fallback_;
    QIcon icon_;
    bool resolved_ = false;
};

} // namespace

void chooseIconTheme()
{
    if (!QIcon::hasThemeIcon(QStringLiteral("document-new")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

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
    return QIcon(new DeferredIconEngine(themeNameOfKey(key), fallback));
}

} // namespace ui
