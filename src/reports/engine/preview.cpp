#include "reports/engine/preview.h"

#include "core/userfile.h"
#include "core/routines.h"
#include "platform/ui/folders.h"
#include "platform/ui/icons.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "reports/engine/output.h"
#include "reports/engine/render.h"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace reports {

namespace {

QString shownName(const Document &d)
{
    if (!d.formName.isEmpty())
        return d.formName;
    return d.titleLines.isEmpty() ? QStringLiteral("Печатная форма") : d.titleLines.first();
}

QAction *toolAction(QToolBar *bar, const QIcon &icon, const QString &text, const QString &tip = {})
{
    QAction *a = bar->addAction(icon, text);
    a->setToolTip(tip.isEmpty() ? text : tip);
    return a;
}

// A command that moves through the pages: its picture alone on the tool
// bar (the style's own where the theme has none), its name as the tooltip.
QAction *pageAction(QToolBar *bar, const QString &icon, QStyle::StandardPixmap fallback, const QString &text)
{
    QAction *a = toolAction(bar, ui::themeIcon(icon, fallback), text);
    a->setPriority(QAction::LowPriority);
    return a;
}

constexpr int kGap = 12;          // screen pixels round and between the pages
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05; // screen pixels a point
constexpr double kMaxZoom = 20;
// A wheel's notch, in eighths of a degree.
constexpr int kNotch = 120;
// The memory of one tile's picture: the largest tile's.
constexpr qsizetype kTileBytes = qsizetype(PageView::kTileSide) * PageView::kTileSide * 4;
// The most blocks of that size there are, under pictures or free.
constexpr qsizetype kTileBlocks = PageView::kKeptPictureBytes / kTileBytes;
// An arrow key moves the view by about two lines of the paper's text at the
// zoom (a wheel's notch by three times that), within the bounds set in
// updateScrollBars.
constexpr double kStepPoints = 24;

// A tile's key: the page and the tile's place on it.
quint64 tileKey(int page, const QRect &tile, const QSize &side)
{
    return quint64(page) << 32 | quint64(tile.top() / side.height()) << 16 | quint64(tile.left() / side.width());
}

} // namespace

PageView::PageView(const Document *document, QPrinter *printer, QWidget *parent)
    : QAbstractScrollArea(parent), document_(document), printer_(printer)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // One block is left for the tile being painted, which takes its memory
    // before the cache drops one to make room for it.
    images_.setMaxCost((kTileBlocks - 1) * kTileBytes);
}

PageView::~PageView() = default;

struct PageView::TileMemory::Block {
    TileMemory *owner;
    std::unique_ptr<uchar[]> bytes{new uchar[size_t(kTileBytes)]};
};

PageView::TileMemory::~TileMemory()
{
    for (Block *b : free_)
        delete b;
}

QImage PageView::TileMemory::take(const QSize &size)
{
    Block *b = nullptr;
    if (free_.empty()) {
        b = new Block{this};
        most_ = std::max(most_, ++blocks_);
    } else {
        b = free_.back();
        free_.pop_back();
    }
    return QImage(b->bytes.get(), size.width(), size.height(), kTileSide * 4, QImage::Format_RGB32, &giveBack, b);
}

// A tile's picture is gone: its memory is kept for the next, as far as the
// kept pictures' bound goes.
void PageView::TileMemory::giveBack(void *block)
{
    auto *b = static_cast<Block *>(block);
    TileMemory *owner = b->owner;
    if (owner->blocks_ <= kTileBlocks) {
        owner->free_.push_back(b);
    } else {
        delete b;
        --owner->blocks_;
    }
}

qsizetype PageView::TileMemory::bytes() const
{
    return blocks_ * kTileBytes;
}

qsizetype PageView::TileMemory::mostBytes() const
{
    return most_ * kTileBytes;
}

void PageView::updatePreview()
{
    images_.clear();
    layout_ = std::make_unique<PageLayout>(*document_, printer_);
    shownPage_ = 0;
    refit();
    emit previewChanged();
}

int PageView::pageCount() const
{
    return layout_ ? layout_->pageCount() : 0;
}

