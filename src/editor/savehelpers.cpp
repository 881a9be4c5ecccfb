/*
 * Turns values into Jet SQL literals, reads and rounds numbers, maps an editor kind to the tables
 * its rows and fields are written to, and turns a refused save into a message for the user. The
 * functions do not depend on one another, except that FieldTable falls back to SaveTable. Both
 * table functions end in KindTables from the registry.
 */
#include "editor/savehelpers.h"

#include "core/filemessages.h"
#include "core/globals.h"
#include "core/registry.h"

#include <cmath>

namespace editor {

using namespace core;

QString SqlDate(const QDate &date)
{
    // The pattern is fixed, so the month always comes first and the year has four digits, whatever
    // the user's locale.
    return QStringLiteral("#") + date.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("#");
}

QString SqlNumber(double value)
{
    // QString::number is not localised, so the separator is always a point. 'g' with 15
    // significant digits drops trailing zeros: 2.50 gives "2.5".
    return QString::number(value, 'g', 15);
}

double LeadingNumber(const QString &text)
{
    QString digits;
    bool point = false;
    int i = 0;
    // Leading blanks are skipped, then at most one sign is kept.
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        digits.append(text.at(i++));
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Blanks inside the number are skipped too, so "1 000" reads as 1000.
        if (c.isSpace())
            continue;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            digits.append(c);
        } else {
            // A second point or any other character ends the number: "1.2.3" gives 1.2.
            break;
        }
    }
    bool ok = false;
    const double n = digits.toDouble(&ok);
    // A text with no digits, such as "" or "-", fails to convert and gives 0.
    return ok ? n : 0.0;
}

double RoundHalfEven(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    double result = std::round(scaled);
    // The 1e-9 tolerance catches halves that scaling makes inexact. With 2 places, 2.345 scales to
    // about 234.5, floor 234, which is even, so the result is 2.34. 2.355 scales to about 235.5,
    // floor 235 is odd, so it gives 236 and 2.36.
    if (std::fabs(fraction - 0.5) < 1e-9)
        result = std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
    return result / scale;
}

QString SaveTable(int kind)
{
    switch (kind) {
    // These kinds save into the table of the kind that KindRelated gives for them.
    case KindVaccinations: case KindOrders: case KindReceipts: case KindExpenses: case KindWriteOffs: case KindPlanExecution:
        return KindTables(KindRelated(kind));
    case KindDispensaryJournal: return KindTables(KindControlVisits);
    case KindChildrenAges: return QStringLiteral("fakt");
    default: return KindTables(kind);
    }
}

QString FieldTable(int kind)
{
    switch (kind) {
    case KindDevelopmentJournal: return QStringLiteral("j_razv_point");
    case KindDevelopmentMark: return QStringLiteral("j_razw_det_point");
    case KindFillDayParameters: return KindTables(KindSanitaryJournal);
    default: return SaveTable(kind);
    }
}

QString SaveErrorText(const jet::Error &error)
{
    // A text too long for its column and a condition of the file or disk
    // are said as what they are, not as a change of the directory.
    if (error.number == jet::ErrFieldTooSmall)
        return QStringLiteral("Данные не сохранены. ") + error.description;
    if (FileCauseOf(error))
        return QStringLiteral("Данные не сохранены. ")
               + DatabaseFileProblem(error, ui::FileRole::WorkingDatabase, DatabasePath);
    // Any other refusal is shown with its number and description.
    return QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в справочнике. Ошибка: ")
           + QString::number(error.number) + QStringLiteral(" ") + error.description;
}

} // namespace editor
