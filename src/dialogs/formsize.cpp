#include "dialogs/formsize.h"

#include "platform/ui/twips.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

namespace dialogs {

namespace {

// The caption bar and the borders of a fixed-border form, in twips.
constexpr int kBorderWidthTwips = 90;
constexpr int kCaptionHeightTwips = 405;
// The margin kept after the lowest and rightmost control, in twips.
constexpr int kMarginTwips = 60;

// Forwards a click on a caption label to its button.
class CaptionClick : public QObject {
public:
    CaptionClick(QAbstractButton *button, QObject *parent) : QObject(parent), button_(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && button_ && button_->isEnabled()
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            button_->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton *button_;
};

// Widens a fixed-size dialog whose caption changes to a longer one. It is
// looked up among the dialog's children by its type, which needs its own
// meta-object: without one any child would pass for it.
class TitleFit : public QObject {
    Q_OBJECT
public:
    explicit TitleFit(QDialog *dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == dialog_ && event->type() == QEvent::WindowTitleChange
            && dialog_->width() < TitleWidth(dialog_))
            dialog_->setFixedWidth(TitleWidth(dialog_));
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *dialog_;
};

} // namespace

void Place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(ui::twipsToPixels(QRect(left, top, width, height)));
}

void MoveTo(QWidget *widget, int left, int top)
{
    widget->move(ui::twipsToPixels(QPoint(left, top)));
}

QSize FormClientSize(const QSize &outerTwips)
{
    return ui::twipsToPixels(
        QSize(qMax(0, outerTwips.width() - kBorderWidthTwips), qMax(0, outerTwips.height() - kCaptionHeightTwips)));
}

int TitleWidth(const QWidget *window)
{
    // The window manager draws the caption in the desktop's title font,
    // often bold and larger than the window's own; a desktop that names
    // none draws it at least as large as the window's font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    if (font.pointSizeF() < window->font().pointSizeF())
        font.setPointSizeF(window->font().pointSizeF());
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Beside it the bar's icon and up to three buttons (minimise, maximise,
    // close), each a square as tall as the bar, about two lines of the
    // font, and a line of margin at either end.
    return metrics.horizontalAdvance(window->windowTitle()) + 10 * metrics.height();
}

void SetFormSize(QDialog *dialog, const QSize &outerTwips)
{
    QSize client = FormClientSize(outerTwips);
    // The corner is taken over the dialog's direct children. Frames drawn as
    // wide as the form itself are clipped on the right, as on the form they
    // were drawn for; every button shows whole.
    QPoint corner;
    for (const QObject *o : dialog->children()) {
        const auto *child = qobject_cast<const QWidget *>(o);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        if (!qobject_cast<const QGroupBox *>(child))
            corner.setX(qMax(corner.x(), child->geometry().right() + 1));
        corner.setY(qMax(corner.y(), child->geometry().bottom() + 1));
    }
    client = client.expandedTo(QSize(corner.x(), corner.y()) + ui::twipsToPixels(QSize(kMarginTwips, kMarginTwips)));
    client.setWidth(qMax(client.width(), TitleWidth(dialog)));
    dialog->setFixedSize(client);
    if (!dialog->findChild<TitleFit *>(QString(), Qt::FindDirectChildrenOnly))
        dialog->installEventFilter(new TitleFit(dialog));
}

QLabel *WrapCaption(QAbstractButton *button, const QString &caption, int left, int top, int width, int height)
{
    const int box = 255;   // the check mark or option circle with its gap
    button->setText(QString());
    Place(button, left, top, box, height);
    auto *label = new QLabel(caption, button->parentWidget());
    label->setObjectName(button->objectName() + QStringLiteral("Caption"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setBuddy(button);
    Place(label, left + box, top, qMax(0, width - box), height);
    label->installEventFilter(new CaptionClick(button, label));
    QObject::connect(button, &QObject::destroyed, label, &QObject::deleteLater);
    return label;
}

QString CaptionOf(const QAbstractButton *button)
{
    if (!button || !button->parentWidget())
        return {};
    const auto *label = button->parentWidget()->findChild<QLabel *>(button->objectName() + QStringLiteral("Caption"),
                                                                   Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}

} // namespace dialogs

#include "formsize.moc"