QSizeF PageView::pagePoints() const
{
    return printer_->pageLayout().fullRect(QPageLayout::Point).size();
}

QSize PageView::pageSize() const
{
    const QSizeF points = pagePoints();
    return QSize(std::max(1, int(std::lround(points.width() * zoom_))),
                 std::max(1, int(std::lround(points.height() * zoom_))));
}

int PageView::currentPage() const
{
    const int count = pageCount();
    if (count == 0)
        return 0;
    const int top = verticalScrollBar()->value();
    if (shownPage_ > 0 && top == shownAt_)
        return std::min(shownPage_, count);
    // The page that shows the most of itself; small pages are wholly in view
    // several at once, and of those the first, the one going to a page puts
    // at the top.
    const int bottom = top + viewport()->height();
    const int step = pageHeight() + kGap;
    int best = 1, most = std::numeric_limits<int>::min();
    for (int page = std::max(1, top / step); page <= std::min(count, bottom / step + 1); ++page) {
        const int shown = std::min(bottom, pageTop(page) + pageHeight()) - std::max(top, pageTop(page));
        if (shown > most) {
            best = page;
            most = shown;
        }
    }
    return best;
}

void PageView::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    showPage(std::clamp(page, 1, pageCount()));
    emit previewChanged();
}

// Scrolls the page's top into view and keeps it as the current page until
// the view moves: with small pages several are in view at once, and the one
// gone to is the one meant.
void PageView::showPage(int page)
{
    showPlace(pageTop(page) - pageTop(1), page);
}

void PageView::showPlace(int value, int page)
{
    verticalScrollBar()->setValue(value);
    shownPage_ = page;
    shownAt_ = verticalScrollBar()->value();
}

void PageView::previousPage()
{
    setCurrentPage(currentPage() - 1);
}

void PageView::nextPage()
{
    if (currentPage() < pageCount())
        setCurrentPage(currentPage() + 1);
    else
        goToEnd();
}

void PageView::goToEnd()
{
    if (pageCount() == 0)
        return;
    showPlace(verticalScrollBar()->maximum(), pageCount());
    emit previewChanged();
}

bool PageView::atStart() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool PageView::atEnd() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

int PageView::pageTop(int page) const
{
    return kGap + (page - 1) * (pageHeight() + kGap);
}

int PageView::pageLeft() const
{
    return std::max(kGap, (viewport()->width() - pageSize().width()) / 2);
}

PageView::Spot PageView::spotAt(const QPoint &at) const
{
    const int step = pageHeight() + kGap;
    const int y = verticalScrollBar()->value() + at.y();
    Spot spot;
    spot.page = std::clamp(y / step, 0, std::max(0, pageCount() - 1));
    const int below = y - spot.page * step;   // from the top of the gap above the page
    spot.inGap = below < kGap;
    spot.down = spot.inGap ? below : (below - kGap) / zoom_;
    spot.across = (horizontalScrollBar()->value() + at.x() - pageLeft()) / zoom_;
    return spot;
}

// Scrolls the spot to `at`, as near as the ends of the pages let it.
void PageView::showSpot(const Spot &spot, const QPoint &at)
{
    const double y = spot.page * (pageHeight() + kGap) + (spot.inGap ? spot.down : kGap + spot.down * zoom_);
    verticalScrollBar()->setValue(int(std::lround(y - at.y())));
    horizontalScrollBar()->setValue(int(std::lround(pageLeft() + spot.across * zoom_ - at.x())));
}

int PageView::pageHeight() const
{
    return pageSize().height();
}

int PageView::zoomPercent() const
{
    // The screen's logical inch is the paper's inch.
    return int(std::lround(zoom_ * 72 / std::max(1, logicalDpiY()) * 100));
}

bool PageView::canZoomIn() const
{
    return zoom_ < kMaxZoom;
}

bool PageView::canZoomOut() const
{
    return zoom_ > kMinZoom;
}

void PageView::zoomIn()
{
    setZoom(zoom_ * kZoomStep, Fit::None, viewport()->rect().center());
}

