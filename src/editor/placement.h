// Where the record editor puts each field's caption and control, in twips:
// rows of 360 twips in one or two columns, the frame and the form around
// them. Pure geometry, so it can be checked without building a window.
#pragma once

#include "editor/fieldlayout.h"

#include <QRect>
#include <QSize>
#include <QVector>
#include <functional>

namespace editor {

struct PlacedField {
    QRect label;            // the caption label
    QRect control;          // the input control or information line; empty when none
    int row = 0;            // the row of the control's top (a memo also takes row + 1)
    int column = 0;         // 0 or 1
    int tabIndex = -1;      // -1: takes no focus
    bool twoLineLabel = false;
};

struct FormGeometry {
    int labelArea = 0;      // L
    int widthUnit = 0;      // U
    int rowLimit = 0;       // the first column's last row before the break
    bool columnBreak = false;
    int lastRow = 0;        // R: the first column's last row
    QVector<PlacedField> fields;
    QSize frame;            // Frame1, at the form's top left corner
    QSize form;             // the dialog's client area
    int buttonsTop = 0;     // top edge of the buttons row
};

// Design sizes of the buttons below the frame: left edges and size.
inline constexpr int kButtonLefts[] = {50, 1370, 2690, 3960};
inline constexpr QSize kButtonSize{1215, 315};

// Places the fields of the layout for the kind. captionWidth gives a
// caption's drawn width in twips (to decide which labels take two lines).
FormGeometry PlaceFields(int kind, const FieldLayout &layout,
                         const std::function<int(const QString &)> &captionWidth);

} // namespace editor
