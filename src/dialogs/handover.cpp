/*
 * Defines the values an opener fills for the parameter dialog and the column chooser, and two
 * helpers. ListItemsOf fills a throwaway combo box through FillList and copies out each row's text
 * and key. univers turns a column list into the chooser's captions and stores them with the key
 * and layout number.
 */
#include "dialogs/handover.h"

#include "core/listfill.h"
#include "platform/ui/combobox.h"

namespace dialogs {

InputPreparation InputPrep;
QStringList UrDialCaptions;
QString UrDialKey;
qint16 UrDialLayout = 0;

QVector<ListItem> ListItemsOf(int code, bool useParameters, qint32 parameter1, qint32 parameter2)
{
    ui::ComboBox list;
    core::FillList(&list, code, false, 0, useParameters, parameter1, parameter2);
    QVector<ListItem> items;
    items.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        items.append({list.itemText(i), list.itemKey(i)});
    return items;
}

namespace {

QStringList captionsOf(const ColumnEntry &item)
{
    if (const auto *list = std::get_if<QStringList>(&item))
        return *list;
    return {std::get<QString>(item)};
}

} // namespace

void univers(const ColumnList &sc, const QString &optt, int nper, const QString &naim, int minus, bool rper,
             const bool &sbornik)
{
    QStringList captions;
    // Example: six entries and minus 0 give last 5, so k runs 0 to 3, reading sources 1 to 4
    // unless sbornik is set.
    const int last = int(sc.size()) - 1;
    for (int k = 0; k <= last - 2 - minus; ++k) {
        const int source = sbornik ? k : k + 1;
        // At position nper-1, naim is used when rper is false, and every caption of sc[nper] when
        // it is true; an nper out of range falls back to the first caption.
        if (k == nper - 1) {
            if (!rper) {
                captions << naim;
                continue;
            }
            if (nper >= 0 && nper <= last) {
                captions << captionsOf(sc.at(std::size_t(nper)));
                continue;
            }
        }
        if (source >= 0 && source <= last)
            captions << captionsOf(sc.at(std::size_t(source))).value(0);
    }
    UrDialCaptions = captions;
    UrDialKey = optt;
    bool ok = false;
    // Example: optt "abc 12" gives 12; anything that is not a number, or lies outside qint16,
    // gives 0.
    const int layout = optt.mid(3).trimmed().toInt(&ok);
    UrDialLayout = ok && layout >= -32768 && layout <= 32767 ? qint16(layout) : 0;
}

} // namespace dialogs
