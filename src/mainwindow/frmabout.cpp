/*
 * Builds the About dialog: a picture beside the title, version and description, a grey rule, then
 * a disclaimer beside the OK and System Info buttons. The constructor creates every widget, lays
 * them out, fills in the title and version last and then fixes the size. OK only accepts the
 * dialog. System Info tries the tools in SystemInfoTools in order and starts the first one found,
 * or shows a message. BorrowAboutIcon builds a whole dialog only to read the icon its constructor
 * set, and returns that icon by value so it outlives the dialog.
 */
#include "mainwindow/frmabout.h"

#include "database/opencheck.h"
#include "mainwindow/artwork.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/process.h"
#include "platform/ui/twips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace mainwindow {
namespace {

// The style sheet colour is what makes the line grey.
QFrame *greyRule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #808080;"));
    return line;
}

} // namespace

QString VersionText()
{
    // Joins the three parts with dots, each as a plain decimal number; for example major 3, minor
    // 0 and revision 12 give "Версия 3.0.12".
    return QStringLiteral("Версия ") + QString::number(database::AppMajor) + QLatin1Char('.')
           + QString::number(database::AppMinor) + QLatin1Char('.') + QString::number(database::AppRevision);
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    // The picture is square, with its side given in twips and converted once, so the pixmap and
    // the label size agree.
    const int side = ui::twipsToPixels(1410);
    picture->setPixmap(ProgramPicture(side));
    picture->setFixedSize(side, side);

    QFont bold = font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(bold);
    lblTitle->setAlignment(Qt::AlignCenter);

    QFont plain = font();
    plain.setPointSizeF(9.75);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(plain);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    lblDescription = new QLabel(QStringLiteral("Программа для автоматизации деятельности воспитателей и  медицинских "
                                               "работников в дошкольных образовательных учреждениях"),
                                this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setAlignment(Qt::AlignCenter);
    lblDescription->setWordWrap(true);

    lblDisclaimer = new QLabel(QStringLiteral("Все данные программы хранятся в одном файле базы данных. "
                                              "Регулярно сохраняйте его копию на другом носителе."),
                               this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is pressed by Enter wherever the focus is in the dialog.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto *titleBlock = new QVBoxLayout;
    titleBlock->addWidget(lblTitle);
    titleBlock->addWidget(lblVersion);
    auto *shortRule = greyRule(this);
    shortRule->setObjectName(QStringLiteral("Line1_2"));
    titleBlock->addWidget(shortRule);
    // Stretch factor 1 lets the wrapped description take the height left in the block.
    titleBlock->addWidget(lblDescription, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(ui::twipsToPixels(240));
    top->addLayout(titleBlock, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblDisclaimer, 1);
    bottom->addLayout(buttons);

    auto *longRule = greyRule(this);
    longRule->setObjectName(QStringLiteral("Line1_1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::twipsToPixels(360), ui::twipsToPixels(360), ui::twipsToPixels(240),
                               ui::twipsToPixels(240));
    layout->addLayout(top);
    layout->addWidget(longRule);
    layout->addLayout(bottom);

    // Load: the version and the product name.
    lblVersion->setText(VersionText());
    lblTitle->setText(QStringLiteral("Зелбрин DIVO"));

    // The design size in twips is only a floor: expandedTo lets the fixed size grow to the
    // layout's size hint when fonts or text need more room, so nothing is clipped. The height is
    // converted vertically and the width horizontally.
    setFixedSize(QSize(ui::twipsToPixels(5775), ui::twipsToPixels(4245, Qt::Vertical))
                     .expandedTo(layout->sizeHint()));
}

void frmAbout::cmdOK_Click()
{
    accept();
}

QStringList SystemInfoTools()
{
    return {QStringLiteral("kinfocenter"), QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
            QStringLiteral("gnome-system-monitor")};
}

void frmAbout::StartSysInfo()
{
    // A tool missing from the search path gives an empty path and is skipped, and one that fails
    // to start lets the next one be tried.
    for (const QString &tool : SystemInfoTools()) {
        const QString program = QStandardPaths::findExecutable(tool);
        if (!program.isEmpty() && ui::startProgram(program))
            return;
    }
    // Reached only when no tool was both found and started.
    ui::messageBox(QStringLiteral("System Information Is Unavailable At This Time"), ui::Buttons::Ok, ui::Icon::None);
}

QIcon BorrowAboutIcon()
{
    // The full dialog is built only so that the icon set in its constructor can be read; it is
    // never shown.
    frmAbout about;
    const QIcon icon = about.windowIcon();
    // Accepting closes the unshown dialog before it is destroyed at return; the returned QIcon is
    // its own value and stays valid.
    about.cmdOK_Click();
    return icon;
}

} // namespace mainwindow
