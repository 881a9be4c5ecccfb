// The print preview window driven as a user drives it: zoomed step by step
// on windows up to a 4K screen, moved through a long print with the keys,
// the buttons, the page field and the wheel, its orientation switched, and
// opened on screens from 1366x768 to 3840x2160 with its tool bar whole.
#include "reports/engine/output.h"
#include "reports/engine/preview.h"
#include "reports/forms/list_print.h"

#include "fetched.h"
#include "pdftext.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <map>

using namespace reports;

namespace {

// A list of `rows` rows whose table fills its pages from margin to margin:
// wherever the view stands on a page's middle, it shows lines and text.
Document listDocument(int rows, Orientation orientation)
{
    Document d;
    d.formName = QStringLiteral("Список детей");
    d.titleLines = {QStringLiteral("Список детей")};
    d.orientation = orientation;
    Table t;
    t.columns = {{4, Align::Right}, {28, Align::Left}, {10, Align::Center}, {30, Align::Left}, {12, Align::Left}};
    t.addHeader({QStringLiteral("№"), QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("Дата рождения"),
                 QStringLiteral("Адрес"), QStringLiteral("Телефон")});
    for (int i = 1; i <= rows; ++i)
        t.addRow({Cell(QVariant(qint64(i))), QStringLiteral("Александрова Анастасия Владимировна %1").arg(i),
                  Cell(QVariant(QDate(2019, 1 + i % 12, 1 + i % 28))),
                  QStringLiteral("г. Самара, ул. Ново-Садовая, д. %1, кв. %2").arg(i % 300).arg(i % 150),
                  QStringLiteral("8-927-%1").arg(1000000 + i)});
    d.tables.append(t);
    return d;
}

// The share of the picture's pixels that are paper (near white) and that
// are ink (dark: lines and letters).
struct Shares {
    double paper = 0;
    double ink = 0;
};

Shares sharesOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 paper = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            paper += grey >= 245;
            ink += grey < 100;
        }
    }
    const double all = std::max<qint64>(1, qint64(image.width()) * image.height());
    return {paper / all, ink / all};
}

// Puts the middle of the first page in the middle of the view.
void centreOnFirstPage(PageView *view)
{
    QScrollBar *down = view->verticalScrollBar();
    QScrollBar *across = view->horizontalScrollBar();
    const int height = down->maximum() + down->pageStep();
    across->setValue(across->maximum() / 2);
    down->setValue(height / view->pageCount() / 2 - down->pageStep() / 2);
}

QToolBar *toolBarOf(const PreviewWindow &w)
{
    return w.findChild<QToolBar *>();
}

// The tool bar's button whose tooltip is `tip`; none when there is no such command.
QToolButton *buttonOf(const PreviewWindow &w, const QString &tip)
{
    for (QAction *a : toolBarOf(w)->actions())
        if (a->toolTip() == tip)
            return qobject_cast<QToolButton *>(toolBarOf(w)->widgetForAction(a));
    return nullptr;
}

// The screens the window is opened on (the offscreen platform's, set up in
// main): a desktop's first, then the sizes tried; one of 1366x768 less a
// panel of 40 pixels as most desktops keep one.
const QVector<QSize> kScreens = {QSize(1920, 1080), QSize(1024, 768), QSize(1366, 728), QSize(1366, 768),
                                 QSize(1440, 900), QSize(1600, 900),  QSize(2560, 1440), QSize(3840, 2160)};

QScreen *screenOfSize(const QSize &size)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->geometry().size() == size)
            return s;
    return nullptr;
}

// A child's note of 99,000 letters in numbered words ("н1 н2 …", each found
// on paper so), which goes on over more than 20 pages.
QString longNote()
{
    QString note;
    for (int i = 1; note.size() < 99000; ++i)
        note += QStringLiteral("н%1 ").arg(i);
    note.chop(1);
    return note;
}

// The children list as the list window prints it, from `rows` children:
// every fifth name long, every seventh address of two lines, every third
// child with both parents, so that rows differ in height and break
// differently on portrait and landscape pages. Each surname ends in the
// child's number, which finds the row on paper. With `noted`, a column of
// notes, child `noted`'s the long note.
Document childrenList(int rows, Orientation orientation, int noted = 0)
{
    ListContent c;
    c.title = QStringLiteral("Список детей");
    c.columns = {{QStringLiteral("Фамилия, имя, отчество"), 30},
                 {QStringLiteral("Дата рождения"), 10, Align::Center, ListValue::Date},
                 {QStringLiteral("Адрес"), 30},
                 {QStringLiteral("Родители"), 34},
                 {QStringLiteral("Телефон"), 12}};
    const QString note = noted > 0 ? longNote() : QString();
    if (noted > 0)
        c.columns.append({QStringLiteral("Примечание"), 10});
    for (int i = 1; i <= rows; ++i) {
        const QString name = i % 5 ? QStringLiteral("Лебедева%1 Анна Сергеевна").arg(i)
                                   : QStringLiteral("Лебедева%1 Анастасия-Виктория Александровна").arg(i);
        const QString address = i % 7 ? QStringLiteral("г. Самара, ул. Мичурина, д. %1").arg(1 + i % 90)
                                       : QStringLiteral("г. Самара, ул. Мичурина, д. %1\nкв. %2").arg(1 + i % 90).arg(i % 200);
        const QString parents = i % 3 ? QStringLiteral("Лебедева Ольга Петровна")
                                      : QStringLiteral("Лебедева Ольга Петровна, Лебедев Сергей Викторович");
        c.rows.append({name, QDate(2019, 1, 1).addDays(i % 900).toString(QStringLiteral("dd.MM.yyyy")), address,
                       parents, QStringLiteral("8-927-%1").arg(3000000 + i)});
        if (noted > 0)
            c.rows.last().append(i == noted ? note : QString());
    }
    Document d = BuildListDocument(c);
    d.orientation = orientation;
    return d;
}

