/*
 * Builds the update-news window. The news HTML in core::UpdateNewsHtml is unescaped, cut before
 * the running version's entry, wrapped, stripped of links, and shown with a bold notice and Update
 * and Close buttons. ShowWebViewer either opens core::WebPageUrl externally when core::WebPageMode
 * is set, or creates the window, placing it in the main MDI area when one exists. Update calls
 * UpdateProgram. Both buttons set core::DialogResultFlag and close the window, and every close
 * clears WebPageMode. Sizes are given in twips and converted to pixels through px.
 */
#include "services/webviewer.h"

#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "database/opencheck.h"
#include "platform/ui/process.h"
#include "platform/ui/twips.h"
#include "services/updater.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

namespace services {
namespace {

// The window size is given in twips; the constructor converts it with px.
constexpr int kWindowWidth = 8000;
constexpr int kWindowHeight = 6030;

int px(int twips, Qt::Orientation axis = Qt::Horizontal)
{
    return ui::twipsToPixels(twips, axis);
}

// Replaces every "<a ...>text</a>" by its text. A link without its closing
// tag ends the work; what follows stays as it is.
QString removeLinks(QString text)
{
    const QString open = QStringLiteral("<a");
    const QString close = QStringLiteral("</a>");
    for (;;) {
        const qsizetype p = text.indexOf(open);
        if (p < 0 || p + 1 >= text.size())
            break;
        // Each pass searches from the start of the text again, so a link nested inside kept text
        // is removed on a later pass.
        const qsizetype end = text.indexOf(close, p);
        if (end < 0)
            break;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), p);
        // If the opening tag's '>' does not come before the closing tag, the whole span is
        // dropped. Otherwise "x<a href=u>Go</a>y" becomes "xGoy".
        const QString inner = (gt >= 0 && gt < end) ? text.mid(gt + 1, end - gt - 1) : QString();
        text = text.left(p) + inner + text.mid(end + close.size());
    }
    return text;
}

} // namespace

QString RunningVersionText()
{
    // The version is three numbers joined with dots, such as "3.1.7".
    return QString::number(database::AppMajor) + QLatin1Char('.') + QString::number(database::AppMinor)
           + QLatin1Char('.') + QString::number(database::AppRevision);
}

QString PrepareUpdateNews(const QString &news, const QString &runningVersion)
{
    QString text = news;
    // The news may arrive escaped, so the entities are turned back into markup before the cut
    // searches for "<br".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));

    // Positions count from 1 here, as the cut is defined: the running
    // version's entry and the older ones begin at the last "<br" that lies
    // wholly within the first p - 3 characters.
    const qsizetype p = runningVersion.isEmpty() ? 0 : text.indexOf(runningVersion) + 1;
    if (p >= 1) {
        const QString lead = text.left(std::max<qsizetype>(0, p - 3));
        const qsizetype q = lead.lastIndexOf(QStringLiteral("<br")) + 1;
        // If no "<br" precedes the version, the text is kept whole.
        if (q >= 1)
            text = text.left(q - 1);
    }

    text = QStringLiteral("<HTML><body>") + text + QStringLiteral("</body></HTML>");
    text = removeLinks(text);
    // This removes a fixed caption that is still left as plain text once the links are gone.
    text.remove(QStringLiteral("Смотреть все изменения >>"));
    return text;
}

QString UpdateNoticeText()
{
    return QStringLiteral("Обратите внимание!\r\nДля обновления программа \"") + core::ProgramTitle
           + QStringLiteral("\" обязательно должна быть запущена от имени администратора (для операционных систем "
                            "Windows 7/8/8.1/10)");
}