void PageView::zoomOut()
{
    setZoom(zoom_ / kZoomStep, Fit::None, viewport()->rect().center());
}

void PageView::fitToWidth()
{
    fit_ = Fit::Width;
    refit();
}

void PageView::fitInView()
{
    fit_ = Fit::Page;
    refit();
}

// The rows in view stay in view: the row at the view's top is found on the
// new pages, as far down it as before (in a row over pages, at the same
// letters of its text). A document without rows keeps its share of the way
// down.
void PageView::setOrientation(QPageLayout::Orientation orientation)
{
    QScrollBar *down = verticalScrollBar();
    const int value = down->value();
    const double share = down->maximum() > 0 ? double(value) / down->maximum() : 0;
    PageLayout::RowPlace place;
    if (layout_ && pageCount() > 0 && value > 0) {
        const Spot spot = spotAt(QPoint(0, 0));
        const double top = printer_->pageLayout().paintRect(QPageLayout::Point).top();
        place = layout_->rowAt(spot.page, (spot.inGap ? 0 : spot.down) - top);
    }
    printer_->setPageOrientation(orientation);
    updatePreview();
    if (value == 0 || pageCount() == 0)
        return;
    int page = 0;
    double points = 0;
    if (place.valid() && layout_->find(place, &page, &points)) {
        const double top = printer_->pageLayout().paintRect(QPageLayout::Point).top();
        down->setValue(pageTop(page + 1) + int(std::lround((top + points) * zoom_)));
    } else {
        down->setValue(int(std::lround(share * down->maximum())));
    }
    emit previewChanged();
}

void PageView::setZoom(double zoom, Fit fit, const QPoint &at)
{
    const Spot spot = spotAt(at);
    fit_ = fit;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    images_.clear();
    updateScrollBars();
    if (pageCount() > 0)
        showSpot(spot, at);
    viewport()->update();
    emit previewChanged();
}

// A fit or a new size of the view keeps what is at the view's top there, as
// a page gone to.
void PageView::refit()
{
    const QPoint top(viewport()->width() / 2, 0);
    const QSizeF points = pagePoints();
    if (fit_ == Fit::None || points.isEmpty()) {
        setZoom(zoom_, fit_, top);
        return;
    }
    const double across = (viewport()->width() - 2.0 * kGap) / points.width();
    const double down = (viewport()->height() - 2.0 * kGap) / points.height();
    setZoom(fit_ == Fit::Width ? across : std::min(across, down), fit_, top);
}

void PageView::updateScrollBars()
{
    const QSize page = pageSize();
    const int count = pageCount();
    const int height = count * (page.height() + kGap) + kGap;
    const int width = page.width() + 2 * kGap;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    // A step is the same stretch of paper at every zoom, but never less than
    // a line of the screen's text nor more than a seventh of the view (the
    // scroll bars' room counted in, so that a bar coming and going does not
    // change it), so that a wheel's three steps stay within half the view.
    const int line = fontMetrics().height();
    const auto step = [&](int extent) {
        return std::clamp(int(std::lround(kStepPoints * zoom_)), line, std::max(line, extent / 7));
    };
    verticalScrollBar()->setSingleStep(step(contentsRect().height()));
    horizontalScrollBar()->setSingleStep(step(contentsRect().width()));
}

// The page at the zoom split evenly into tiles no larger than kTileSide.
QSize PageView::tileSize() const
{
    const QSize page = pageSize();
    const auto side = [](int length) {
        const int tiles = (length + kTileSide - 1) / kTileSide;
        return (length + tiles - 1) / tiles;
    };
    return QSize(side(page.width()), side(page.height()));
}