// A surname or a numbered word of a note.
const QRegularExpression kNumbered(QStringLiteral("^(Лебедева|н)(\\d+)$"));

// The first surname (with `notes`, or numbered word of a note) that shows
// at or below `top` (points from the paper's top) on page `page` (from 1)
// or on a page after it; empty for none.
QString firstWordFrom(const PdfPages &pages, int page, double top, bool notes)
{
    for (int p = page - 1; p < pages.size(); ++p) {
        for (const PdfWord &w : pages[p]) {
            const QRegularExpressionMatch m = kNumbered.match(w.text);
            if (m.hasMatch() && (notes || m.captured(1) == QStringLiteral("Лебедева")) && (p > page - 1 || w.top >= top))
                return w.text;
        }
    }
    return {};
}

// The paper's size in points as the view shows it.
QSizeF paperSize(QPageLayout::Orientation orientation)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).sizePoints();
    return orientation == QPageLayout::Portrait ? a4 : a4.transposed();
}

// The first child in view (with `notes`, the first surname or numbered word
// of a note): the page at the view's top and the place on it, in the
// paper's points, read on the document's PDF.
QString firstWordInView(const PageView *view, const PdfPages &pdf, QPageLayout::Orientation orientation, bool notes)
{
    const int top = view->verticalScrollBar()->value();
    int page = 1;
    while (page < view->pageCount() && view->pageTop(page) + view->pageHeight() <= top)
        ++page;
    const double points = std::max(0, top - view->pageTop(page)) * paperSize(orientation).height() / view->pageHeight();
    return firstWordFrom(pdf, page, points, notes);
}

// The number of the first child in view; 0 for none.
int firstChildInView(const PageView *view, const PdfPages &pdf, QPageLayout::Orientation orientation)
{
    return kNumbered.match(firstWordInView(view, pdf, orientation, false)).captured(2).toInt();
}

// The words of the list's PDF in each orientation, written once.
const PdfPages &listPdf(const Document &document)
{
    static std::map<std::pair<int, qsizetype>, PdfPages> written;
    static QTemporaryDir dir;
    const std::pair<int, qsizetype> key(int(document.orientation), document.tables.value(0).columnCount());
    if (!written.count(key)) {
        const QString path = dir.filePath(QStringLiteral("list%1-%2.pdf").arg(key.first).arg(key.second));
        QString error;
        if (WritePdf(document, path, &error))
            written[key] = PdfWords(path);
    }
    return written[key];
}

// A step of the view: an arrow key, a notch of the wheel, or a notch of
// the wheel turned down with Shift, which moves across.
enum class Input { Key, Wheel, ShiftWheel };

