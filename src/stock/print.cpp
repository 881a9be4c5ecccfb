// The editor's prints: the stored document as its paper form, and its lines
// as a menu or a menu-requisition.
#include "stock/frmpfsch.h"

#include "core/globals.h"
#include "reports/forms/common.h"
#include "reports/forms/stock.h"

namespace stock {

void frmPFSch::bPrint_Click()
{
    QString error;
    const reports::Document doc = reports::StockDocumentForm(FormKind, core::DocumentId, &error);
    reports::PresentBuilt(doc, error);
}

void frmPFSch::PrintMenu(bool requisition)
{
    QString error;
    const reports::Document doc = reports::StockDocumentMenu(FormKind, core::DocumentId, requisition, &error);
    reports::PresentBuilt(doc, error);
}

} // namespace stock
