/*
 * Builds the headers of report-style lists and sorts their rows by writing a key into each row's
 * first column, then letting the list view sort those keys as text. ListSortKey turns one cell
 * text into a key by sort type. Numbers become fixed-width digit strings after an offset, dates
 * become "yyyyMMdd", weekdays become a two-digit index, and totals rows get a key that ranks high.
 * SortListByColumn chooses the key row by row: it reuses the cell itself for plain text and caches
 * the keys of repeated numbers and dates. SetListColumns only lays out the columns.
 */
#include "core/listsort.h"

#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/twips.h"

#include <QHash>

#include <algorithm>

namespace core {
namespace {

constexpr double kNumberOffset = 100000000000.0;   // makes numbers down to -1e11 non-negative
constexpr int kHeaderWidthTwips = 10;

const QStringList &weekdays()
{
    // The position in this list is the day's sort index, Monday 0 to Sunday 6, so the "0" prefix
    // in ListSortKey gives keys "00" to "06".
    static const QStringList days = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                     QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                     QStringLiteral("Вс")};
    return days;
}

Qt::Alignment alignmentOf(const QVariant &v)
{
    // Any value other than 1 or 2 means left, including the 0 an invalid QVariant converts to.
    switch (v.toInt()) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// The number format "000000000000000.000" with the Russian decimal comma.
QString numberKey(double value)
{
    QString digits = QString::number(value, 'f', 3);
    digits.replace(QLatin1Char('.'), QLatin1Char(','));
    // The sign comes off before padding so that the zeros go between the sign and the digits: 5
    // plus the offset gives "100000000005,000" (16 characters), which is padded to
    // "000100000000005,000". rightJustified does not truncate, so a value with more than 15
    // integer digits gives a longer key.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    digits = digits.rightJustified(19, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// "yyyyMMdd", written out by hand: a sort makes thousands of them.
QString dateKey(const QDate &date)
{
    // The zeros stay wherever put writes no digit, which gives the leading zeros: a month of 3
    // fills only position 5, leaving "03". A value of 0 or below writes nothing.
    QString key(8, u'0');
    const auto put = [&key](qsizetype end, int value) {
        for (qsizetype at = end - 1; value > 0; --at, value /= 10)
            key[at] = QChar(u'0' + value % 10);
    };
    // One calendar reckoning for the three parts.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    put(4, year);
    put(6, month);
    put(8, day);
    return key;
}

// The key of a date in the form the lists show, "dd.MM.yyyy" with a day
// that exists, is its digits reordered, "yyyyMMdd": written into `key`
// without reading the date. False for any other text.
bool writeShownDateKey(QStringView text, QString &key)
{
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return false;
    // The text positions of the key's digits, in key order: year from 6 to 9, month from 3 to 4,
    // day from 0 to 1.
    static constexpr int kFrom[8] = {6, 7, 8, 9, 3, 4, 0, 1};
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = text[kFrom[i]].unicode();
        if (c < u'0' || c > u'9')
            return false;
        digits[i] = c - u'0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February takes 29 days only in a leap year, so 29.02 passes only then, and 31.04 never
    // passes. Year 0000 is refused.
    if (year < 1 || month < 1 || month > 12 || day < 1
        || day > (month == 2 && QDate::isLeapYear(year) ? 29 : kDays[month - 1]))
        return false;
    // `key` is touched only after every check has passed, so on false the caller's string keeps
    // its old contents.
    key.resize(8);
    char16_t *out = reinterpret_cast<char16_t *>(key.data());
    for (int i = 0; i < 8; ++i)
        out[i] = char16_t(u'0' + digits[i]);
    return true;
}

} // namespace

void SetListColumns(ui::ListView *list, const QVariantList &captions, const QVariantList &alignments)
{
    if (!list)
        return;
    list->hide();
    QStringList headers;
    QList<Qt::Alignment> aligns;
    for (int i = 0; i < captions.size(); ++i) {
        const QVariant &caption = captions.at(i);
        // value(i) gives an invalid QVariant when alignments is shorter than captions, and
        // alignmentOf reads that as left.
        const QVariant alignment = alignments.value(i);
        // A nested list adds one header per inner element, so the header count can exceed
        // captions.size(). The inner alignments are read from the matching inner list.
        if (caption.typeId() == QMetaType::QStringList || caption.typeId() == QMetaType::QVariantList) {
            const QVariantList inner = caption.toList();
            const QVariantList innerAlign = alignment.toList();
            for (int j = 0; j < inner.size(); ++j) {
                headers << inner.at(j).toString();
                aligns << alignmentOf(innerAlign.value(j));
            }
        } else {
            headers << caption.toString();
            aligns << alignmentOf(alignment);
        }
    }
    list->setColumns(headers, aligns);
    // max keeps every column at least one pixel wide even when the twips convert to zero pixels.
    const int width = std::max(1, ui::twipsToPixels(kHeaderWidthTwips));
    for (int c = 0; c < headers.size(); ++c)
        list->setColumnWidth(c, width);
}

QString ListSortKey(const QString &text, int sortType, bool totalsRow)
{
    switch (sortType) {
    case SortText:
        // A totals row's key is 100 U+FFFF characters, the highest UTF-16 code unit, so it ranks
        // above ordinary cell texts.
        return totalsRow ? QString(100, QChar(0xFFFF)) : text;
    case SortNumber: {
        // The totals key exceeds the key of any value below 899999999999, since the offset is
        // added to values but not to this constant.
        if (totalsRow)
            return numberKey(999999999999.0);
        // A blank cell counts as zero: its key is the offset alone.
        if (text.trimmed().isEmpty())
            return numberKey(kNumberOffset);
        // A cell that is no number sorts as an empty cell would after a load.
        const std::optional<double> value = ui::parseNumber(text);
        return value ? numberKey(*value + kNumberOffset) : QString();
    }
    case SortDate: {
        if (totalsRow)
            return QStringLiteral("99999999");
        if (QString key; writeShownDateKey(text, key))
            return key;
        // Week labels and empty texts are their own key, and they compare as text against the
        // digit keys.
        if (text.trimmed().startsWith(QStringLiteral("Нед")) || text.isEmpty())
            return text;
        const QDate date = ui::parseDate(text);
        return date.isValid() ? dateKey(date) : text;
    }
    case SortWeekday: {
        if (totalsRow)
            return QStringLiteral("99");
        // A text that is not one of the seven day names gets an empty key.
        const int index = int(weekdays().indexOf(text));
        return index >= 0 ? QStringLiteral("0") + QString::number(index) : QString();
    }
    default:
        return text;
    }
}

void SortListByColumn(ui::ListView *list, int column, bool descending, int sortType, int totalsColumn)
{
    // Column 1 holds the keys themselves, so a request to sort by it, or by anything below it, is
    // ignored.
    if (!list || column < 2)
        return;
    // For a sort type outside 0 to 3, no keys are written, and the rows sort by whatever the first
    // column already holds.
    if (sortType >= SortText && sortType <= SortWeekday) {
        // A column repeats its dates and numbers: each text is read once.
        // The texts are looked at where the rows hold them, which writing
        // the keys leaves in place.
        const bool parsed = sortType == SortNumber || sortType == SortDate;
        QHash<QStringView, QString> keys;
        QString made;
        list->writeSortKeys([&](const ui::ListRow &row) -> QStringView {
            // The upper-cased comparison lets "Итого:" in any letter case mark a totals row.
            const bool totals = totalsColumn > 0 && row.text(totalsColumn).toUpper() == QStringLiteral("ИТОГО:");
            // Plain text is its own key: the callback returns a view of the cell without copying
            // it.
            if (sortType == SortText && !totals)
                return row.cell(column - 1);
            if (!parsed || totals) {
                // Every call reuses `made`, so the view returned here stays valid only until the
                // next row; writeSortKeys must take its copy before calling again.
                made = ListSortKey(row.text(column - 1), sortType, totals);
                return made;
            }
            const QStringView text = row.cell(column - 1);
            // Shown dates skip the cache: writeShownDateKey fills `made` directly.
            if (sortType == SortDate && writeShownDateKey(text, made))
                return made;
            // The cache is keyed by views into the row cells, so each distinct number or date text
            // is parsed once per sort.
            auto known = keys.constFind(text);
            if (known == keys.cend())
                known = keys.insert(text, ListSortKey(text.toString(), sortType, false));
            return *known;
        });
    }
    list->sortRows(descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace core
