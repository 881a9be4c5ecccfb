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
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPainter;
class QToolBar;

namespace reports {

class PageLayout;

// The pages of a document one under another, as the printer's page makes
// them. The document is laid out once; a page is painted only when it comes
// into view, so a list of a thousand pages opens as fast as its layout, and
// only in tiles of the part in view, so that no zoom needs a picture of a
// whole page: what is kept for repainting stays within kKeptPictureBytes.
// A zoom step keeps the point of the paper at the view's middle (the wheel's
// with Ctrl, the one under the mouse) where it is.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The document and the printer must outlive the view.
    PageView(const Document *document, QPrinter *printer, QWidget *parent = nullptr);
    ~PageView() override;

    // Lays the document out again on the printer's current page.
    void updatePreview();
    int pageCount() const;
    // From 1: the page last gone to while the view stays where that put it,
    // otherwise the page that shows the most of itself in the view (of equal
    // ones the first), at every zoom; 0 without pages.
    int currentPage() const;
    void setCurrentPage(int page);
    // The pages before and after the current one; from the last page "next"
    // goes on to the document's end, from the first "previous" to its top.
    void previousPage();
    void nextPage();
    // The foot of the last page, the current page the last.
    void goToEnd();
    bool atStart() const;
    bool atEnd() const;
    // Where page `page` (from 1) begins among the pages one under another,
    // in the view's pixels at the zoom, and how tall a page is.
    int pageTop(int page) const;
    int pageHeight() const;

    // The most the pictures kept for repainting take, at any zoom and view size.
    static constexpr qsizetype kKeptPictureBytes = 64 * 1024 * 1024;
    // A page is painted in tiles of at most this many screen pixels each
    // way, so that a view needs about the same pictures at every zoom.
    static constexpr int kTileSide = 512;
    // The memory the tiles' pictures hold now (those kept for repainting
    // and the free memory kept for the next ones), and the most they have
    // held at once, a tile being painted included.
    qsizetype keptPictureBytes() const { return memory_.bytes(); }
    qsizetype mostPictureBytes() const { return memory_.mostBytes(); }

    // The page's size on the screen against its size on paper, in percent.
    int zoomPercent() const;
    bool canZoomIn() const;
    bool canZoomOut() const;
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
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Fit { None, Width, Page };
    // A point of the pages that outlasts a zoom: the page (from 0), how far
    // down it in points, or in pixels for the gap above it (the gaps keep
    // their size at every zoom), and how far across it in points.
    struct Spot {
        int page = 0;
        double down = 0;
        bool inGap = false;
        double across = 0;
    };
    QSizeF pagePoints() const;
    QSize pageSize() const;       // on the screen, at the zoom
    int pageLeft() const;         // among the pages, where each begins across
    Spot spotAt(const QPoint &at) const;                  // `at` in the view
    void showSpot(const Spot &spot, const QPoint &at);
    // The zoom changed, the point of the paper at `at` (in the view) kept there.
    void setZoom(double zoom, Fit fit, const QPoint &at);
    void showPage(int page);
    void showPlace(int value, int page);
    void refit();
    void updateScrollBars();
    QSize tileSize() const;
    QImage pagePart(int index, const QRect &part) const;
    void paintTiles(QPainter &p, int index, const QPoint &at, const QRect &wanted) const;

    // The memory of the tiles' pictures, each as large as the largest tile:
    // what a dropped tile held is used again for the next one, so that
    // painting at a new zoom or place does not take fresh memory from the
    // system, whose first touch can cost more than the painting.
    class TileMemory {
    public:
        ~TileMemory();
        QImage take(const QSize &size);   // each side at most kTileSide
        // Every block there is, under a picture or free; the most there were.
        qsizetype bytes() const;
        qsizetype mostBytes() const;
    private:
        struct Block;
        static void giveBack(void *block);
        std::vector<Block *> free_;
        qsizetype blocks_ = 0;
        qsizetype most_ = 0;
    };

    const Document *document_;
    QPrinter *printer_;
    std::unique_ptr<PageLayout> layout_;
    double zoom_ = 1;             // screen pixels a point
    Fit fit_ = Fit::Width;
    int shownPage_ = 0;           // the page last gone to, and the scroll position that showed it
    int shownAt_ = -1;
    int wheelTurn_ = 0;           // a wheel's turn with Ctrl short of a notch, in eighths of a degree
    // Before the tiles, which give their memory back to it when dropped.
    mutable TileMemory memory_;
    // Tiles of the pages at the zoom, by page and place on it.
    mutable QCache<quint64, QImage> images_;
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
    QAction *firstAction = nullptr;
    QAction *previousAction = nullptr;
    QAction *nextAction = nullptr;
    QAction *lastAction = nullptr;
    QAction *closeAction = nullptr;
    QLineEdit *pageField = nullptr;     // the page in view; a number typed there is gone to
    QLabel *pageCountLabel = nullptr;   // "из N"
    QLabel *zoomLabel = nullptr;        // the zoom in percent

    // The document as the preview shows it (its orientation as chosen here).
    Document shownDocument() const;

    void printDocument();
    void savePdf();
    void saveWorkbook();

private:
    void updatePageControls();
    void goToTypedPage();
    QSize openingSize(const QToolBar *bar) const;

    Document document_;
    QPrinter printer_;
    PageView *preview_ = nullptr;
};

} // namespace reports