// A part of a page (in the page's pixels at the zoom) painted on white
// paper: the layout's texts and lines in the printer's resolution, scaled
// down to the screen's pixels.
QImage PageView::pagePart(int index, const QRect &part) const
{
    QImage image = memory_.take(part.size());
    image.fill(Qt::white);
    // Fonts take their sizes from the printer's resolution, as when laid out.
    const double resolution = printer_->resolution();
    image.setDotsPerMeterX(int(std::lround(resolution / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(resolution / 0.0254)));
    QPainter p(&image);
    // The layout paints only the cells that reach into the part.
    p.setClipRect(image.rect());
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPageLayout page = printer_->pageLayout();
    const double scale = pageSize().width() / (page.fullRect(QPageLayout::Point).width() * resolution / 72);
    p.translate(-part.topLeft());
    p.scale(scale, scale);
    const QRectF paint = page.paintRect(QPageLayout::Point);
    p.translate(paint.left() * resolution / 72, paint.top() * resolution / 72);
    layout_->paintPage(p, index);
    p.end();
    return image;
}

// Paints the tiles of page `index` that cover `wanted` (in the page's
// pixels), the page's corner at `at`. A tile not kept is painted into a
// picture of its own and kept; every tile is held by value while it is
// drawn, since the cache may drop its own copy at any insert.
void PageView::paintTiles(QPainter &p, int index, const QPoint &at, const QRect &wanted) const
{
    const QSize side = tileSize();
    const QRect page(QPoint(0, 0), pageSize());
    for (int y = wanted.top() / side.height(); y <= wanted.bottom() / side.height(); ++y) {
        for (int x = wanted.left() / side.width(); x <= wanted.right() / side.width(); ++x) {
            const QRect tile = QRect(QPoint(x * side.width(), y * side.height()), side).intersected(page);
            const quint64 key = tileKey(index, tile, side);
            QImage image;
            if (const QImage *kept = images_.object(key)) {
                image = *kept;
            } else {
                image = pagePart(index, tile);
                images_.insert(key, new QImage(image), kTileBytes);
            }
            p.drawImage(at + tile.topLeft(), image);
        }
    }
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const int count = pageCount();
    if (count == 0)
        return;
    const QSize page = pageSize();
    const int step = page.height() + kGap;
    const int top = verticalScrollBar()->value();
    const int left = pageLeft() - horizontalScrollBar()->value();
    const QRect shown = event->rect();
    const int first = std::max(0, (top + shown.top() - kGap) / step);
    const int last = std::min(count - 1, (top + shown.bottom()) / step);
    for (int i = first; i <= last; ++i) {
        const QRect paper(QPoint(left, kGap + i * step - top), page);
        // The part of the page to paint, in the page's own pixels.
        const QRect wanted = paper.intersected(shown).translated(-paper.topLeft());
        if (!wanted.isEmpty())
            paintTiles(p, i, paper.topLeft(), wanted);
        p.setPen(Qt::black);
        p.drawRect(paper.adjusted(-1, -1, 0, 0));
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refit();
}

void PageView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (!layout_)
        updatePreview();
}

void PageView::scrollContentsBy(int dx, int dy)
{
    // Only the strip the move uncovers is painted anew.
    viewport()->scroll(dx, dy);
    emit previewChanged();
}

// With Ctrl the wheel zooms a step a notch about the point under the mouse;
// with Shift it scrolls across as far as it would down.
void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->accept();
        wheelTurn_ += event->angleDelta().y();
        const int notches = wheelTurn_ / kNotch;
        wheelTurn_ -= notches * kNotch;
        const double zoom = std::clamp(zoom_ * std::pow(kZoomStep, notches), kMinZoom, kMaxZoom);
        if (zoom != zoom_ && pageCount() > 0)
            setZoom(zoom, Fit::None, event->position().toPoint());
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // A scroll bar turns Shift into a page's step.
        QWheelEvent across(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                           event->angleDelta().transposed(), event->buttons(),
                           event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                           event->source());
        QAbstractScrollArea::wheelEvent(&across);
        event->setAccepted(across.isAccepted());
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

PreviewWindow::PreviewWindow(const Document &document, QWidget *parent)
    : QDialog(parent), document_(document), printer_(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("Предварительный просмотр: ") + shownName(document));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    printer_.setDocName(shownName(document));
    printer_.setCreator(QStringLiteral("Зелбрин DIVO"));
    SetupPage(document_, &printer_);

    // Every command stays in view at the window's opening size: the page
    // and zoom commands show their pictures alone, their names as tooltips.
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    printAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Печать"));
    pdfAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("document-save-as")), QStringLiteral("PDF"),
                           QStringLiteral("Сохранить в PDF"));
    workbookAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")),
                                QStringLiteral("Сохранить в Excel"));
    bar->addSeparator();
    zoomInAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("zoom-in")), QStringLiteral("Крупнее"));
    zoomOutAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("zoom-out")), QStringLiteral("Мельче"));
    fitWidthAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("zoom-fit-best")), QStringLiteral("По ширине"));
    fitPageAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("zoom-original")), QStringLiteral("Вся страница"));
    zoomLabel = new QLabel(bar);
    zoomLabel->setToolTip(QStringLiteral("Масштаб"));
    zoomLabel->setContentsMargins(6, 0, 6, 0);
    zoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As wide as the widest percent, so that the commands after it stay put.
    const int widest = int(std::lround(kMaxZoom * 72 / std::max(1, zoomLabel->logicalDpiY()) * 100));
    zoomLabel->setFixedWidth(zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("%1 %").arg(widest)) + 12);
    bar->addWidget(zoomLabel);
    bar->addSeparator();
    auto *orientation = new QActionGroup(this);
    portraitAction = toolAction(bar, QIcon(), QStringLiteral("Книжная"));
    landscapeAction = toolAction(bar, QIcon(), QStringLiteral("Альбомная"));
    for (QAction *a : {portraitAction, landscapeAction}) {
        a->setCheckable(true);
        orientation->addAction(a);
    }
    (document.orientation == Orientation::Landscape ? landscapeAction : portraitAction)->setChecked(true);
    bar->addSeparator();
    firstAction = pageAction(bar, QStringLiteral("go-first"), QStyle::SP_MediaSkipBackward,
                             QStringLiteral("Первая страница"));
    previousAction = pageAction(bar, QStringLiteral("go-previous"), QStyle::SP_ArrowLeft,
                                QStringLiteral("Предыдущая страница"));
    pageField = new QLineEdit(bar);
    pageField->setToolTip(QStringLiteral("Номер страницы"));
    pageField->setAlignment(Qt::AlignRight);
    pageField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), pageField));
    pageField->setFixedWidth(pageField->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    bar->addWidget(pageField);
    pageCountLabel = new QLabel(bar);
    pageCountLabel->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(pageCountLabel);
    nextAction = pageAction(bar, QStringLiteral("go-next"), QStyle::SP_ArrowRight, QStringLiteral("Следующая страница"));
    lastAction = pageAction(bar, QStringLiteral("go-last"), QStyle::SP_MediaSkipForward,
                            QStringLiteral("Последняя страница"));
    zoomInAction->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction->setShortcuts(QKeySequence::ZoomOut);
    firstAction->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)});
    lastAction->setShortcuts({QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)});
    bar->addSeparator();
    closeAction = toolAction(bar, QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("Закрыть"));

    preview_ = new PageView(&document_, &printer_, this);
    connect(preview_, &PageView::previewChanged, this, &PreviewWindow::updatePageControls);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);

    connect(printAction, &QAction::triggered, this, &PreviewWindow::printDocument);
    connect(pdfAction, &QAction::triggered, this, &PreviewWindow::savePdf);
    connect(workbookAction, &QAction::triggered, this, &PreviewWindow::saveWorkbook);
    connect(zoomInAction, &QAction::triggered, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOutAction, &QAction::triggered, preview_, [this] { preview_->zoomOut(); });
    connect(fitWidthAction, &QAction::triggered, preview_, &PageView::fitToWidth);
    connect(fitPageAction, &QAction::triggered, preview_, &PageView::fitInView);
    connect(portraitAction, &QAction::triggered, preview_,
            [this] { preview_->setOrientation(QPageLayout::Portrait); });
    connect(landscapeAction, &QAction::triggered, preview_,
            [this] { preview_->setOrientation(QPageLayout::Landscape); });
    connect(firstAction, &QAction::triggered, preview_, [this] { preview_->setCurrentPage(1); });
    connect(previousAction, &QAction::triggered, preview_, &PageView::previousPage);
    connect(nextAction, &QAction::triggered, preview_, &PageView::nextPage);
    connect(lastAction, &QAction::triggered, preview_, &PageView::goToEnd);
    connect(pageField, &QLineEdit::editingFinished, this, &PreviewWindow::goToTypedPage);
    // After a page is gone to, the keys move through the pages again.
    connect(pageField, &QLineEdit::returnPressed, preview_, [this] { preview_->setFocus(); });
    connect(closeAction, &QAction::triggered, this, &QDialog::accept);

    resize(openingSize(bar));
    preview_->setFocus();
    preview_->fitToWidth();
}

