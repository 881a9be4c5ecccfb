/*
 * Builds a frameless, fixed-size splash laid out in twips converted to pixels: a white boxed frame
 * with a picture, a two-colour title panel, a description, the version line and the run-time line.
 * The version label is sized to its text and placed first, and the title panel's height is then
 * taken from it, so these steps must keep their order. A single-shot timer closes the dialog after
 * kShowMs. Timer1_Timer defers the close while the splash owns a window, and any key closes it at
 * once.
 */
#include "mainwindow/frmsplash.h"

#include "mainwindow/artwork.h"
#include "mainwindow/frmabout.h"
#include "platform/ui/twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace mainwindow {
namespace {

QRect twips(int left, int top, int width, int height)
{
    return ui::twipsToPixels(QRect(left, top, width, height));
}

QFont titleFont(qreal points)
{
    QFont f;
    // The second family is used where the first is not installed.
    f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

QLabel *titleLabel(const QString &text, qreal points, QRgb colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(titleFont(points));
    // The colour goes in as its #rrggbb name; the transparent background lets the white frame show
    // through.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor(colour).name()));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

QString SplashCompanyText()
{
    // The system's product name, then ", Qt " and the version of the Qt library loaded at run
    // time.
    return QSysInfo::prettyProductName() + QStringLiteral(", Qt ") + QString::fromLatin1(qVersion());
}

frmSplash::frmSplash(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The frame below takes this size through rect(), so the fixed size must be set first.
    setFixedSize(ui::twipsToPixels(QSize(7455, 4170)));

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("#Frame1 { background: white; border: 1px solid #808080; }"));
    frame->setGeometry(rect());

    auto *picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(twips(480, 1080, 1410, 1410));
    // The pixmap is requested at the label's pixel width, which exists only after the setGeometry
    // above.
    picture->setPixmap(ProgramPicture(picture->width()));

    // The title panel: the first word in red, the rest in blue over a rule.
    auto *title = new QWidget(frame);
    title->setObjectName(QStringLiteral("Picture2"));
    auto *titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(2);
    titleLayout->addWidget(titleLabel(QStringLiteral("Зелбрин"), 15.75, kTitleRed, title));
    titleLayout->addWidget(titleLabel(QStringLiteral("DIVO"), 24, kTitleBlue, title));
    auto *rule = new QFrame(title);
    rule->setFixedHeight(3);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(kTitleBlue).name()));
    titleLayout->addWidget(rule);
    titleLayout->addStretch(1);

    lblDescription = new QLabel(frame);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setGeometry(twips(390, 360, 6855, 735));
    lblDescription->setAlignment(Qt::AlignCenter);
    lblDescription->setWordWrap(true);

    QFont versionFont = font();
    versionFont.setPointSizeF(9.75);
    versionFont.setBold(true);
    lblVersion = new QLabel(frame);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(versionFont);
    lblVersion->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(kTitleBlue).name()));

    QFont companyFont = font();
    companyFont.setPointSizeF(8.25);
    companyFont.setBold(true);
    lblCompany = new QLabel(frame);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    lblCompany->setFont(companyFont);

    // Load.
    lblCompany->setText(SplashCompanyText());
    // adjustSize makes the label exactly as large as its text, which the placing below depends on.
    lblCompany->adjustSize();
    lblCompany->move(ui::twipsToPixels(QPoint(1200, 3000)));
    lblVersion->setText(VersionText());
    lblVersion->adjustSize();
    // Right-aligned and sized to its text: its right edge stays where the
    // title panel ends.
    const QRect panel = twips(2160, 960, 5175, 1695);
    // x = panel.right() - width, so a longer version text grows to the left; the y is a vertical
    // twip value converted on its own.
    lblVersion->move(panel.right() - lblVersion->width(), ui::twipsToPixels(2760, Qt::Vertical));
    lblDescription->setText(QStringLiteral("Программа для автоматизации деятельности воспитателей и медицинских "
                                           "работников в дошкольных организациях"));
    // The title panel runs from the panel's top down to the version label's top, so lblVersion
    // must already be placed.
    title->setGeometry(QRect(panel.topLeft(), QSize(panel.width(), lblVersion->y() - panel.top())));
    title->setVisible(true);

    Timer1 = new QTimer(this);
    // Single-shot: each start gives exactly one call of Timer1_Timer.
    Timer1->setSingleShot(true);
    Timer1->setInterval(kShowMs);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    // A question or a file dialog put up while the splash was the active
    // window is its child, and closing deletes the splash with its children:
    // the dialog would go under the user's hand, out of its own caller's
    // frame. The splash stays until no such dialog is left.
    const QList<QWidget *> owned = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (std::any_of(owned.cbegin(), owned.cend(), [](const QWidget *w) { return w->isWindow(); })) {
        // Looks again after kRetryMs, and keeps doing so until no owned window is left.
        Timer1->start(kRetryMs);
        return;
    }
    accept();
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    // Accepting the event keeps it from going on to a parent; any key closes the splash.
    event->accept();
    accept();
}

} // namespace mainwindow
