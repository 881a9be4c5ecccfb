/*
 * Fills drop-down and list controls with items that carry a text and an integer record key, for a
 * list code. A code is served from a fixed list written here, from the range of years in the
 * dispensary journal, or from the rows of the query that ListSource gives for it, in that order of
 * checks. ListTarget hides which control is filled, so one fill routine serves both kinds, and
 * ItemKey reads the key back from the item's data. The stock lists first rebuild the saved queries
 * prihod to ost1 for AsOfDate, which their catalogue query reads. ListItemsOf fills a temporary
 * control and copies its items out.
 */
#include "core/listfill.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listsource.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"

#include <QComboBox>
#include <QListWidget>
#include <functional>
#include <initializer_list>

namespace core {
namespace {

// What FillList needs of a control.
struct ListTarget {
    // Empties the control; fill leaves it out when the caller keeps the items already there.
    std::function<void()> clear;
    // Appends one item and stores key as the item's data, where ItemKey finds it.
    std::function<void(const QString &text, qint32 key)> add;
};

ListTarget targetOf(QComboBox *combo)
{
    // Our drop-down list adds items without choosing one, as FillList must.
    if (auto *list = qobject_cast<ui::ComboBox *>(combo)) {
        return {[list] { list->clear(); },
                [list](const QString &text, qint32 key) { list->addItem(text, QVariant(key)); }};
    }
    return {[combo] { combo->clear(); },
            [combo](const QString &text, qint32 key) { combo->addItem(text, QVariant(key)); }};
}

ListTarget targetOf(QListWidget *list)
{
    return {[list] { list->clear(); },
            [list](const QString &text, qint32 key) {
                // The item is appended to the list and owned by it.
                auto *item = new QListWidgetItem(text, list);
                item->setData(Qt::UserRole, QVariant(key));
            }};
}

struct FixedItem {
    const char16_t *text;
    qint32 key;
};

// The fixed lists; their keys follow the stored values (0/-1 the database's
// no/yes, 0 to 2 kinds, 1 to 12 months, 0 to 8 years of life).
bool fixedList(int code, std::initializer_list<FixedItem> *items)
{
    // Each list is static: the array behind a static initializer_list lives as long as that list,
    // so the copies handed out through items stay valid after the call.
    static const std::initializer_list<FixedItem> groupType = {{u"Детский сад", 0}, {u"Ясли", -1}};
    static const std::initializer_list<FixedItem> sex = {{u"жен", 0}, {u"муж", -1}};
    static const std::initializer_list<FixedItem> release = {{u"не выпущен", 0}, {u"выпущен", -1}};
    static const std::initializer_list<FixedItem> medicineKinds = {
        {u"Медикаменты", 0}, {u"Дезинфицирующие средства", 1}, {u"Вакцины", 2}};
    static const std::initializer_list<FixedItem> timeUnits = {
        {u"час.", 1}, {u"сут.", 2}, {u"нед.", 3}, {u"мес.", 4}, {u"г.", 5}};
    static const std::initializer_list<FixedItem> months = {
        {u"Январь", 1}, {u"Февраль", 2}, {u"Март", 3}, {u"Апрель", 4}, {u"Май", 5}, {u"Июнь", 6},
        {u"Июль", 7}, {u"Август", 8}, {u"Сентябрь", 9}, {u"Октябрь", 10}, {u"Ноябрь", 11}, {u"Декабрь", 12}};
    static const std::initializer_list<FixedItem> vaccinationKinds = {
        {u"Реакция", 0}, {u"Профилактическая прививка", 1}, {u"Прививка", 2}};
    static const std::initializer_list<FixedItem> ageYears = {
        {u"до 1 года", 0}, {u"1 год", 1}, {u"2 года", 2}, {u"3 года", 3}, {u"4 года", 4},
        {u"5 лет", 5}, {u"6 лет", 6}, {u"7 лет", 7}, {u"8 лет", 8}};
    static const std::initializer_list<FixedItem> planState = {
        {u"Все", 0}, {u"Выполненные", 1}, {u"Планируемые", 2}};
    static const std::initializer_list<FixedItem> releaseFilter = {
        {u"Все", -1}, {u"Невыпущенные", 0}, {u"Выпущенные", 1}};
    // The role list has no source of its own, yet a user's role is required:
    // without these items no user could ever be saved. The keys are ROLE's
    // stored values (0 administrator, 1 operator, any other a user).
    static const std::initializer_list<FixedItem> roles = {
        {u"Администратор", 0}, {u"Оператор", 1}, {u"Пользователь", 2}};
    static const std::initializer_list<FixedItem> frequency = {
        {u"Обычно (+)", 1}, {u"Изредка (+/-)", 2}, {u"Никогда (-)", 3}};

    // A code without a fixed list returns false and leaves items untouched.
    switch (code) {
    case LsRoles: *items = roles; return true;
    case LsGroupType: *items = groupType; return true;
    case LsSex: *items = sex; return true;
    case LsReleaseStatus: *items = release; return true;
    case LsMedicineKinds: *items = medicineKinds; return true;
    case LsTimeUnits: *items = timeUnits; return true;
    case LsMonths: *items = months; return true;
    case LsVaccinationKinds: *items = vaccinationKinds; return true;
    case LsAgeYears: *items = ageYears; return true;
    case LsPlanState: *items = planState; return true;
    case LsReleaseFilter: *items = releaseFilter; return true;
    case LsFrequency: *items = frequency; return true;
    default: return false;
    }
}

// The first field of the first row of the query as a year; nullopt when the
// query fails or yields no row with a year.
std::optional<int> firstYear(const QString &sql, std::optional<int> *lastYear = nullptr)
{
    // Without an open database neither the result nor lastYear is set.
    if (!Db || !Db->isOpen())
        return std::nullopt;
    auto rs = Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    std::optional<int> first;
    if (rs && rs->isOpen() && !rs->eof()) {
        const jet::Value v = rs->field(0);
        if (!v.isNull())
            first = int(v.toInt());
        if (lastYear) {
            // Moves to the last row only when asked; with an ascending query that row holds the
            // latest year. A Null there leaves lastYear as it was.
            rs->moveLast();
            const jet::Value last = rs->field(0);
            if (!last.isNull())
                *lastYear = int(last.toInt());
        }
    }
    // Reached on every path, including a recordset that failed to open.
    CloseRecordset(rs);
    return first;
}

// The dispensary journal's registration years (code 47) or the same years
// shifted by three (code 48).
void fillYears(const ListTarget &target, int code)
{
    // Deregistration years are the registration years moved three on, keys included.
    const int shift = code == LsDeregistrationYears ? 3 : 0;
    const int currentYear = ui::today().year();
    std::optional<int> last;
    const std::optional<int> first =
        firstYear(QStringLiteral("select Year(DateBeg) from j_disp order by Year(DateBeg) asc"), &last);
    // The first item is the earliest DateBeg year, or the current year when there is none.
    // Example: DateBeg years 2015 to 2020, latest DateEnd 2022, current year 2024, code 48: first
    // 2018, last 2024 + 3 = 2027, items 2018 to 2027.
    const int firstItem = (first ? *first : currentYear) + shift;
    target.add(QString::number(firstItem), firstItem);

    const std::optional<int> lastEnd =
        firstYear(QStringLiteral("select year(DateEnd) from j_disp order by year(DateEnd) desc"));
    // The end is the latest of the last DateBeg year, the latest DateEnd year and the current
    // year; when the first year lies above it only the first item is added.
    if (lastEnd && (!last || *lastEnd > *last))
        last = lastEnd;
    if (!last || *last < currentYear)
        last = currentYear;
    const int lastItem = *last + shift;
    for (int year = firstItem + 1; year <= lastItem; ++year)
        target.add(QString::number(year), year);
}

// Val("0" & text): the leading number of the text, 0 when there is none.
qint32 keyOf(const jet::Value &value)
{
    // Null gives 0, a negative number gives 0. Text is trimmed and read digit by digit up to the
    // first non-ASCII-digit: "12abc" gives 12, "abc" or "" gives 0.
    if (value.isNull())
        return 0;
    if (value.isNumber())
        return value.toDouble() < 0 ? 0 : qint32(value.toInt());
    const QString text = value.toString().trimmed();
    qint64 n = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            break;
        n = n * 10 + (c.unicode() - '0');
        // A number past the qint32 range gives 0 rather than a wrapped value.
        if (n > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(n);
}

void fillFromCatalogue(const ListTarget &target, int code, qint32 programmeId, bool useParameters,
                       qint32 parameter1, qint32 parameter2)
{
    // Which parameters reach the catalogue.
    bool pass1 = false;
    bool pass2 = false;
    if (useParameters) {
        // With parameters both pass, except for the assessment periods kind, where neither does;
        // without them only four codes get any: two codes the first parameter, two codes both. A
        // parameter that does not pass goes to ListSource as 0.
        pass1 = pass2 = CurrentKind != KindAssessmentPeriods;
    } else if (code == LsIndicatorGroupsOfAge || code == LsIndicators) {
        pass1 = true;
    } else if (code == LsAreasOfOtherPrograms || code == LsTargetGuidelines) {
        pass1 = pass2 = true;
    }
    const QString sql = ListSource(code, ListSql, programmeId, pass1 ? parameter1 : 0, pass2 ? parameter2 : 0);
    // An empty statement or a closed database adds nothing; the control stays as fill left it,
    // already emptied unless items were kept.
    if (sql.isEmpty() || !Db || !Db->isOpen())
        return;
    auto rs = Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen()) {
        CloseRecordset(rs);
        return;
    }
    // A leading "Все" with key 0 comes before the rows, added only when the query yields at least
    // one row. Here parameter1 is compared with a record kind.
    const bool leadingAll = (parameter1 == KindVaccinationJournal && (code == LsGroups || code == LsVaccinationsForJournal))
                            || (useParameters && CurrentKind == KindAssessmentPeriods);
    if (!rs->eof() && leadingAll)
        target.add(QStringLiteral("Все"), 0);

    // The columns are found by the names ListSource gives; a name the query lacks gives every row
    // an empty text or key 0.
    const int displayIndex = rs->fieldIndex(ListSource(code, ListDisplayColumn));
    const int keyIndex = rs->fieldIndex(ListSource(code, ListKeyColumn));
    for (; !rs->eof(); rs->moveNext()) {
        const QString text = displayIndex >= 0 ? rs->field(displayIndex).toString() : QString();
        const qint32 key = keyIndex >= 0 ? keyOf(rs->field(keyIndex)) : 0;
        target.add(text, key);
    }
    CloseRecordset(rs);
}

void fill(const ListTarget &target, int code, bool keepItems, qint32 programmeId, bool useParameters,
          qint32 parameter1, qint32 parameter2)
{
    if (!keepItems)
        target.clear();
    std::initializer_list<FixedItem> items;
    if (fixedList(code, &items)) {
        for (const FixedItem &item : items)
            target.add(QString::fromUtf16(item.text), item.key);
        return;
    }
    if (code == LsRegistrationYears || code == LsDeregistrationYears) {
        fillYears(target, code);
        return;
    }
    // The stock lists read the saved queries, so these are rebuilt first for the current AsOfDate;
    // the batch list is narrowed to the medicine in parameter1, the stock list covers every
    // medicine.
    if (code == LsBatchesOfMedicine)
        RecreateStockQueries(parameter1);
    else if (code == LsMedicinesInStock)
        RecreateStockQueries(std::nullopt);
    fillFromCatalogue(target, code, programmeId, useParameters, parameter1, parameter2);
}

} // namespace

void RecreateStockQueries(std::optional<qint32> medicineId)
{
    if (!Db || !Db->isOpen())
        return;
    // Reading the catalogue settles an AsOfDate that was never set.
    ListSource(LsMedicinesInStock, ListKeyColumn);
    // Month first, as Jet reads a date between # signs in SQL.
    const QString d = AsOfDate.toString(QStringLiteral("MM/dd/yyyy"));
    // Any saved query of these names is deleted first, so each is created anew with the current
    // date.
    for (const char *name : {"prihod", "rashod", "spisano", "ostatokStor", "ost1"}) {
        if (Db->hasQueryDef(QLatin1String(name)))
            Db->deleteQueryDef(QLatin1String(name));
    }
    // Batches counted as received by the date: a batch with status -1 is dated by its own rddate
    // (the fixed date in the statement when it has none), any other by its receipt's rdate, and it
    // counts only when its own or its receipt's status is -1.
    Db->createQueryDef(
        QStringLiteral("prihod"),
        QStringLiteral("SELECT storage.IDM, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                       "storage.id_receipt=receipt.id WHERE iif(storage.status=-1,iif(not rddate is "
                       "null,rddate,#01/01/1990#),rdate)<=#")
            + d + QStringLiteral("# and (((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1));"));
    // Quantities given out per batch up to the date, from expense documents with Status -1;
    // spisano below does the same for write-offs.
    Db->createQueryDef(
        QStringLiteral("rashod"),
        QStringLiteral("SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                       "expense.id_expence_docum=expence_docum.id Where ddate<= #")
            + d + QStringLiteral("# and expence_docum.Status = -1 GROUP BY expense.id_storage;"));
    Db->createQueryDef(
        QStringLiteral("spisano"),
        QStringLiteral("SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN spisanie "
                       "ON spisanie.id=spisanie_point.id_spisanie Where wdate<= #")
            + d + QStringLiteral("# and spisanie.Status = -1 GROUP BY spisanie_point.id_storage;"));
    // Created after prihod, rashod and spisano, since it reads them, and before ost1, which reads
    // it. A missing or non-positive sum counts 0: quantity 10, expenses 3, no write-off gives 7.
    Db->createQueryDef(
        QStringLiteral("ostatokStor"),
        QStringLiteral("SELECT [prihod].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (prihod LEFT JOIN "
                       "rashod ON [prihod].id=rashod.id_storage) LEFT JOIN spisano ON spisano.id_storage=[prihod].id;"));
    // Without a medicine the query has no WHERE clause.
    const QString filter =
        medicineId ? QStringLiteral("Where storage.IDM=") + QString::number(*medicineId) : QString();
    Db->createQueryDef(
        QStringLiteral("ost1"),
        QStringLiteral("SELECT meds.idm, mname,storage.seria,zavod.zshname,  iif(sum(ostatok)<>0,sum(ostatok),0) as "
                       "ost,storage.quantity,storage.cost,date_realization,rdate,№docum,storage.id_receipt,"
                       "storage.id FROM (((ostatokStor  left join storage  on ostatokStor.id = storage.id) left "
                       "join  meds  on")
            + QStringLiteral(" meds.IDM = storage.IDM ) left join receipt  on  storage.id_receipt=receipt.id)left "
                             "join zavod on storage.IDZ=zavod.IDZ ")
            + filter + QStringLiteral(" GROUP BY ")
            + QStringLiteral("meds.IDM, mname, storage.quantity,storage.cost,date_realization,rdate,№docum,rdate,"
                             "storage.id_receipt,storage.id,storage.seria,zavod.zshname;"));
}

void FillList(QComboBox *control, int code, bool keepItems, qint32 programmeId, bool useParameters,
              qint32 parameter1, qint32 parameter2)
{
    // A null control adds nothing.
    if (control)
        fill(targetOf(control), code, keepItems, programmeId, useParameters, parameter1, parameter2);
}

void FillList(QListWidget *control, int code, bool keepItems, qint32 programmeId, bool useParameters,
              qint32 parameter1, qint32 parameter2)
{
    if (control)
        fill(targetOf(control), code, keepItems, programmeId, useParameters, parameter1, parameter2);
}

qint32 ItemKey(const QComboBox *control, int index)
{
    // An index outside the items gives 0, as does an item without a key.
    return (control && index >= 0 && index < control->count()) ? control->itemData(index).toInt() : 0;
}

qint32 ItemKey(const QListWidget *control, int index)
{
    // item() gives nullptr for an index outside the list, so that case gives 0.
    const QListWidgetItem *item = control ? control->item(index) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

QVector<ListItem> ListItemsOf(int code, bool useParameters, qint32 parameter1, qint32 parameter2)
{
    // Never shown: it only collects the items, always starting empty and with programme 0.
    ui::ComboBox list;
    FillList(&list, code, false, 0, useParameters, parameter1, parameter2);
    QVector<ListItem> items;
    items.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        items.append({list.itemText(i), list.itemKey(i)});
    return items;
}

} // namespace core
