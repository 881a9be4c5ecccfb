// What the report tests read back from the documents the program shows.
#pragma once

#include "reports/engine/document.h"
#include "reports/engine/preview.h"

#include "platform/ui/modal.h"

#include <QVector>

namespace previews {

// The documents a command opens its previews with, in turn.
template <typename F>
QVector<reports::Document> Of(F command)
{
    QVector<reports::Document> shown;
    ui::ScopedModalHandler handler([&](QDialog *dialog) {
        if (auto *w = qobject_cast<reports::PreviewWindow *>(dialog))
            shown.append(w->shownDocument());
    });
    command();
    return shown;
}

// The first body row from `from` on whose cell in the column reads text; -1 for none.
inline int BodyRow(const reports::Table &t, int column, const QString &text, int from = 0)
{
    for (int r = from; r < t.body.size(); ++r)
        if (t.text(r, column) == text)
            return r;
    return -1;
}

} // namespace previews
