#include "reports/engine/preview.h"

#include "core/userfile.h"
#include "core/routines.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "reports/engine/output.h"
#include "reports/engine/render.h"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

QString shownName(const Document &d)
{
    if (!d.formName.isEmpty())
        return d.formName;
    return d.titleLines.isEmpty() ? QStringLiteral("Печатная форма") : d.titleLines.first();
}

QAction *toolAction(QToolBar *bar, const QString &icon, const QString &text, const QString &tip = {})
{
    QAction *a = bar->addAction(QIcon::fromTheme(icon), text);
    a->setToolTip(tip.isEmpty() ? text : tip);
    return a;
}

constexpr int kGap = 12;          // screen pixels round and between the pages
constexpr double kZoomStep = 1.25;

} // namespace

PageView::PageView(const Document *document, QPrinter *printer, QWidget *parent)
    : QAbstractScrollArea(parent), document_(document), printer_(printer)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Pages of about A4 at the screen's zoom: enough kept for a few screens.
    images_.setMaxCost(64 * 1024 * 1024);
}

PageView::~PageView() = default;

void PageView::updatePreview()
{
    images_.clear();
    layout_ = std::make_unique<PageLayout>(*document_, printer_);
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
    const int step = pageSize().height() + kGap;
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    return std::clamp(middle / step + 1, 1, count);
}

void PageView::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    verticalScrollBar()->setValue((page - 1) * (pageSize().height() + kGap));
    emit previewChanged();
}

void PageView::zoomIn()
{
    setZoom(zoom_ * kZoomStep, Fit::None);
}

void PageView::zoomOut()
{
    setZoom(zoom_ / kZoomStep, Fit::None);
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

void PageView::setOrientation(QPageLayout::Orientation orientation)
{
    printer_->setPageOrientation(orientation);
    updatePreview();
}

void PageView::setZoom(double zoom, Fit fit)
{
    // The page at the middle of the view stays there.
    const int page = currentPage();
    fit_ = fit;
    zoom_ = std::clamp(zoom, 0.05, 20.0);
    images_.clear();
    updateScrollBars();
    if (page > 0)
        verticalScrollBar()->setValue((page - 1) * (pageSize().height() + kGap));
    viewport()->update();
}

void PageView::refit()
{
    const QSizeF points = pagePoints();
    if (fit_ == Fit::None || points.isEmpty()) {
        setZoom(zoom_, fit_);
        return;
    }
    const double across = (viewport()->width() - 2.0 * kGap) / points.width();
    const double down = (viewport()->height() - 2.0 * kGap) / points.height();
    setZoom(std::max(0.05, fit_ == Fit::Width ? across : std::min(across, down)), fit_);
}

void PageView::updateScrollBars()
{
    const QSize page = pageSize();
    const int count = pageCount();
    const int height = count * (page.height() + kGap) + kGap;
    const int width = page.width() + 2 * kGap;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// A page painted on white paper at the zoom: the layout's texts and lines
// in the printer's resolution, scaled down to the screen's pixels.
const QImage &PageView::pageImage(int index) const
{
    if (const QImage *kept = images_.object(index))
        return *kept;
    const QSize size = pageSize();
    auto *image = new QImage(size, QImage::Format_RGB32);
    image->fill(Qt::white);
    // Fonts take their sizes from the printer's resolution, as when laid out.
    const double resolution = printer_->resolution();
    image->setDotsPerMeterX(int(std::lround(resolution / 0.0254)));
    image->setDotsPerMeterY(int(std::lround(resolution / 0.0254)));
    QPainter p(image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPageLayout page = printer_->pageLayout();
    const double scale = size.width() / (page.fullRect(QPageLayout::Point).width() * resolution / 72);
    p.scale(scale, scale);
    const QRectF paint = page.paintRect(QPageLayout::Point);
    p.translate(paint.left() * resolution / 72, paint.top() * resolution / 72);
    layout_->paintPage(p, index);
    p.end();
    images_.insert(index, image, int(std::min<qint64>(image->sizeInBytes(), 1 << 30)));
    return *images_.object(index);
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
    const int left = std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const QRect shown = event->rect();
    const int first = std::max(0, (top + shown.top() - kGap) / step);
    const int last = std::min(count - 1, (top + shown.bottom()) / step);
    for (int i = first; i <= last; ++i) {
        const QPoint at(left, kGap + i * step - top);
        p.drawImage(at, pageImage(i));
        p.setPen(Qt::black);
        p.drawRect(QRect(at, page).adjusted(-1, -1, 0, 0));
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

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    emit previewChanged();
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

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    printAction = toolAction(bar, QStringLiteral("document-print"), QStringLiteral("Печать"));
    pdfAction = toolAction(bar, QStringLiteral("document-save-as"), QStringLiteral("PDF"),
                          QStringLiteral("Сохранить в PDF"));
    workbookAction = toolAction(bar, QStringLiteral("x-office-spreadsheet"), QStringLiteral("Сохранить в Excel"));
    bar->addSeparator();
    zoomInAction = toolAction(bar, QStringLiteral("zoom-in"), QStringLiteral("Крупнее"));
    zoomOutAction = toolAction(bar, QStringLiteral("zoom-out"), QStringLiteral("Мельче"));
    fitWidthAction = toolAction(bar, QStringLiteral("zoom-fit-best"), QStringLiteral("По ширине"));
    fitPageAction = toolAction(bar, QStringLiteral("zoom-original"), QStringLiteral("Вся страница"));
    bar->addSeparator();
    auto *orientation = new QActionGroup(this);
    portraitAction = toolAction(bar, QString(), QStringLiteral("Книжная"));
    landscapeAction = toolAction(bar, QString(), QStringLiteral("Альбомная"));
    for (QAction *a : {portraitAction, landscapeAction}) {
        a->setCheckable(true);
        orientation->addAction(a);
    }
    (document.orientation == Orientation::Landscape ? landscapeAction : portraitAction)->setChecked(true);
    bar->addSeparator();
    previousAction = toolAction(bar, QStringLiteral("go-previous"), QString(), QStringLiteral("Предыдущая страница"));
    pageLabel_ = new QLabel(bar);
    pageLabel_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(pageLabel_);
    nextAction = toolAction(bar, QStringLiteral("go-next"), QString(), QStringLiteral("Следующая страница"));
    bar->addSeparator();
    QAction *closeAction = toolAction(bar, QStringLiteral("window-close"), QStringLiteral("Закрыть"));

    preview_ = new PageView(&document_, &printer_, this);
    connect(preview_, &PageView::previewChanged, this, &PreviewWindow::updatePageLabel);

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
    connect(previousAction, &QAction::triggered, this, [this] {
        preview_->setCurrentPage(preview_->currentPage() - 1);
        updatePageLabel();
    });
    connect(nextAction, &QAction::triggered, this, [this] {
        preview_->setCurrentPage(preview_->currentPage() + 1);
        updatePageLabel();
    });
    connect(closeAction, &QAction::triggered, this, &QDialog::accept);

    resize(1200, 800);
    preview_->fitToWidth();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::updatePageLabel()
{
    const int count = preview_->pageCount();
    const int page = count > 0 ? preview_->currentPage() : 0;
    pageLabel_->setText(QStringLiteral("Стр. %1 из %2").arg(page).arg(count));
    previousAction->setEnabled(page > 1);
    nextAction->setEnabled(page < count);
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
