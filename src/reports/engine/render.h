// Paints a Document on paged devices: the PDF writer, a printer and the print
// preview all go through the same layout, so what the preview shows is what
// the paper gets.
#pragma once

#include "reports/engine/document.h"

class QPagedPaintDevice;

namespace reports {

// A4 with the program's margins, oriented as the document asks. Called once
// before rendering; the preview may change the orientation afterwards.
void SetupPage(const Document &document, QPagedPaintDevice *device);

// How a cell's text lines up: a single cell left as it is takes its
// column's alignment, a header cell is centred; a merged body cell keeps its own.
Align EffectiveAlign(const Cell &cell, const Column &column, bool header);

// Lays the document out on the device's current page size and paints every
// page, "Стр. N из M" at the foot of each. Returns the number of pages, 0
// when the device could not be painted on.
int Render(const Document &document, QPagedPaintDevice *device);

} // namespace reports
