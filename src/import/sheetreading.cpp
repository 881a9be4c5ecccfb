#include "import/sheetreading.h"

#include <algorithm>

namespace import {

namespace {

// The title values met in merged cells above the header.
struct Titles {
    QString group;       // also the position of a staff member
    QString ageGroup;
    QString programme;
    QString kind;        // kind of illness or medicine, development indicator
};

QString afterColon(const QString &t)
{
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : t.mid(colon + 1).trimmed();
}

class SheetReader {
public:
    SheetReader(const xls::Sheet &sheet, int kind) : sheet_(sheet), kind_(kind) {}

    // The cell's text, or that of the top-left cell of its merged area.
    QString cell(int row, int column, bool *merged = nullptr) const
    {
        const xls::MergedArea *area = sheet_.mergeArea(row, column);
        if (merged)
            *merged = area != nullptr;
        return area ? sheet_.text(area->firstRow, area->firstColumn) : sheet_.text(row, column);
    }

    void applyTitleRules(const QString &t, int row, int column);

    Titles titles;

private:
    const xls::Sheet &sheet_;
    int kind_;
};

void SheetReader::applyTitleRules(const QString &t, int row, int column)
{
    const bool targets = kind_ == 65;
    if (t.contains(QStringLiteral("Группа")) && !targets) {
        titles.group.clear();
        if (t.contains(QLatin1Char(' '))) {
            // "Группа: Ромашка год жизни - 3": the name between the colon and
            // the year of life. A title without the year of life (a header
            // such as "Группа показателей") gives the text after a colon.
            const qsizetype colon = t.indexOf(QLatin1Char(':'));
            const qsizetype year = t.indexOf(QStringLiteral("год жизни"));
            const qsizetype length = year + 1 - 9;
            if (year >= 0 && length >= 0)
                titles.group = t.mid(colon + 1, length).trimmed();
            else
                titles.group = afterColon(t);
        }
    }
    if (t.contains(QStringLiteral("Должность"))) {
        titles.group.clear();
        if (t.contains(QLatin1Char(':')))
            titles.group = afterColon(t);
    }
    if (t.contains(QStringLiteral("Возрастная группа"))) {
        if (t.contains(QLatin1Char(':')) && !targets)
            titles.ageGroup = afterColon(t);
        else if (targets && titles.ageGroup.isEmpty())
            titles.ageGroup = sheet_.text(row, column + 2).trimmed();
    }
    if (t.contains(QStringLiteral("Программа развития")) && !targets) {
        titles.programme = afterColon(t);
    }
    if (t.contains(QStringLiteral("Вид заболеваний")) && !targets) {
        titles.kind = afterColon(t);
    }
    if (t.contains(QStringLiteral("Показатель развития")) && targets && titles.kind.isEmpty())
        titles.kind = sheet_.text(row, column + 2).trimmed();
    if (t.contains(QStringLiteral("Вид средств")) && !targets) {
        titles.kind = afterColon(t);
    }
}

// The title value a column the sheet lacks takes, by its caption and kind.
QString titleValue(const QString &caption, int kind, const Titles &titles)
{
    struct TitleColumn {
        const char16_t *caption;
        std::initializer_list<int> kinds;
        QString Titles::*value;
    };
    static const TitleColumn columns[] = {
        {u"Группа", {4}, &Titles::group},
        {u"Должность", {6}, &Titles::group},
        {u"Возрастная группа", {37, 38, 65}, &Titles::ageGroup},
        {u"Вид средства", {21}, &Titles::kind},
        {u"Программа развития", {36, 37, 38}, &Titles::programme},
        {u"Вид заболевания", {8}, &Titles::kind},
        {u"Показатель развития", {65}, &Titles::kind},
    };
    for (const TitleColumn &c : columns) {
        if (caption == QStringView(c.caption) && std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end())
            return (titles.*c.value).trimmed();
    }
    return {};
}

} // namespace

QList<QStringList> ReadImportRows(const xls::Sheet &sheet, int ImportKind, const ImportLayout &layout,
                                  const ImportFieldInfo &fields)
{
    SheetReader reader(sheet, ImportKind);
    const int n = layout.size();
    QVector<int> headerMap(n, 0);
    int HeaderRow = 0;

    // The header: the first row in which a caption is found. Captions and
    // titles are texts, so the search ends with the last cell showing one.
    const int lastRow = std::min(sheet.lastRow(), sheet.lastDataRow());
    const int lastColumn = std::min(sheet.lastColumn(), sheet.lastDataColumn());
    for (int r = 1; r <= lastRow && HeaderRow == 0; ++r) {
        for (int c = 1; c <= lastColumn; ++c) {
            bool merged = false;
            QString t = reader.cell(r, c, &merged);
            if (merged)
                reader.applyTitleRules(t, r, c);
            else
                t = t.trimmed();
            for (int j = 0; j < n; ++j) {
                // These stand over a second header row with the real captions.
                if (t == QStringLiteral("Диагноз") || t == QStringLiteral("Выпустился")) {
                    t = sheet.text(r + 1, c).trimmed();
                    HeaderRow = r + 1;
                }
                if (layout.ImportCaptions.at(j) == t) {
                    headerMap[j] = c;
                    if (HeaderRow < r)
                        HeaderRow = ImportKind == 6 && reader.titles.group.isEmpty() ? r + 1 : r;
                }
            }
        }
    }

    // Rows below the last cell showing a text (down to the sheet's last used
    // cell, a formatted one too) are alike: empty but for the title columns.
    QStringList emptyRow;
    for (int i = 0; i < n; ++i)
        emptyRow.append(headerMap.at(i) == 0 ? titleValue(layout.ImportCaptions.at(i), ImportKind, reader.titles)
                                             : QString());
    QList<QStringList> rows;
    const int last = sheet.lastRow();
    rows.reserve(std::max(0, last - HeaderRow));
    for (int r = HeaderRow + 1; r <= last; ++r) {
        if (r > sheet.lastDataRow()) {
            rows.append(emptyRow);
            continue;
        }
        QStringList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (headerMap.at(i) == 0) {
                row.append(titleValue(layout.ImportCaptions.at(i), ImportKind, reader.titles));
                continue;
            }
            QString t = reader.cell(r, headerMap.at(i));
            const int size = i < fields.ImportFieldSizes.size() ? fields.ImportFieldSizes.at(i) : 0;
            if (fields.ImportFieldTypes.value(i) == kTypeText && !layout.ImportFields.at(i).isEmpty()
                && t.size() > size)
                t.truncate(size);
            row.append(t);
        }
        rows.append(row);
    }
    return rows;
}

} // namespace import
