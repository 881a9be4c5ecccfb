/*
 * Computes in twips where each field's caption and control go, then the frame, form and button row
 * that surround them. The kind sets three values: the label area L, the width unit U and the row
 * limit. One pass over the layout puts one field per row in column 0. A memo uses one extra row.
 * After the row limit is passed, one column break moves the rest of the fields to column 1. The
 * frame size then follows from the column count and the first column's last row, and the form and
 * buttons follow from the frame.
 */
#include "editor/placement.h"

#include "core/registry.h"

#include <cmath>

namespace editor {

namespace {

constexpr int kRowHeight = 360;
constexpr int kColumnWidth = 6700;
constexpr int kControlHeight = 315;
constexpr int kMemoHeight = 675;
// Width and height of every checkbox, whatever the layout's width says.
constexpr int kCheckBoxSize[] = {495, 255};
constexpr int kInfoLineHeight = 375;
constexpr int kLabelHeight = 255;
constexpr int kTwoLineLabelHeight = 435;

// Only these controls get a place in the tab order. CtSecondList, CtInfoLine, CtHeading and any
// other type take no focus of their own.
bool takesFocus(int control)
{
    switch (control) {
    case CtText: case CtList: case CtCheckBox: case CtDate: case CtMemo: case CtTime: case CtYear:
        return true;
    default:
        return false;
    }
}

} // namespace

FormGeometry PlaceFields(int kind, const FieldLayout &layout,
                         const std::function<int(const QString &)> &captionWidth)
{
    using namespace core;
    FormGeometry g;
    // Kinds with long captions get a wider label area. For example, KindStaffMedicalJournal uses L
    // = 3000, so its labels are 3000 - 225 = 2775 twips wide.
    g.labelArea = (kind == KindStaffMedicalJournal || kind == KindReportChooser)   ? 3000
                  : (kind == KindMedicines || kind == KindDispensaryJournal) ? 2300
                                                                              : 2000;
    g.widthUnit = kind == KindIndicators ? 5000 : 2200;
    g.rowLimit = (kind == KindVaccinationJournal || kind == KindParasiteTestJournal) ? 19 : 16;
    const int L = g.labelArea;
    const int U = g.widthUnit;

    // r, c and t start at -1, 0 and -1 because each is incremented before it is used. The first
    // field lands on row 0, and the first focusable field gets tab index 0.
    int r = -1;
    int c = 0;
    int t = -1;
    for (int i = 0; i < layout.size(); ++i) {
        PlacedField f;
        ++r;
        const int control = layout.FieldControlTypes.value(i);
        if (takesFocus(control))
            ++t;
        const int left = L + kColumnWidth * c;
        // FieldWidths are multiples of U. For example, 1.5 with U = 2200 gives a control 3300
        // twips wide.
        const int width = int(std::lround(layout.FieldWidths.value(i) * U));
        switch (control) {
        case CtText: case CtList: case CtDate: case CtTime: case CtYear: case CtSecondList:
            // Controls sit 240 twips into their row; checkboxes and info lines sit lower. For
            // example, row 2 gives a text box top of 720 + 240 = 960.
            f.control = QRect(left, kRowHeight * r + 240, width, kControlHeight);
            break;
        case CtMemo:
            f.control = QRect(left, kRowHeight * r + 240, width, kMemoHeight);
            break;
        case CtCheckBox:
            f.control = QRect(left, kRowHeight * r + 320, kCheckBoxSize[0], kCheckBoxSize[1]);
            break;
        case CtInfoLine:
            f.control = QRect(left, kRowHeight * r + 340, width, kInfoLineHeight);
            break;
        default:
            break;
        }
        f.row = r;
        f.column = c;
        // An info line takes the tab index of the last focusable field before it, or -1 when there
        // is none yet. Every other non-focusable control gets -1.
        f.tabIndex = takesFocus(control) ? t : (control == CtInfoLine ? t : -1);
        if (control == CtMemo)
            ++r;   // the memo takes two rows

        // A label stands beside its control's first line, a memo's included.
        const int labelLeft = kColumnWidth * c + 120;
        // Uses f.row and not r, because r may already have moved past a memo's second row. For
        // example, row 2 gives a label top of 1060, 100 twips below the control's top.
        const int labelTop = kRowHeight * f.row + 340;
        if (control == CtHeading) {
            f.label = QRect(labelLeft, labelTop, 2 * U + L, kLabelHeight);
        } else {
            f.label = QRect(labelLeft, labelTop, L - 225, kLabelHeight);
            // A caption too wide for one line gets a label 435 tall, raised by 120 twips. Without
            // a measuring function, every label stays on one line.
            if (captionWidth && captionWidth(layout.FieldCaptions.value(i)) > f.label.width()) {
                f.label = QRect(labelLeft, labelTop - 120, L - 225, kTwoLineLabelHeight);
                f.twoLineLabel = true;
            }
        }
        g.fields.append(f);

        // The check runs after the memo's extra row, and only in column 0, so there is at most one
        // break. With a limit of 16, the field that brings r to 17 ends the column, lastRow
        // becomes 17, and the next field starts on row 0 of column 1.
        if (c == 0 && r > g.rowLimit) {
            g.lastRow = r;
            g.columnBreak = true;
            r = -1;
            c = 1;
        }
    }
    if (!g.columnBreak)
        g.lastRow = r;

    // The frame is 2U + L + 240 wide, plus 6700 for a second column. For example, U = 2200 and L =
    // 2000 give 6640, or 13340 with two columns. The report chooser halves this and adds 500: 7640
    // becomes 4320.
    int frameWidth = 2 * U + L + 240 + kColumnWidth * c;
    if (kind == KindReportChooser)
        frameWidth = frameWidth / 2 + 500;
    // The height counts only the first column's rows. For example, lastRow 5 gives 360 * 6 + 340 =
    // 2500. An empty layout leaves lastRow at -1 and gives 340.
    g.frame = QSize(frameWidth, kRowHeight * (g.lastRow + 1) + 340);
    g.form = QSize(g.frame.width() + 90, g.frame.height() + 910);
    g.buttonsTop = g.frame.height() + 100;
    return g;
}

} // namespace editor
