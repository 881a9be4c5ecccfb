// What the user gets from a built Document: the print preview (print on a
// chosen printer, save as PDF, zoom, "Сохранить в Excel"), a PDF file, or an
// .xlsx workbook in the per-user "Документы" folder.
#pragma once

#include "reports/engine/document.h"

#include <QString>

namespace reports {

// Opens the print preview of the document as a modal window (through the
// modal seam, so tests can drive it). An empty document shows "Нет данных для
// печати за выбранный период." instead, or "Нет данных для печати." when it
// was not built for a period.
void Present(const Document &document);

// A print whose build failed: one message with the error, never a half-filled form.
void PresentError(const QString &error);

// Renders the document into a PDF file.
bool WritePdf(const Document &document, const QString &path, QString *error);

// Writes the document as an .xlsx workbook.
bool WriteWorkbook(const Document &document, const QString &path, QString *error);

// A name in "Документы" that does not exist yet:
// "<formName> <dd.MM.yyyy HH-mm-ss>.xlsx", made safe for the file system.
QString NewWorkbookPath(const Document &document);

// Writes the workbook under NewWorkbookPath and opens it with the desktop's
// handler; `path` receives the file written.
bool SaveWorkbook(const Document &document, QString *path, QString *error);

} // namespace reports
