// The print preview of a Document: the pages as they will print, with print,
// "PDF", zoom, orientation and "Сохранить в Excel".
#pragma once

#include "reports/engine/document.h"

#include <QDialog>
#include <QPrinter>

class QAction;
class QLabel;
class QPrintPreviewWidget;

namespace reports {

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(const Document &document, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    QPrintPreviewWidget *preview() const { return preview_; }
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
    QPrintPreviewWidget *preview_ = nullptr;
    QLabel *pageLabel_ = nullptr;
};

} // namespace reports