PreviewWindow::~PreviewWindow() = default;

// 1200x800 where the screen has room, never narrower than the tool bar with
// every command on it, and within the screen's free area with the frame the
// desktop puts round a window (as the parent's, else a usual title bar).
QSize PreviewWindow::openingSize(const QToolBar *bar) const
{
    const QWidget *parent = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = parent ? parent->screen() : this->screen();
    QSize frame(0, 0);
    if (parent && parent->isVisible())
        frame = parent->frameGeometry().size() - parent->geometry().size();
    if (frame.isEmpty())
        frame = QSize(2 * 4, 2 * 4 + 2 * fontMetrics().height());
    // "из N" is written once the pages are laid out.
    const int barWidth = bar->sizeHint().width() + fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    const QSize room = screen->availableGeometry().size() - frame;
    return QSize(std::min(room.width(), std::max(1200, barWidth)), std::min(room.height(), 800));
}

void PreviewWindow::updatePageControls()
{
    const int count = preview_->pageCount();
    const int page = count > 0 ? preview_->currentPage() : 0;
    // A number being typed stays until it is gone to.
    if (!pageField->isModified())
        pageField->setText(QString::number(page));
    pageCountLabel->setText(QStringLiteral("из %1").arg(count));
    // On while the view has somewhere to go: inside the first page zoomed
    // in, the top of the document is still above.
    firstAction->setEnabled(count > 0 && !preview_->atStart());
    previousAction->setEnabled(count > 0 && !preview_->atStart());
    nextAction->setEnabled(count > 0 && !preview_->atEnd());
    lastAction->setEnabled(count > 0 && !preview_->atEnd());
    zoomLabel->setText(QStringLiteral("%1 %").arg(preview_->zoomPercent()));
    zoomInAction->setEnabled(preview_->canZoomIn());
    zoomOutAction->setEnabled(preview_->canZoomOut());
}

