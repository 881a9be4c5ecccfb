// Reading .xls workbooks (Excel 97-2003, BIFF8): the compound file and its
// "Workbook" stream are opened through libgsf, the records are ours. The
// reader gives what an import needs of the active sheet: every cell as the
// text its value shows in the Russian regional format, the merged areas and
// the last used cell.
//
// Workbooks come from outside, so nothing in them is trusted: every record is
// bounds-checked, a damaged or foreign file gives an error, never a crash.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace xls {

// Excel's error number for a workbook it cannot open.
inline constexpr int ErrCannotOpen = 1004;

struct Error {
    int number = 0;
    QString description;
    bool isError() const { return number != 0; }
};

// Rows and columns count from 1, as Excel addresses cells.
struct MergedArea {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

class Sheet {
public:
    QString name() const { return name_; }

    // The cell's value as text, as VB's CStr shows it with Russian regional
    // settings: numbers with a decimal comma ("1,5"), cells with a date or
    // time format as "dd.MM.yyyy", "H:mm:ss" or both, booleans "True" or
    // "False", errors as Excel shows them ("#N/A"); "" for an empty cell or
    // one outside the sheet.
    QString text(int row, int column) const;
    // The cell's number format code ("General" for the default).
    QString numberFormat(int row, int column) const;

    // The merged area the cell lies in (the first of the file's areas that
    // holds it); nullptr when it is not merged. Found through an index by
    // row, so many areas cost no more per cell than a few.
    const MergedArea *mergeArea(int row, int column) const;
    const QVector<MergedArea> &mergedAreas() const { return merged_; }

    // The row and the column of the sheet's last used cell: the largest row
    // and column holding a cell record (formatted blanks count) or a merged
    // area; 1 and 1 for an empty sheet, as Excel's last cell is A1 there.
    int lastRow() const { return lastRow_; }
    int lastColumn() const { return lastColumn_; }
    // The largest row and column of a cell that shows a text, every cell
    // of a merged area counting when its top-left cell shows one; 0 for a
    // sheet where nothing shows. Below and right of them text() is "".
    int lastDataRow() const { return lastDataRow_; }
    int lastDataColumn() const { return lastDataColumn_; }

    struct Cell {
        enum class Type : quint8 { Number, Text, Bool, Error } type = Type::Number;
        quint16 xf = 0;
        double number = 0;     // Number; Bool and Error keep their code here
        int textIndex = -1;    // Text: index into the sheet's texts
    };

private:
    friend class SheetBuilder;
    friend class Workbook;

    QString name_;
    QHash<quint32, Cell> cells_;   // key: (row - 1) << 8 | (column - 1)
    QStringList texts_;
    QVector<MergedArea> merged_;
    // The merged areas by row: a segment tree over the sheet's rows whose
    // node n lists, in file order, the areas covering every row of n
    // (mergedAreas_[mergedStart_[n] .. mergedStart_[n + 1])). A node that
    // many areas cover keeps the first area of each column instead.
    QVector<int> mergedStart_;
    QVector<int> mergedAreas_;
    QHash<int, QVector<int>> mergedByColumn_;
    void indexMergedAreas();
    void findLastData();
    int lastRow_ = 1;
    int lastColumn_ = 1;
    int lastDataRow_ = 0;
    int lastDataColumn_ = 0;
    // What the cells' XF indexes lead to, copied from the workbook.
    QVector<quint16> xfFormats_;
    QHash<int, QString> formats_;
    bool date1904_ = false;
};

class Workbook {
public:
    // Opens the file read-only and reads its workbook records and its active
    // sheet. nullptr with *error set when the file cannot be read, is no
    // BIFF8 workbook (older Excel versions included), is password-protected
    // or damaged, or its active sheet holds no cells (a chart).
    static std::unique_ptr<Workbook> open(const QString &path, Error *error);
    // The same from the bytes of a file; name is used in the messages.
    static std::unique_ptr<Workbook> openData(const QByteArray &fileData, const QString &name, Error *error);
    // The same from the bytes of a "Workbook" stream alone.
    static std::unique_ptr<Workbook> openStream(const QByteArray &stream, const QString &name, Error *error);

    QStringList sheetNames() const { return sheetNames_; }
    int activeSheetIndex() const { return active_; }   // from 0
    const Sheet &activeSheet() const { return sheet_; }

private:
    friend class SheetBuilder;
    Workbook() = default;

    QStringList sheetNames_;
    int active_ = 0;
    Sheet sheet_;
};

} // namespace xls