FrmObnova::FrmObnova(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmObnova"));
    // The window deletes itself when closed. Inside the MDI area, the sub-window is also set to
    // delete on close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Информация об обновлениях"));
    if (QWidget *main = frame::MainWindow())
        setWindowIcon(main->windowIcon());

    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // With both link options off, clicking a link in the news does nothing.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);

    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setFrameShape(QFrame::NoFrame);
    // The button background makes the read-only notice look like a label rather than an edit box.
    Text2->setBackgroundRole(QPalette::Button);
    Text2->viewport()->setBackgroundRole(QPalette::Button);
    QFont bold = Text2->font();
    bold.setBold(true);
    Text2->setFont(bold);
    // This height is fixed; layoutControls reads it to place the browser and buttons.
    Text2->resize(px(6975), px(855, Qt::Vertical));
    Text2->hide();

    Ok = new QPushButton(QStringLiteral("Обновить"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setDefault(true);
    Ok->resize(px(1215), px(315, Qt::Vertical));
    Cancel = new QPushButton(QStringLiteral("Закрыть"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->resize(Ok->size());
    connect(Ok, &QPushButton::clicked, this, &FrmObnova::Ok_Click);
    connect(Cancel, &QPushButton::clicked, this, &FrmObnova::Cancel_Click);

    // News mode: the news is prepared in place and written into the viewer.
    core::UpdateNewsHtml = PrepareUpdateNews(core::UpdateNewsHtml, RunningVersionText());
    WebBrowser1->setHtml(core::UpdateNewsHtml);
    Text2->setPlainText(UpdateNoticeText());
    Text2->show();

    resize(px(kWindowWidth), px(kWindowHeight, Qt::Vertical));
    layoutControls();
}

void FrmObnova::layoutControls()
{
    const int w = width();
    const int h = height();
    // The browser gets the width minus a margin and whatever height the notice, buttons and
    // margins leave. Both are clamped at 0 for small windows.
    const int browserWidth = std::max(0, w - px(200));
    const int browserHeight =
        std::max(0, h - px(650, Qt::Vertical) - Text2->height() - Ok->height() - px(20, Qt::Vertical));
    WebBrowser1->setGeometry(0, px(5, Qt::Vertical), browserWidth, browserHeight);
    Text2->setGeometry(px(50), WebBrowser1->y() + browserHeight + px(50, Qt::Vertical),
                       std::max(0, browserWidth - px(50)), Text2->height());
    const int buttonTop = Text2->y() + Text2->height() + px(50, Qt::Vertical);
    // The buttons are right-aligned: Cancel sits near the right edge and Ok sits to its left.
    Cancel->move(w - px(250) - Cancel->width(), buttonTop);
    Ok->move(Cancel->x() - px(100) - Ok->width(), buttonTop);
}

void FrmObnova::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void FrmObnova::keyPressEvent(QKeyEvent *event)
{
    // Escape acts as Close only without modifiers. Enter acts as Update only while Ok is visible.
    // Other keys go to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Cancel_Click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Ok->isVisible()) {
        Ok_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmObnova::Ok_Click()
{
    UpdateProgram();
    // The flag is set after UpdateProgram returns, whatever the outcome of the updater start.
    core::DialogResultFlag = true;
    closeWindow();
}

void FrmObnova::Cancel_Click()
{
    core::DialogResultFlag = false;
    closeWindow();
    // The status text is written after the window has begun closing.
    frame::SetStatusText(QStringLiteral("Отменено пользователем."));
}

// Inside the MDI area the frame is what closes; it closes the window with it.
void FrmObnova::closeWindow()
{
    // Inside the MDI area the sub-window is closed; with its delete-on-close setting, this removes
    // both it and this window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmObnova::closeEvent(QCloseEvent *event)
{
    // Every way of closing, including the frame's own close button, resets WebPageMode and empties
    // the browser.
    core::WebPageMode = false;
    WebBrowser1->clear();
    QWidget::closeEvent(event);
}

void ShowWebViewer()
{
    // In web-page mode, the URL opens in the external browser, the mode is reset, and no window is
    // built.
    if (core::WebPageMode) {
        ui::openUrl(QUrl(core::WebPageUrl));
        core::WebPageMode = false;
        return;
    }
    auto *window = new FrmObnova;
    if (QMdiArea *mdi = core::mdiArea()) {
        const QSize size = window->size();
        QMdiSubWindow *sub = mdi->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The sub-window gets the content's own size plus the frame's extra size, so the content
        // keeps its twips-based dimensions.
        sub->resize(size + (sub->size() - window->size()));
        sub->show();
        mdi->setActiveSubWindow(sub);
        return;
    }
    // Without an MDI area the window is shown as a top-level window.
    window->show();
}

} // namespace services
