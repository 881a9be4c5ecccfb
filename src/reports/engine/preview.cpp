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
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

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

} // namespace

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

    preview_ = new QPrintPreviewWidget(&printer_, this);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { Render(document_, printer); });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::updatePageLabel);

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
    connect(fitWidthAction, &QAction::triggered, preview_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPageAction, &QAction::triggered, preview_, &QPrintPreviewWidget::fitInView);
    connect(portraitAction, &QAction::triggered, preview_, &QPrintPreviewWidget::setPortraitOrientation);
    connect(landscapeAction, &QAction::triggered, preview_, &QPrintPreviewWidget::setLandscapeOrientation);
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
        preview_->print();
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
