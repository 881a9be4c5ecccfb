/*
 * Shows the program's local help page in a text browser and turns some of its links into commands
 * of the main window's menu. Every link click passes through WebBrowser1_BeforeNavigate2, which
 * does one of four things: lets the start page through once, runs a command named in kLinks
 * through RunMainWindowCommand, shows the sample notice, or allows the navigation. navigate then
 * shows local HTML in the window and hands anything else to the desktop. ShowAssistantWindow keeps
 * a single instance through a guarded pointer, calls Form_Load before anything is shown, and
 * places the window from the twips values that closeEvent stored.
 */
#include "services/assistant.h"

#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>

namespace services {
namespace {

// One command link: the file name a page link points to, and the menu entry whose "<entry>_Click"
// handler the main window runs for it.
struct Link {
    const char16_t *fileName;
    const char *entry;
};

// Entries marked hidden in the main menu run all the same. In
// "ДезинфицирующиеCредства" the letter C is the Latin one.
constexpr Link kLinks[] = {
    {u"ПериодыОцениванияИндРазвития", "mnuPeriodOzen"},
    {u"СоздатьБазуДанных", "mnuFileCr"},
    {u"ВозрастДетей", "mnuAge"},
    {u"ЖурналАнтропометрическихИзмерений", "mnuJAnIzm"},
    {u"ЖурналНаблюдения", "mnuJnabl"},
    {u"ЖурналОсмотровНаПедикулез", "mnuJped"},
    {u"СправочникУчреждение", "mnuUchr"},
    {u"Пользователи", "mnuSprUsers"},
    {u"ФиксированнаяСтоимостьДня", "mnuFixx"},
    {u"ВыходныеИПраздничныеДни", "mnuVih"},
    {u"Дети", "mnuChild1"},
    {u"Группы", "mnuGroup"},
    {u"ТипыГрупп", "mnuTypeGroup"},
    {u"Сотрудники", "mnuPersonal1"},
    {u"Должности", "mnuWork"},
    {u"ПрограммыРазвития", "mnuProg"},
    {u"НаправленияРазвития", "mnuPockgr"},
    {u"ГруппыПоказателей", "mnuPock1"},
    {u"Показатели", "mnuPockoz"},
    {u"ВидыОценок", "mnuBalls"},
    {u"ОтчетОРазвитииДетей", "mnuRazv"},
    {u"ЖурналРазвитияДетей", "mnuRazvitie"},
    {u"ЦелевОриент", "mnuVidBalls"},
    {u"Прививки", "mnuPrivivki"},
    {u"ВидыЗаболеваний", "mnuTypeIll"},
    {u"Поставщики", "mnuSupplier"},
    {u"Заболевания", "mnuIll1"},
    {u"Помещения", "mnuRoom1"},
    {u"СанитарныеРаботы", "mnuWorkRoom"},
    {u"ОбслуживающиеПоликлиники", "mnuClinic"},
    {u"ДезинфицирующиеCредства", "mnuMeds"},
    {u"Заводы-изготовители", "mnuZavod"},
    {u"АнализЗаболеваемостиИПосещаемостиДетей", "mnuAN"},
    {u"ЕжегодныйОтчетЗаболеваемостиИПосещаемостиДетей", "mnuOt"},
    {u"ЧислоСлучаевЗаболеванияДетей", "mnuChis"},
    {u"УчетСлучаевБолезнейИТравмДетей", "mnuUchet"},
    {u"ОстаткиНаСкладе", "mnuOstatok"},
    {u"Заказ", "mnuOrder"},
    {u"Приход", "mnuReceip"},
    {u"ЖурналУчетаПосещаемостиДетей", "mnuPlan"},
    {u"ЖурналУчетаЗаболеваемостиДетей", "mnuDayMenu"},
    {u"Расход", "mnuExpense"},
    {u"Списание", "mnuSpisanie"},
    {u"ВидыВозбудителей", "mnuInfectAgents"},
    {u"ХолодильноеОборудование", "mnuFridge"},
    {u"ЖурналУчетаКарантина", "mnuJkar"},
    {u"ПрививочныйЖурнал", "mnuJPriviv"},
    {u"ЖурналРеакцииМанту", "mnuJReaction"},
    {u"ЖурналКонтроляЗаСанитарнымСостояниемПомещений", "mnuTypeMenu"},
    {u"ЖурналПроведенияМедосмотровСотрудников", "mnuDays"},
    {u"ЖурналСанацииПолостиРта", "mnuSanacia"},
    {u"ЖурналУчетаПриемаДетей", "mnuJpriem"},
    {u"ЖурналУчетаТемпературногоРежимаХолодильногоОборудования", "mnuJtempRej"},
    {u"ЖурналРегистрицииОбследуемыхНаВозбудителейПаразитныхЗаболеваний", "mnuJregPar"},
    {u"ЖурналДегельминтизации", "mnuJdeg"},
    {u"ЖурналУчетаДетейНаправленныхВтуберкулезныйДиспансер", "mnuJtubdisp"},
    {u"ДиспансерныйЖурнал", "mnuJdisp"},
    {u"ЖурналЗдоровьяСотрудников", "mnuZdorSotr"},
    {u"ЛичнаяКарта", "mnuLichKarta"},
    {u"КартаНаблюдения", "mnucardObs"},
    {u"УсловОбозначения", "mnuUsOb"},
};

// Settings group for the window placement; kUser holds the open-at-start flag.
const QString kSettings = QStringLiteral("Settings");
const QString kUser = QStringLiteral("User");
const QString kStartPageName = QStringLiteral("index.htm");
// In twips: the smallest size accepted for the window, and also the margin kept free when a stored
// size is rejected.
constexpr int kMinimum = 400;
// Height in twips of the strip under the browser that holds the check box.
constexpr int kCheckHeight = 300;

// A function-local static QPointer. It turns null on its own once the window is deleted, which
// WA_DeleteOnClose does on close, so a closed assistant reads as nullptr.
QPointer<frmBrowser> &openWindow()
{
    static QPointer<frmBrowser> w;
    return w;
}

// A stored number read as the settings keep it (the text of a single-
// precision number); def when missing or unreadable.
int storedTwips(const QString &key, int def)
{
    bool ok = false;
    // A decimal comma is accepted, e.g. "12,5" becomes 12.5 and is rounded to 13; empty or
    // non-numeric text keeps def.
    const double v = ui::getSetting(kSettings, key).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? int(std::lround(v)) : def;
}

void storeTwips(const QString &key, int value)
{
    // Written as the text of a float so that storedTwips reads it back.
    ui::saveSetting(kSettings, key, QString::number(float(value)));
}

// The window that carries the placement: the MDI frame, or the window itself.
QWidget *outerWindow(QWidget *w)
{
    // addSubWindow reparents the form into a QMdiSubWindow, so that frame is the window whose
    // geometry and state count.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}

// Size of the area the window is placed in, in twips; an empty size when there is neither a
// visible MDI area nor a screen.
QSize clientAreaTwips()
{
    // While the main window is still loading, its work area has no size yet;
    // the screen then stands in for it.
    if (QMdiArea *mdi = core::mdiArea(); mdi && mdi->isVisible())
        return ui::pixelsToTwips(mdi->viewport()->size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return ui::pixelsToTwips(screen->availableSize());
    return {};
}

} // namespace

// Linear search, case-sensitive; the first matching row wins.
QString AssistantCommand(const QString &linkFileName)
{
    for (const Link &link : kLinks) {
        if (linkFileName == QString::fromUtf16(link.fileName))
            return QString::fromLatin1(link.entry);
    }
    return {};
}

int AssistantCommandCount()
{
    return int(std::size(kLinks));
}

QString LinkFileName(const QUrl &target)
{
    // Percent escapes are decoded first, so Cyrillic file names compare as plain text.
    const QString address = QUrl::fromPercentEncoding(target.toEncoded());
    // With neither separator, cut is -1 and the whole address is returned.
    const qsizetype cut = std::max(address.lastIndexOf(QLatin1Char('/')), address.lastIndexOf(QLatin1Char('\\')));
    return address.mid(cut + 1);
}

bool RunMainWindowCommand(const QString &entry)
{
    QWidget *main = frame::MainWindow();
    if (!main)
        return false;
    // Only the names of the link table reach this point, so the main window
    // runs nothing the page could make up.
    bool known = false;
    // A name that is not in the table is refused before any method lookup by name happens.
    for (const Link &link : kLinks)
        known = known || entry == QLatin1String(link.entry);
    if (!known)
        return false;
    // E.g. "mnuOrder" becomes "mnuOrder_Click". invokeMethod finds only slots and invokables by
    // that name and returns false when there is none; DirectConnection runs the handler before
    // this call returns.
    const QByteArray slot = (entry + QStringLiteral("_Click")).toLatin1();
    return QMetaObject::invokeMethod(main, slot.constData(), Qt::DirectConnection);
}

QString SampleLinkText()
{
    return QStringLiteral("Вы нажали на ссылку. С помощью других ссылок можно открывать справочники программы и "
                          "другие возможности. Спасибо за работу в программе")
           + QStringLiteral(" \"") + core::ProgramTitle + QStringLiteral("\".");
}

QString StartBoxClearedText()
{
    return QStringLiteral("При снятой галочке окно \"Ваш Помощник\" не будет отображаться при запуске программы. В "
                          "случае необходимости Вы всегда сможете его открыть с помощью кнопки на панели "
                          "инструментов \"Ваш Помощник\", либо через меню Справка - Ваш Помощник.");
}

// Each stored value is checked against the client area. Example with a client area of 15000×9000:
// a stored width of 20000 is too wide and becomes 14600, and a stored left of 14800 exceeds 14600
// and becomes 0. Any state other than 2, including a stored 1 for minimised, opens normal.
AssistantPlacement StoredAssistantPlacement(const QSize &client)
{
    AssistantPlacement p;
    p.state = storedTwips(QStringLiteral("BrowserState"), 0);
    if (p.state != 2)
        p.state = 0;
    int left = storedTwips(QStringLiteral("BrowserLeft"), 0);
    if (left < 0 || left > client.width() - kMinimum)
        left = 0;
    int top = storedTwips(QStringLiteral("BrowserTop"), 0);
    if (top < 0 || top > client.height() - kMinimum)
        top = 0;
    int width = storedTwips(QStringLiteral("BrowserWidth"), 11000);
    if (width > client.width() || width < kMinimum)
        width = client.width() - kMinimum;
    int height = storedTwips(QStringLiteral("BrowserHeight"), 6500);
    if (height > client.height() || height < kMinimum)
        height = client.height() - kMinimum;
    // A client area smaller than kMinimum would give negative sizes; they are held at 0.
    p.geometry = QRect(left, top, std::max(width, 0), std::max(height, 0));
    return p;
}

frmBrowser::frmBrowser(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ваш Помощник"));
    if (QWidget *main = frame::MainWindow())
        setWindowIcon(main->windowIcon());

    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // With link opening off, QTextBrowser only emits anchorClicked, so every click reaches
    // followLink and the navigation check.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, &frmBrowser::followLink);

    Check1 = new QCheckBox(QStringLiteral("Открывать Помощник при запуске программы"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // The design width is kept unless the caption needs more in this font.
    Check1->resize(std::max(ui::twipsToPixels(4575), Check1->sizeHint().width()),
                   ui::twipsToPixels(kCheckHeight, Qt::Vertical));
    // Only the user's change of the box counts, not the load setting it.
    connect(Check1, &QCheckBox::clicked, this, &frmBrowser::Check1_Click);
}

bool frmBrowser::Form_Load()
{
    // Reset so that the first check of the start page lets it through.
    StartPageShown = false;
    if (!QFileInfo(core::AssistantPagePath).isFile())
        return false;
    const QUrl start = QUrl::fromLocalFile(core::AssistantPagePath);
    bool cancel = true;
    // The start page goes through the same check as any link; a cancel here means nothing is
    // shown.
    WebBrowser1_BeforeNavigate2(start, cancel);
    if (cancel)
        return false;
    navigate(start);
    // An empty document means the page did not load as text, and the window is then discarded.
    if (WebBrowser1->document()->isEmpty())
        return false;

    QString open = ui::getSetting(kUser, QStringLiteral("IsOurHelp"));
    // A missing flag is taken as set and written back, so the box starts checked.
    if (open.isEmpty()) {
        open = QStringLiteral("1");
        ui::saveSetting(kUser, QStringLiteral("IsOurHelp"), open);
    }
    // A value that is not a number reads as 0 and leaves the box cleared.
    Check1->setChecked(open.trimmed().toInt() != 0);
    return true;
}

void frmBrowser::WebBrowser1_BeforeNavigate2(const QUrl &target, bool &cancel)
{
    // Cancelled unless a rule below lets the navigation through.
    cancel = true;
    const QString name = LinkFileName(target);
    if (name == kStartPageName) {
        // The start page passes only the first time; later links to it are cancelled.
        cancel = StartPageShown;
        StartPageShown = true;
        return;
    }
    // Commands come only from links into the assistant's own folder; an
    // address on the web is never taken for a command, whatever its name.
    const QString entry = target.isLocalFile() || target.isRelative() ? AssistantCommand(name) : QString();
    if (!entry.isEmpty()) {
        // The command runs and the navigation stays cancelled, so the page remains as it is.
        RunMainWindowCommand(entry);
        return;
    }
    if (name == QStringLiteral("Ссылка") || name == QStringLiteral("ссылка")) {
        ui::messageBox(SampleLinkText(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    // Any other target is left to navigate.
    cancel = false;
}

void frmBrowser::followLink(const QUrl &href)
{
    const QUrl target = WebBrowser1->source().resolved(href);
    bool cancel = true;
    WebBrowser1_BeforeNavigate2(target, cancel);
    if (!cancel)
        navigate(target);
}

// Local pages show in the window; every other address goes to the desktop's
// handler, so no remote page runs inside the program or reaches its commands.
void frmBrowser::navigate(const QUrl &target)
{
    if (!target.isLocalFile()) {
        ui::openUrl(target);
        return;
    }
    const QFileInfo file(target.toLocalFile());
    // A local target with no file behind it does nothing.
    if (!file.isFile())
        return;
    const QString suffix = file.suffix().toLower();
    if (suffix == QStringLiteral("htm") || suffix == QStringLiteral("html"))
        WebBrowser1->setSource(target);
    else
        ui::openDocument(file.filePath());
}

void frmBrowser::Check1_Click()
{
    // The notice comes before the save; the flag is saved whether the box is set or cleared.
    if (!Check1->isChecked())
        ui::messageBox(StartBoxClearedText(), ui::Buttons::Ok, ui::Icon::Information);
    ui::saveSetting(kUser, QStringLiteral("IsOurHelp"), Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int checkHeight = ui::twipsToPixels(kCheckHeight, Qt::Vertical);
    // The browser takes everything above the check box strip; a window lower than the strip leaves
    // it 0 high.
    const int browserHeight = std::max(0, height() - checkHeight);
    WebBrowser1->setGeometry(0, 0, width(), browserHeight);
    Check1->move(ui::twipsToPixels(120), browserHeight);
}

void frmBrowser::closeEvent(QCloseEvent *event)
{
    QWidget *outer = outerWindow(this);
    const bool minimised = outer->isMinimized();
    // A minimised frame has no useful geometry, so the last stored values are kept.
    if (!minimised) {
        const QRect twips = ui::pixelsToTwips(outer->geometry());
        storeTwips(QStringLiteral("BrowserLeft"), twips.left());
        storeTwips(QStringLiteral("BrowserTop"), twips.top());
        storeTwips(QStringLiteral("BrowserWidth"), twips.width());
        storeTwips(QStringLiteral("BrowserHeight"), twips.height());
    }
    // 1 is stored for minimised, but StoredAssistantPlacement opens that as normal.
    const int state = minimised ? 1 : (outer->isMaximized() ? 2 : 0);
    storeTwips(QStringLiteral("BrowserState"), state);
    QWidget::closeEvent(event);
}

void ShowAssistantWindow()
{
    // An open window is restored from minimised, raised, and made the active MDI child instead of
    // a second one being made.
    if (frmBrowser *open = openWindow()) {
        QWidget *outer = outerWindow(open);
        if (outer->isMinimized())
            outer->showNormal();
        outer->show();
        outer->raise();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(outer); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    auto *window = new frmBrowser;
    // When the page cannot load, the form is deleted and the pointer stays null, so the next call
    // tries again.
    if (!window->Form_Load()) {
        delete window;
        return;
    }
    // Set before showing, so a call made while it is being placed finds this window.
    openWindow() = window;
    const AssistantPlacement placement = StoredAssistantPlacement(clientAreaTwips());
    QWidget *outer = window;
    if (QMdiArea *mdi = core::mdiArea()) {
        QMdiSubWindow *sub = mdi->addSubWindow(window);
        // The frame is deleted with the form on close, leaving no empty subwindow behind.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        outer = sub;
    }
    // Without an MDI area the form is a top-level window and takes the placement itself.
    outer->setGeometry(ui::twipsToPixels(placement.geometry));
    if (placement.state == 2)
        outer->showMaximized();
    else
        outer->show();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(outer))
        sub->mdiArea()->setActiveSubWindow(sub);
}

frmBrowser *AssistantWindow()
{
    return openWindow();
}

} // namespace services
