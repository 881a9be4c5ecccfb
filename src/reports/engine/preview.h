// The print preview of a Document: the pages as they will print, with print,
// "PDF", zoom, orientation and "Сохранить в Excel".
#pragma once

#include "reports/engine/document.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>
#include <QImage>
#include <QPrinter>

#include <memory>

class QAction;
class QLabel;

namespace reports {

class PageLayout;

// The pages of a document one under another, as the printer's page makes
// them. The document is laid out once; a page is painted only when it comes
// into view, so a list of a thousand pages opens as fast as its layout.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The document and the printer must outlive the view.
    PageView(const Document *document, QPrinter *printer, QWidget *parent = nullptr);
    ~PageView() override;

    // Lays the document out again on the printer's current page.
    void updatePreview();
    int pageCount() const;
    int currentPage() const;      // from 1: the page at the middle of the view; 0 without pages
    void setCurrentPage(int page);

    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitInView();
    void setOrientation(QPageLayout::Orientation orientation);

Q_SIGNALS:
    // The pages or the page in view changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { None, Width, Page };
    QSizeF pagePoints() const;
    QSize pageSize() const;       // on the screen, at the zoom
    void setZoom(double zoom, Fit fit);
    void refit();
    void updateScrollBars();
    const QImage &pageImage(int index) const;

    const Document *document_;
    QPrinter *printer_;
    std::unique_ptr<PageLayout> layout_;
    double zoom_ = 1;             // screen pixels a point
    Fit fit_ = Fit::Width;
    mutable QCache<int, QImage> images_;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(const Document &document, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    PageView *preview() const { return preview_; }
    QAction *printAction = nullptr;
    QAction *pdfAction = nullptr;
    QAction *workbookAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    QAction *fitWidthAction = nullptr;
    QAction *fitPageAction = nullptr;
    QAction *portraitAction = nullptr;
    QAction *landscapeAction = nullptr;
    QAction *previousAction = nullptr;
    QAction *nextAction = nullptr;

    // The document as the preview shows it (its orientation as chosen here).
    Document shownDocument() const;

    void printDocument();
    void savePdf();
    void saveWorkbook();

private:
    void updatePageLabel();

    Document document_;
    QPrinter printer_;
    PageView *preview_ = nullptr;
    QLabel *pageLabel_ = nullptr;
};

} // namespace reports