// How far the view moves its way for one step, and in `aside` the other way.
int moved(PageView *view, Qt::Orientation direction, Input input, int *aside)
{
    QScrollBar *bar = direction == Qt::Vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
    QScrollBar *other = direction == Qt::Vertical ? view->horizontalScrollBar() : view->verticalScrollBar();
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
    const int before = bar->value();
    const int otherBefore = other->value();
    if (input == Input::Key) {
        QTest::keyClick(view, direction == Qt::Vertical ? Qt::Key_Down : Qt::Key_Right);
    } else {
        const QPoint middle = view->viewport()->rect().center();
        const bool down = direction == Qt::Vertical || input == Input::ShiftWheel;
        QWheelEvent event(middle, view->viewport()->mapToGlobal(middle), QPoint(),
                          down ? QPoint(0, -120) : QPoint(-120, 0), Qt::NoButton,
                          input == Input::ShiftWheel ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    *aside = other->value() - otherBefore;
    return bar->value() - before;
}

// How far down the view a place of page `page` (from 1) is, `points` down
// the paper, in pixels.
double viewY(const PageView *view, int page, double points, const QSizeF &paper)
{
    return view->pageTop(page) - view->verticalScrollBar()->value() + points * view->pageHeight() / paper.height();
}

// The surnames and numbered words of notes wholly in view, top down.
QStringList wordsInView(const PageView *view, const PdfPages &pdf, const QSizeF &paper)
{
    QStringList words;
    const int height = view->viewport()->height();
    for (int p = 1; p <= pdf.size(); ++p) {
        if (viewY(view, p, paper.height(), paper) <= 0 || viewY(view, p, 0, paper) >= height)
            continue;
        for (const PdfWord &w : pdf[p - 1])
            if (kNumbered.match(w.text).hasMatch() && viewY(view, p, w.top, paper) >= 0
                && viewY(view, p, w.bottom, paper) <= height)
                words << w.text;
    }
    return words;
}

// The point of the paper at `at` in the view: its page (from 1) and the
// point on it, in points from the paper's top left corner.
struct PaperPoint {
    int page = 0;
    QPointF points;
};

PaperPoint paperAt(const PageView *view, const QPoint &at, const QSizeF &paper)
{
    const double scale = view->pageHeight() / paper.height();   // pixels a point
    const int y = view->verticalScrollBar()->value() + at.y();
    int page = 1;
    while (page < view->pageCount() && view->pageTop(page + 1) <= y)
        ++page;
    // The pages stand in the middle of what the view moves across.
    const QScrollBar *across = view->horizontalScrollBar();
    const double left = (across->maximum() + across->pageStep() - paper.width() * scale) / 2 - across->value();
    return {page, QPointF((at.x() - left) / scale, (y - view->pageTop(page)) / scale)};
}

// The page (from 1) that holds word `text` and the word; page 0 for none.
std::pair<int, PdfWord> wordOf(const PdfPages &pdf, const QString &text)
{
    for (int p = 0; p < pdf.size(); ++p)
        for (const PdfWord &w : pdf[p])
            if (w.text == text)
                return {p + 1, w};
    return {0, PdfWord()};
}

} // namespace

class TestPreviewWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every zoom the buttons allow paints the page in view on every window
    // size up to a 4K screen, and the memory the tiles' pictures hold (those
    // kept for repainting, the free memory kept for the next and the tile
    // being painted) never goes past its bound however large the page
    // grows, also when more screens are painted at one zoom than it holds.
    void everyZoomPaintsWithinBoundedMemory_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("orientation");
        for (const QSize size : {QSize(800, 600), QSize(1000, 800), QSize(1920, 1080), QSize(3840, 2160)}) {
            for (const Orientation o : {Orientation::Portrait, Orientation::Landscape}) {
                const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height())
                                        + (o == Orientation::Portrait ? " portrait" : " landscape");
                QTest::newRow(name.constData()) << size << int(o);
            }
        }
    }
    void everyZoomPaintsWithinBoundedMemory()
    {
        const QSize size = FETCHED(QSize, size);
        const Document document = listDocument(150, Orientation(FETCHED(int, orientation)));
        PreviewWindow window(document);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PageView *view = window.preview();
        QVERIFY(view->pageCount() >= 2);
        const auto check = [&](const QByteArray &step, bool pageFillsView) {
            centreOnFirstPage(view);
            const Shares shares = sharesOf(view->viewport()->grab().toImage());
            const QByteArray where = step + " at " + window.zoomLabel->text().toUtf8();
            QVERIFY2(shares.paper > 0, where.constData());
            if (pageFillsView) {
                // Only the page is in view: paper with the table's lines and letters on it.
                QVERIFY2(shares.paper > 0.5, where.constData());
                QVERIFY2(shares.ink > 0.001, where.constData());
            }
            QVERIFY2(view->keptPictureBytes() > 0, where.constData());
            QVERIFY2(view->mostPictureBytes() <= PageView::kKeptPictureBytes, where.constData());
        };
        window.fitWidthAction->trigger();
        check("по ширине", true);
        int steps = 0;
        while (window.zoomInAction->isEnabled()) {
            QVERIFY2(++steps < 40, "the zoom never reaches its largest");
            window.zoomInAction->trigger();
            check("крупнее " + QByteArray::number(steps), true);
        }
        QVERIFY(!view->canZoomIn());
        // Screen after screen down the pages, twice as many tiles as the bound holds.
        QScrollBar *down = view->verticalScrollBar();
        const int side = PageView::kTileSide;
        const int tiles = ((view->viewport()->width() + side - 1) / side) * ((view->viewport()->height() + side - 1) / side);
        const qsizetype screens = 2 * PageView::kKeptPictureBytes / (qsizetype(side) * side * 4) / tiles + 1;
        for (qsizetype i = 0; i < screens && down->value() < down->maximum(); ++i) {
            down->setValue(down->value() + down->pageStep());
            view->viewport()->grab();
            const QByteArray where = "screen " + QByteArray::number(i + 1) + " at the largest zoom";
            QVERIFY2(view->mostPictureBytes() <= PageView::kKeptPictureBytes, where.constData());
        }
        while (window.zoomOutAction->isEnabled()) {
            QVERIFY2(++steps < 100, "the zoom never reaches its smallest");
            window.zoomOutAction->trigger();
            check("мельче " + QByteArray::number(steps), false);
        }
        QVERIFY(!view->canZoomOut());
        window.fitPageAction->trigger();
        check("вся страница", false);
    }

    // The zoom shows in percent of the paper's own size: "Крупнее" adds a
    // quarter, and a page shown by width is as wide as the percent says.
    void zoomShowsInPercent()
    {
        PreviewWindow window(listDocument(40, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PageView *view = window.preview();
        window.fitWidthAction->trigger();
        const int byWidth = window.zoomLabel->text().remove(QStringLiteral(" %")).toInt();
        QCOMPARE(window.zoomLabel->text(), QStringLiteral("%1 %").arg(byWidth));
        QCOMPARE(view->zoomPercent(), byWidth);
        // The paper's width on the screen, found in the middle line of the view.
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int middle = shot.height() / 2;
        int left = 0, right = shot.width() - 1;
        while (left < shot.width() && qGray(shot.pixel(left, middle)) < 245)
            ++left;
        while (right > left && qGray(shot.pixel(right, middle)) < 245)
            --right;
        const double a4Pixels = 210 / 25.4 * view->logicalDpiX();
        QVERIFY2(std::abs((right - left + 1) / a4Pixels * 100 - byWidth) <= 1.5,
                 qPrintable(QStringLiteral("%1 px at %2 %").arg(right - left + 1).arg(byWidth)));
        window.zoomInAction->trigger();
        QVERIFY(std::abs(view->zoomPercent() - byWidth * 1.25) <= 1);
        window.zoomOutAction->trigger();
        QVERIFY(std::abs(view->zoomPercent() - byWidth) <= 1);
    }

    // Home, End, their Ctrl forms, the page buttons and the page field go
    // to their pages, and the field and "из N" show where the view is.
    void keysButtonsAndFieldGoToPages_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("last");     // "": the last page
        QTest::addColumn<int>("expected");     // 0: the last page
        QTest::addColumn<bool>("toEnd");       // to the document's end, not the page's top
        QTest::newRow("End") << 1 << "End" << "" << 0 << true;
        QTest::newRow("Ctrl+End") << 1 << "Ctrl+End" << "" << 0 << true;
        QTest::newRow("Home") << 12 << "Home" << "" << 1 << false;
        QTest::newRow("Ctrl+Home") << 12 << "Ctrl+Home" << "" << 1 << false;
        QTest::newRow("last page button") << 1 << "Последняя страница" << "" << 0 << true;
        QTest::newRow("first page button") << 12 << "Первая страница" << "" << 1 << false;
        QTest::newRow("next page button") << 12 << "Следующая страница" << "" << 13 << false;
        QTest::newRow("previous page button") << 12 << "Предыдущая страница" << "" << 11 << false;
        QTest::newRow("page typed") << 1 << "type" << "17" << 17 << false;
        QTest::newRow("last page typed") << 5 << "type" << "last" << 0 << false;
        QTest::newRow("page past the last typed") << 5 << "type" << "9999" << 0 << false;
        QTest::newRow("page 0 typed") << 5 << "type" << "0" << 1 << false;
    }
    void keysButtonsAndFieldGoToPages()
    {
        QFETCH(int, from);
        QFETCH(QString, command);
        QFETCH(QString, last);
        QFETCH(int, expected);
        QFETCH(bool, toEnd);
        PreviewWindow window(listDocument(1200, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PageView *view = window.preview();
        const int count = view->pageCount();
        QVERIFY(count > 20);
        QCOMPARE(window.pageCountLabel->text(), QStringLiteral("из %1").arg(count));
        if (expected == 0)
            expected = count;
        view->setCurrentPage(from);
        QCOMPARE(window.pageField->text(), QString::number(from));

        QVERIFY(view->hasFocus());
        if (command == QStringLiteral("type")) {
            window.pageField->setFocus();
            window.pageField->selectAll();
            QTest::keyClicks(window.pageField, last == QStringLiteral("last") ? QString::number(count) : last);
            QTest::keyClick(window.pageField, Qt::Key_Return);
            // The keys move through the pages again.
            QVERIFY(view->hasFocus());
        } else if (QStringList{"Home", "Ctrl+Home", "End", "Ctrl+End"}.contains(command)) {
            QTest::keySequence(&window, QKeySequence(command));
        } else {
            QToolButton *tool = buttonOf(window, command);
            QVERIFY2(tool && tool->isVisible() && tool->isEnabled(), qPrintable(command));
            QTest::mouseClick(tool, Qt::LeftButton);
        }
        QCOMPARE(view->currentPage(), expected);
        QCOMPARE(window.pageField->text(), QString::number(expected));
        // The page gone to is in view: its top at the top of the view, or
        // the view at its end for the last pages; End goes to the foot of
        // the last page.
        QScrollBar *down = view->verticalScrollBar();
        const double step = double(down->maximum() + down->pageStep()) / count;
        const int top = toEnd ? down->maximum() : std::min(down->maximum(), int((expected - 1) * step));
        QVERIFY2(std::abs(down->value() - top) <= (toEnd ? 0 : 20),
                 qPrintable(QStringLiteral("%1 against %2").arg(down->value()).arg(top)));
        // Back is there while the view is below the document's top, on while above its end.
        QCOMPARE(window.firstAction->isEnabled(), down->value() > 0);
        QCOMPARE(window.previousAction->isEnabled(), down->value() > 0);
        QCOMPARE(window.nextAction->isEnabled(), down->value() < down->maximum());
        QCOMPARE(window.lastAction->isEnabled(), down->value() < down->maximum());
    }

    // Home and Ctrl+Home go to the document's top, End and Ctrl+End to the
    // foot of its last page, as the first and last page buttons do, from
    // anywhere: inside the first page zoomed in, the middle, the last page,
    // in a report of one page. "Back" goes to the top of the page before
    // (from the first page to its top), "on" to the next page's top (from
    // the last to its foot); the commands are on while they have somewhere
    // to go.
    void homeAndEndFromAnywhere_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("zoomSteps");     // -1: the whole page; 0: by width; n: "Крупнее" n times
        QTest::addColumn<QString>("place");
        for (const int rows : {1200, 3}) {
            for (const int zoom : {0, 3, -1}) {
                for (const char *place : {"top", "inside page 1", "middle", "last page", "end"}) {
                    const QByteArray name = (rows > 3 ? "long list, " : "one page, ")
                                            + (zoom < 0 ? QByteArray("whole page") : "zoom +" + QByteArray::number(zoom))
                                            + ", " + place;
                    QTest::newRow(name.constData()) << rows << zoom << QString::fromUtf8(place);
                }
            }
        }
    }
    void homeAndEndFromAnywhere()
    {
        const int rows = FETCHED(int, rows);
        const int zoomSteps = FETCHED(int, zoomSteps);
        const QString place = FETCHED(QString, place);
        PreviewWindow window(listDocument(rows, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PageView *view = window.preview();
        const int count = view->pageCount();
        QCOMPARE(count > 1, rows > 3);
        if (zoomSteps < 0)
            window.fitPageAction->trigger();
        for (int i = 0; i < zoomSteps; ++i)
            window.zoomInAction->trigger();
        QScrollBar *down = view->verticalScrollBar();
        const auto goToPlace = [&] {
            if (place == QStringLiteral("top"))
                down->setValue(0);
            else if (place == QStringLiteral("inside page 1"))
                down->setValue(view->pageTop(1) + view->pageHeight() / 3);
            else if (place == QStringLiteral("middle"))
                down->setValue(down->maximum() / 2);
            else if (place == QStringLiteral("last page"))
                down->setValue(view->pageTop(count));
            else
                down->setValue(down->maximum());
        };
        const auto where = [&](const QString &command) {
            return QStringLiteral("%1 from %2 of %3 (page %4 of %5)")
                .arg(command)
                .arg(down->value())
                .arg(down->maximum())
                .arg(view->currentPage())
                .arg(count);
        };
        const auto commandsAsTheViewAllows = [&](const QString &command) {
            const bool back = down->value() > 0, on = down->value() < down->maximum();
            QVERIFY2(window.firstAction->isEnabled() == back, qPrintable(where(command)));
            QVERIFY2(window.previousAction->isEnabled() == back, qPrintable(where(command)));
            QVERIFY2(window.nextAction->isEnabled() == on, qPrintable(where(command)));
            QVERIFY2(window.lastAction->isEnabled() == on, qPrintable(where(command)));
        };
        const QStringList commands = {"Home", "Ctrl+Home", "End", "Ctrl+End", "Первая страница",
                                      "Последняя страница", "Предыдущая страница", "Следующая страница"};
        for (const QString &command : commands) {
            goToPlace();
            commandsAsTheViewAllows(QStringLiteral("before ") + command);
            const int from = view->currentPage();
            const QString before = where(command);
            if (command.contains(QStringLiteral("Home")) || command.contains(QStringLiteral("End"))) {
                QTest::keySequence(&window, QKeySequence(command));
            } else {
                QToolButton *tool = buttonOf(window, command);
                QVERIFY2(tool, qPrintable(command));
                QTest::mouseClick(tool, Qt::LeftButton);
            }
            if (command.contains(QStringLiteral("Home")) || command == QStringLiteral("Первая страница")) {
                QVERIFY2(down->value() == 0, qPrintable(before));
                QCOMPARE(window.pageField->text(), QStringLiteral("1"));
            } else if (command.contains(QStringLiteral("End")) || command == QStringLiteral("Последняя страница")) {
                QVERIFY2(down->value() == down->maximum(), qPrintable(before));
                QCOMPARE(window.pageField->text(), QString::number(count));
            } else if (command == QStringLiteral("Предыдущая страница")) {
                // The top of the page before, or of the document from the first page.
                const int top = from > 1 ? std::min(down->maximum(), view->pageTop(from - 1) - view->pageTop(1)) : 0;
                QVERIFY2(down->value() == top,
                         qPrintable(before + QStringLiteral(" -> %1, not %2").arg(down->value()).arg(top)));
            } else {
                // The top of the next page, or the document's end from the last.
                const int top = from < count ? std::min(down->maximum(), view->pageTop(from + 1) - view->pageTop(1))
                                             : down->maximum();
                QVERIFY2(down->value() == top,
                         qPrintable(before + QStringLiteral(" -> %1, not %2").arg(down->value()).arg(top)));
            }
            commandsAsTheViewAllows(QStringLiteral("after ") + command);
        }
    }

    // Scrolling shows the page that fills the most of the view in the field.
    void fieldFollowsTheScrolling()
    {
        PreviewWindow window(listDocument(1200, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PageView *view = window.preview();
        const int count = view->pageCount();
        QScrollBar *down = view->verticalScrollBar();
        down->setValue(down->maximum());
        QCOMPARE(window.pageField->text(), QString::number(count));
        down->setValue(down->maximum() / 2);
        const int middle = window.pageField->text().toInt();
        QVERIFY2(std::abs(middle - (count + 1) / 2) <= 1, qPrintable(window.pageField->text()));
        QTest::keyClick(view, Qt::Key_PageDown);
        QVERIFY(window.pageField->text().toInt() >= middle);
        down->setValue(0);
        QCOMPARE(window.pageField->text(), QStringLiteral("1"));
        QVERIFY(!window.firstAction->isEnabled());
        QVERIFY(!window.previousAction->isEnabled());
    }

    // The page field names the page at one rule at every zoom, from 4 % with
    // a dozen pages in view to a page larger than the view: the page gone
    // to while the view stays there, otherwise the page that shows the most
    // of itself in the view, of equal ones the first, so that a page typed
    // and a step down name the same page or the next.
    void fieldNamesOnePageAtEveryZoom_data()
    {
        QTest::addColumn<int>("zoomSteps");   // -2: the smallest; -1: the whole page; 0: by width; n: "Крупнее" n times
        QTest::newRow("smallest") << -2;
        QTest::newRow("whole page") << -1;
        QTest::newRow("by width") << 0;
        QTest::newRow("zoom +3") << 3;
    }
    void fieldNamesOnePageAtEveryZoom()
    {
        const int zoomSteps = FETCHED(int, zoomSteps);
        PreviewWindow window(listDocument(3000, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PageView *view = window.preview();
        while (zoomSteps == -2 && window.zoomOutAction->isEnabled())
            window.zoomOutAction->trigger();
        if (zoomSteps == -1)
            window.fitPageAction->trigger();
        for (int i = 0; i < zoomSteps; ++i)
            window.zoomInAction->trigger();
        QScrollBar *down = view->verticalScrollBar();
        const int count = view->pageCount();
        // The page that shows the most of itself, read off the pages' places.
        const auto mostShown = [&] {
            const int top = down->value(), bottom = top + view->viewport()->height();
            int best = 0, most = 0;
            for (int page = 1; page <= count; ++page) {
                const int shown = std::min(bottom, view->pageTop(page) + view->pageHeight()) - std::max(top, view->pageTop(page));
                if (shown > most) {
                    best = page;
                    most = shown;
                }
            }
            return best;
        };
        const int typed = count / 2;
        window.pageField->setFocus();
        window.pageField->selectAll();
        QTest::keyClicks(window.pageField, QString::number(typed));
        QTest::keyClick(window.pageField, Qt::Key_Return);
        const QString where = window.zoomLabel->text() + QStringLiteral(", page %1 of %2").arg(typed).arg(count);
        QCOMPARE(window.pageField->text(), QString::number(typed));
        QVERIFY2(std::abs(view->pageTop(typed) - down->value()) <= 12, qPrintable(where));
        const int before = down->value();
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY2(down->value() > before, qPrintable(where));
        const int next = window.pageField->text().toInt();
        QVERIFY2(next == typed || next == typed + 1, qPrintable(where + QStringLiteral(": %1 after a step down").arg(next)));
        QVERIFY2(next == mostShown(), qPrintable(where + QStringLiteral(": %1 after a step down").arg(next)));
        // Anywhere the scroll bar puts the view.
        for (const double share : {0.0, 0.13, 0.37, 0.5, 0.81, 1.0}) {
            down->setValue(int(std::lround(share * down->maximum())));
            QVERIFY2(window.pageField->text().toInt() == mostShown(),
                     qPrintable(where + QStringLiteral(": %1 at %2 of %3").arg(window.pageField->text()).arg(down->value()).arg(down->maximum())));
        }
    }

    // Escape closes the preview.
    void escapeCloses()
    {
        PreviewWindow window(listDocument(40, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // Switching the orientation keeps the rows at the top of the view there:
    // the first child in view is the same on the new pages (one row either
    // way for the rows breaking differently), read on each orientation's PDF;
    // at the foot of the last page, below every row, the view stays there.
    void orientationKeepsTheRowsInView_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("zoomSteps");
        for (const Orientation o : {Orientation::Landscape, Orientation::Portrait}) {
            for (const char *place : {"top", "inside page 7", "middle", "last page", "end"}) {
                for (const int zoom : {0, 2}) {
                    const QByteArray name = QByteArray(o == Orientation::Landscape ? "landscape" : "portrait") + ", "
                                            + place + ", zoom +" + QByteArray::number(zoom);
                    QTest::newRow(name.constData()) << int(o) << QString::fromUtf8(place) << zoom;
                }
            }
        }
    }
    void orientationKeepsTheRowsInView()
    {
        const auto from = Orientation(FETCHED(int, from));
        const QString place = FETCHED(QString, place);
        const int zoomSteps = FETCHED(int, zoomSteps);
        PreviewWindow window(childrenList(1500, from));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PageView *view = window.preview();
        for (int i = 0; i < zoomSteps; ++i)
            window.zoomInAction->trigger();
        QScrollBar *down = view->verticalScrollBar();
        if (place == QStringLiteral("inside page 7"))
            down->setValue(view->pageTop(7) + view->pageHeight() * 2 / 5);
        else if (place == QStringLiteral("middle"))
            down->setValue(down->maximum() / 2);
        else if (place == QStringLiteral("last page"))
            down->setValue(view->pageTop(view->pageCount()));
        else if (place == QStringLiteral("end"))
            down->setValue(down->maximum());
        const QPageLayout::Orientation was =
            from == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        const int pagesBefore = view->pageCount();
        const int before = firstChildInView(view, listPdf(window.shownDocument()), was);
        QVERIFY(before > 0 || place == QStringLiteral("end"));

        (from == Orientation::Landscape ? window.portraitAction : window.landscapeAction)->trigger();
        const QPageLayout::Orientation now = was == QPageLayout::Landscape ? QPageLayout::Portrait : QPageLayout::Landscape;
        QCOMPARE(window.shownDocument().orientation,
                 from == Orientation::Landscape ? Orientation::Portrait : Orientation::Landscape);
        QVERIFY(view->pageCount() != pagesBefore);
        if (before == 0) {
            QCOMPARE(down->value(), down->maximum());
            return;
        }
        const int after = firstChildInView(view, listPdf(window.shownDocument()), now);
        // Where the new pages end before the row can reach the top, the view
        // stops at their end, the row in view lower down.
        const bool stopped = down->value() == down->maximum() && after <= before;
        QVERIFY2(stopped || std::abs(after - before) <= 1,
                 qPrintable(QStringLiteral("child %1 first in view before, %2 after; page %3 of %4")
                                .arg(before)
                                .arg(after)
                                .arg(window.pageField->text())
                                .arg(view->pageCount())));
    }

    // A zoom step by the buttons, the keys or the wheel with Ctrl keeps the
    // point of the paper at the view's middle (the wheel's, the one under
    // the mouse) where it is, so that what is in view after a step in was in
    // view before, and the other way for a step out; a switch of orientation
    // keeps the text at the view's top there: on the rows of a list, and
    // inside a child's note that goes on over more than 20 pages. On a
    // window of a 1366x768 screen and of a 4K one, read on the PDF.
    void keepsTheTextInView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("inNote");   // else on the rows after the note
        for (const QSize size : {QSize(1366, 768), QSize(3840, 2160)}) {
            const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + ", ";
            for (const char *command : {"Крупнее", "Мельче", "Ctrl++", "Ctrl+-", "Ctrl+wheel up", "Ctrl+wheel down"})
                QTest::newRow((at + command).constData()) << size << QString::fromUtf8(command) << false;
            for (const char *command : {"Книжная", "Альбомная"}) {
                for (const bool inNote : {false, true}) {
                    const QByteArray name = at + command + (inNote ? ", in the long note" : ", on the rows");
                    QTest::newRow(name.constData()) << size << QString::fromUtf8(command) << inNote;
                }
            }
        }
    }
    void keepsTheTextInView()
    {
        const QSize size = FETCHED(QSize, size);
        const QString command = FETCHED(QString, command);
        const bool inNote = FETCHED(bool, inNote);
        const bool turn = command == QStringLiteral("Книжная") || command == QStringLiteral("Альбомная");
        const bool wheel = command.contains(QStringLiteral("wheel"));
        const bool in = command == QStringLiteral("Крупнее") || command == QStringLiteral("Ctrl++")
                        || command == QStringLiteral("Ctrl+wheel up");
        const auto was = command == QStringLiteral("Книжная") ? QPageLayout::Landscape : QPageLayout::Portrait;
        const int noted = 100;
        PreviewWindow window(childrenList(400, was == QPageLayout::Landscape ? Orientation::Landscape
                                                                             : Orientation::Portrait, noted));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PageView *view = window.preview();
        const PdfPages &pdf = listPdf(window.shownDocument());
        const QSizeF paper = paperSize(was);
        const int notePages = int(std::count_if(pdf.cbegin(), pdf.cend(), [](const QVector<PdfWord> &words) {
            return std::any_of(words.cbegin(), words.cend(), [](const PdfWord &w) {
                return kNumbered.match(w.text).captured(1) == QStringLiteral("н");
            });
        }));
        QVERIFY2(notePages > 20, qPrintable(QStringLiteral("the note on %1 pages").arg(notePages)));

        // The view's top just above the line of a word: one in the note's
        // middle, or a surname of the rows after it.
        const int words = int(longNote().count(QLatin1Char(' '))) + 1;
        const QString start = inNote ? QStringLiteral("н%1").arg(words / 2) : QStringLiteral("Лебедева%1").arg(noted + 150);
        const auto [page, word] = wordOf(pdf, start);
        QVERIFY2(page > 0, qPrintable(start));
        QScrollBar *down = view->verticalScrollBar();
        down->setValue(int(std::lround(view->pageTop(page) + (word.top - 2) * view->pageHeight() / paper.height())));
        const QString top = firstWordInView(view, pdf, was, true);
        QVERIFY2(!top.isEmpty(), qPrintable(start));
        const QPoint anchor = wheel ? QPoint(view->viewport()->width() / 4, view->viewport()->height() / 4)
                                    : view->viewport()->rect().center();
        const QStringList shown = wordsInView(view, pdf, paper);
        const PaperPoint point = paperAt(view, anchor, paper);
        const int zoom = view->zoomPercent();
        const int pages = view->pageCount();

        if (wheel) {
            QWheelEvent event(anchor, view->viewport()->mapToGlobal(anchor), QPoint(), QPoint(0, in ? 120 : -120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view->viewport(), &event);
        } else if (command.startsWith(QStringLiteral("Ctrl+"))) {
            QTest::keySequence(&window, QKeySequence(Qt::CTRL | (in ? Qt::Key_Plus : Qt::Key_Minus)));
        } else {
            QToolButton *tool = buttonOf(window, command);
            QVERIFY2(tool, qPrintable(command));
            QTest::mouseClick(tool, Qt::LeftButton);
        }
        const QString where = QStringLiteral("%1 at %2 %, page %3 of %4")
                                  .arg(command)
                                  .arg(zoom)
                                  .arg(window.pageField->text())
                                  .arg(view->pageCount());

        if (turn) {
            QVERIFY(view->pageCount() != pages);
            const QPageLayout::Orientation now = was == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
            const auto [pageNow, wordNow] = wordOf(listPdf(window.shownDocument()), top);
            QVERIFY2(pageNow > 0, qPrintable(top));
            // At the view's top, as far as the new lines let it: a line above or two below.
            const double line = 12.0 * view->pageHeight() / paperSize(now).height();
            const double y = viewY(view, pageNow, wordNow.top, paperSize(now));
            QVERIFY2(y >= -line && y <= 2 * line,
                     qPrintable(where + QStringLiteral(": «%1» %2 px down the view, a line %3 px").arg(top).arg(y).arg(line)));
            return;
        }
        // "Крупнее" adds a quarter.
        QVERIFY2(std::abs(view->zoomPercent() - zoom * (in ? 1.25 : 1 / 1.25)) <= 1, qPrintable(where));
        // The point of the paper stays, to a pixel of the screen (across where the view can move so).
        const PaperPoint after = paperAt(view, anchor, paper);
        const double pixel = paper.height() / view->pageHeight();
        QCOMPARE(after.page, point.page);
        QVERIFY2(std::abs(after.points.y() - point.points.y()) <= pixel,
                 qPrintable(where + QStringLiteral(": %1 pt down, was %2").arg(after.points.y()).arg(point.points.y())));
        if (view->horizontalScrollBar()->maximum() > 0)
            QVERIFY2(std::abs(after.points.x() - point.points.x()) <= pixel,
                     qPrintable(where + QStringLiteral(": %1 pt across, was %2").arg(after.points.x()).arg(point.points.x())));
        // What is in view after a step in was in view before, and the other way.
        const QStringList shownAfter = wordsInView(view, pdf, paper);
        const QStringList &fewer = in ? shownAfter : shown;
        const QStringList &more = in ? shown : shownAfter;
        QVERIFY2(!fewer.isEmpty(), qPrintable(where));
        for (const QString &w : fewer)
            QVERIFY2(more.contains(w), qPrintable(where + QStringLiteral(": «%1» in view %2 only, in view %3: %4")
                                                               .arg(w, in ? QStringLiteral("after") : QStringLiteral("before"),
                                                                    in ? QStringLiteral("before") : QStringLiteral("after"),
                                                                    more.join(QLatin1Char(' ')))));
    }

    // Opened from a window on screens from 1366x768 (less a desktop's
    // panel) to 3840x2160, with a desktop's font sizes, the preview lies
    // within the screen's free area, frame and all, and every command of its
    // tool bar is on it, none behind the "»" overflow; on a screen smaller
    // still it at least lies within the screen.
    void opensWithinTheScreenWithEveryCommand_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("points");
        for (const QSize &size : kScreens) {
            for (const int points : {9, 10, 11}) {
                const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height())
                                        + ", " + QByteArray::number(points) + " pt";
                QTest::newRow(name.constData()) << size << points;
            }
        }
    }
    void opensWithinTheScreenWithEveryCommand()
    {
        const QSize size = FETCHED(QSize, screen);
        QScreen *screen = screenOfSize(size);
        if (!screen)
            QSKIP("the platform has no screen of this size (the offscreen platform is given them in main)");
        const QFont font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), FETCHED(int, points)));
        const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
        QWidget main;
        main.setScreen(screen);
        main.setGeometry(screen->availableGeometry().adjusted(30, 30, -30, -30));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        PreviewWindow window(listDocument(1200, Orientation::Landscape), &main);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect frame = window.frameGeometry();
        QVERIFY2(screen->availableGeometry().contains(frame),
                 qPrintable(QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())));
        if (size.width() < 1366)
            return;
        QToolBar *bar = toolBarOf(window);
        QVERIFY(bar);
        auto *overflow = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!overflow || !overflow->isVisible());
        int commands = 0;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            QWidget *w = bar->widgetForAction(a);
            QVERIFY2(w && w->isVisible(), qPrintable(a->toolTip()));
            QVERIFY2(bar->rect().contains(w->geometry()), qPrintable(a->toolTip()));
            ++commands;
        }
        QCOMPARE(commands, 17);
        QVERIFY(bar->widgetForAction(window.closeAction)->isVisible());
        if (size == QSize(1366, 728) && FETCHED(int, points) == 10) {
            const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
            QDir().mkpath(shots);
            QVERIFY(window.grab().save(shots + QStringLiteral("/preview_window.png")));
        }
    }

    // The commands after the zoom's percent stay put at every zoom: the
    // label is as wide as the widest percent it shows.
    void zoomLabelKeepsItsWidth()
    {
        PreviewWindow window(listDocument(40, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *after = toolBarOf(window)->widgetForAction(window.portraitAction);
        const int x = after->x();
        const auto check = [&] {
            QCoreApplication::processEvents();
            const QString where = window.zoomLabel->text();
            QVERIFY2(after->x() == x, qPrintable(where));
            const QMargins margins = window.zoomLabel->contentsMargins();
            QVERIFY2(window.zoomLabel->contentsRect().width()
                         >= window.zoomLabel->fontMetrics().horizontalAdvance(window.zoomLabel->text()),
                     qPrintable(where));
            QVERIFY(margins.left() + margins.right() < window.zoomLabel->width());
        };
        int steps = 0;
        while (window.zoomOutAction->isEnabled() && ++steps < 100) {
            window.zoomOutAction->trigger();
            check();
        }
        while (window.zoomInAction->isEnabled() && ++steps < 200) {
            window.zoomInAction->trigger();
            check();
        }
        QVERIFY(!window.zoomInAction->isEnabled());
    }

    // An arrow key and a wheel's notch move the view as a viewer's do, down
    // and across (the wheel with Shift across), at every zoom and only their
    // way: at least a line of the screen's text, at most a quarter of the
    // view for a key and half of it for a notch; further on the screen, and
    // never further on paper, as the zoom grows.
    void scrollStepsFollowTheView_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("input");
        QTest::newRow("down, key") << int(Qt::Vertical) << int(Input::Key);
        QTest::newRow("down, wheel") << int(Qt::Vertical) << int(Input::Wheel);
        QTest::newRow("across, key") << int(Qt::Horizontal) << int(Input::Key);
        QTest::newRow("across, wheel") << int(Qt::Horizontal) << int(Input::Wheel);
        QTest::newRow("across, Shift+wheel") << int(Qt::Horizontal) << int(Input::ShiftWheel);
    }
    void scrollStepsFollowTheView()
    {
        const auto direction = Qt::Orientation(FETCHED(int, direction));
        const auto input = Input(FETCHED(int, input));
        const bool wheel = input != Input::Key;
        PreviewWindow window(listDocument(1200, Orientation::Landscape));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PageView *view = window.preview();
        QScrollBar *bar = direction == Qt::Vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
        const int extent = direction == Qt::Vertical ? view->viewport()->height() : view->viewport()->width();
        while (window.zoomOutAction->isEnabled())
            window.zoomOutAction->trigger();
        int zooms = 0, lastPixels = 0;
        double lastOnPaper = std::numeric_limits<double>::max();
        for (;;) {
            // Where the view can move a step either way.
            if (bar->maximum() >= extent) {
                ++zooms;
                int aside = 0;
                const int pixels = moved(view, direction, input, &aside);
                const double onPaper = double(pixels) / view->zoomPercent();
                const QString where = QStringLiteral("%1 px at %2 %, the view %3 px")
                                          .arg(pixels)
                                          .arg(view->zoomPercent())
                                          .arg(extent);
                QVERIFY2(pixels >= view->fontMetrics().height(), qPrintable(where));
                QVERIFY2(aside == 0, qPrintable(where + QStringLiteral(", %1 px the other way").arg(aside)));
                QVERIFY2(pixels <= extent / (wheel ? 2 : 4), qPrintable(where));
                QVERIFY2(pixels >= lastPixels, qPrintable(where));
                // Rounding to the pixel aside (a notch is three steps).
                QVERIFY2(onPaper <= lastOnPaper + (wheel ? 3.0 : 1.0) / view->zoomPercent(), qPrintable(where));
                lastPixels = pixels;
                lastOnPaper = onPaper;
            }
            if (!window.zoomInAction->isEnabled())
                break;
            window.zoomInAction->trigger();
        }
        QVERIFY(zooms >= 5);
    }
};

// The offscreen platform's screens, side by side: those the opening size is
// tried on, a desktop's the first (the one windows open on).
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QJsonArray screens;
        int x = 0;
        for (const QSize &size : kScreens) {
            screens.append(QJsonObject{{"name", QStringLiteral("screen %1").arg(screens.size())},
                                       {"x", x},
                                       {"y", 0},
                                       {"width", size.width()},
                                       {"height", size.height()}});
            x += size.width();
        }
        QFile config(dir.filePath(QStringLiteral("screens.json")));
        if (!config.open(QIODevice::WriteOnly)
            || !config.write(QJsonDocument(QJsonObject{{"screens", screens}}).toJson()))
            return 1;
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPreviewWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewwindow.moc"
