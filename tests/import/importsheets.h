// Sheets the import tests share. Rows are written cell by cell: a cell that
// reads as "dd.MM.yyyy" becomes a date cell, an empty one is left out.
#pragma once

#include "platform/xls/xlsfixture.h"

#include <QDate>
#include <QStringList>

namespace importsheets {

inline void writeRow(xlsfixture::WorkbookWriter &w, int row, const QStringList &cells, int firstColumn = 1)
{
    for (int c = 0; c < cells.size(); ++c) {
        const QString cell = cells.at(c);
        const QDate date = QDate::fromString(cell, QStringLiteral("dd.MM.yyyy"));
        if (date.isValid())
            w.date(row, firstColumn + c, date);
        else if (!cell.isEmpty())
            w.text(row, firstColumn + c, cell);
    }
}

// A header in row 1 and the rows below it.
inline xlsfixture::WorkbookWriter sheet(const QStringList &header, const QList<QStringList> &rows)
{
    xlsfixture::WorkbookWriter w;
    writeRow(w, 1, header);
    for (int r = 0; r < rows.size(); ++r)
        writeRow(w, r + 2, rows.at(r));
    return w;
}

// Two children under the merged title "Группа: Ромашка год жизни - 3", the
// header in row 3, without a column for the group.
inline xlsfixture::WorkbookWriter childrenUnderGroupTitle(const QString &first, const QString &second)
{
    xlsfixture::WorkbookWriter w;
    w.merge(1, 1, 1, 5);
    w.text(1, 1, QStringLiteral("Группа: Ромашка год жизни - 3"));
    writeRow(w, 3, {"Фамилия", "Имя", "Отчество", "Дата рождения", "Дата зачисления"});
    writeRow(w, 4, {first, "Петр", "", "12.03.2020", "01.09.2023"});
    writeRow(w, 5, {second, "Анна", "Сергеевна", "05.06.2019", "01.09.2023"});
    return w;
}

} // namespace importsheets
