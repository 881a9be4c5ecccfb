// One workbook file of one sheet written with libxlsxwriter: the file is
// opened, the caller fills the sheet, the file is closed; a workbook that
// could not be written completely is removed, never left half-written.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

namespace reports {

// What a read through a written workbook found. Whole: the archive's
// records agree with each other and with its parts' data (sizes and
// checksums), no part is one that common zip readers refuse (encrypted, or
// needing a later version than theirs), and every XML part ends in the
// closing tag of its root.
struct WorkbookCheck {
    bool whole = false;
    // A part whose content ends short of its root's closing tag in an
    // archive whose records agree: the part was cut before it was packed.
    bool partCutShort = false;
    // The largest size of the file or of a part, packed or not, as read:
    // what a size limit cuts first.
    qint64 largest = 0;
    // Where the part cut short ends: the bytes it got.
    qint64 cutAt = 0;
};
// Reads the workbook file at path once from start to end in chunks of a
// fixed size; see WorkbookCheck.
WorkbookCheck CheckWorkbook(const QString &path);

// fill returns an lxw_error (LXW_NO_ERROR when all went well). sheetName may
// be null for Excel's default. False with *error when the file could not be
// written.
bool WriteXlsxFile(const QString &path, const char *sheetName,
                   const std::function<int(lxw_workbook *, lxw_worksheet *)> &fill, QString *error);

// A cell text that is a number as the program prints numbers: an optional
// minus, up to nine digits (digit groups split by blanks allowed), and a
// decimal comma with its digits ("36,6", "-2", "136 935,00"). Texts with a
// leading zero ("007") or longer digit strings (phones, policy numbers) stay
// texts.
struct NumberText {
    double value = 0;
    int decimals = 0;
    bool grouped = false;
};
std::optional<NumberText> ReadNumberText(const QString &text);

// A cell text that is a date "dd.MM.yyyy"; nothing for other texts and for
// the empty date.
std::optional<QDate> ReadDateText(const QString &text);

// The workbook number format that shows a number as printed: `decimals`
// digits after the comma, digit groups when grouped. Empty for a whole
// number without groups (the sheet's general format).
QByteArray NumberFormat(int decimals, bool grouped);
inline constexpr const char *kDateFormat = "dd.mm.yyyy";
// A text kept as a text, whatever it looks like.
inline constexpr const char *kTextFormat = "@";
// Every sum of money: kopecks and digit groups, as MoneyText prints it.
inline constexpr const char *kMoneyFormat = "#,##0.00";

// A value as the sheet stores it: a double, a QDate, a text, or nothing (a
// blank cell), with the number format that shows it as printed.
struct Stored {
    QVariant value;
    QByteArray format;
};
// A printed text as the sheet should store it: numbers and dates as such.
Stored StoredText(const QString &text);
// A text as a cell can hold it: a spreadsheet cell takes at most 32,767
// characters, so a longer one (a note of many pages) is cut there, ending
// in "…", instead of failing the whole workbook.
QByteArray CellText(const QString &text);
inline constexpr qsizetype kCellCharacters = 32767;
// Writes the value into the cell with the format (which carries `format`);
// returns an lxw_error.
int WriteStored(lxw_worksheet *sheet, int row, int col, const Stored &value, lxw_format *format);

} // namespace reports