// A page number past the last goes to the last page.
void PreviewWindow::goToTypedPage()
{
    if (pageField->isModified()) {
        bool ok = false;
        const int page = pageField->text().toInt(&ok);
        pageField->setModified(false);
        if (ok)
            preview_->setCurrentPage(page);
    }
    updatePageControls();
}

Document PreviewWindow::shownDocument() const
{
    Document d = document_;
    d.orientation = printer_.pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                                    : Orientation::Portrait;
    return d;
}

void PreviewWindow::printDocument()
{
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    if (ui::execModal(&dialog) == QDialog::Accepted)
        Render(document_, &printer_);
}

void PreviewWindow::savePdf()
{
    QString name = shownName(document_);
    core::SafeFileName(name);
    const QString folder = ui::dataPath(QStringLiteral("Документы"));
    QDir().mkpath(folder);
    QFileDialog dialog(this, QStringLiteral("Сохранить в PDF"), QDir(folder).filePath(name + QStringLiteral(".pdf")),
                       QStringLiteral("Документы PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (ui::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()
        || !core::UserFileAllowed(dialog.selectedFiles().first()))
        return;
    QString error;
    if (!WritePdf(shownDocument(), dialog.selectedFiles().first(), &error))
        ui::messageBox(error, ui::Buttons::Ok, ui::Icon::Critical);
}

void PreviewWindow::saveWorkbook()
{
    QString path, error;
    if (!SaveWorkbook(shownDocument(), &path, &error))
        ui::messageBox(error, ui::Buttons::Ok, ui::Icon::Critical);
}

} // namespace reports
