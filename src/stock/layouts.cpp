// The header fields, line columns and statements of each document kind.
#include "stock/frmpfsch.h"

namespace stock {

namespace {

// One header field of a kind; the entries are turned into the parallel arrays of DocumentLayout by
// addFields.
struct Field {
    const char16_t *caption;
    int type;
    const char16_t *field;
    int length;
    int required;
    // Defaults to 0; only kind 61's deregistration date sets it to 1.
    int locked = 0;
};

struct Column {
    const char16_t *caption;
    const char16_t *field;
    // The id columns at the end of each kind's list have divisor 0 and minimum width 0.
    int divisor;
    int minWidth;
    int alignment;   // 0 left, 1 right, 2 centre
};

// Appends one entry to all eight header arrays per field, in step, so index k means the same field
// in each. The width factor is always 2 and the input class always 0.
void addFields(DocumentLayout &l, std::initializer_list<Field> fields)
{
    for (const Field &f : fields) {
        l.HeaderCaptions << QString::fromUtf16(f.caption);
        l.HeaderWidthFactors << 2;
        l.HeaderTypes << f.type;
        l.HeaderFields << QString::fromUtf16(f.field);
        l.HeaderLengths << f.length;
        l.HeaderLocked << f.locked;
        l.HeaderRequired << f.required;
        l.HeaderInputClasses << 0;
    }
}

void addColumns(DocumentLayout &l, std::initializer_list<Column> columns)
{
    // Column 0 is the row's own text: always empty and never seen.
    l.LineCaptions << QString();
    // Adding the empty column 0 keeps the line arrays aligned with the list's columns. The line
    // keys are read from the end of the list, so each kind ends with its id columns, the line key
    // being the last of them.
    l.LineFields << QString();
    l.LineWidthDivisors << 0;
    l.LineMinWidths << 0;
    l.LineAlignments << 0;
    for (const Column &c : columns) {
        l.LineCaptions << QString::fromUtf16(c.caption);
        l.LineFields << QString::fromUtf16(c.field);
        l.LineWidthDivisors << c.divisor;
        l.LineMinWidths << c.minWidth;
        l.LineAlignments << c.alignment;
    }
}

// The alignment codes stored in LineAlignments, matching the comment on Column.
constexpr int Left = 0;
constexpr int Right = 1;
constexpr int Centre = 2;

// For example, headerSql("orders", 7) gives "select * from orders where id=7;".
QString headerSql(const char *table, qint32 recordId)
{
    return QStringLiteral("select * from ") + QLatin1String(table) + QStringLiteral(" where id=")
           + QString::number(recordId) + QLatin1Char(';');
}

} // namespace

// recordId goes only into HeaderSql; the fields and columns depend on the kind alone.
DocumentLayout LayoutOf(int kind, qint32 recordId)
{
    DocumentLayout l;
    switch (kind) {
    case 23:
        l.HeaderSql = headerSql("orders", recordId);
        // FillDocNumber finds the "Номер" field by this caption. In kinds 23 to 26 "Дата" is field
        // 1, the picker OpenLineEditor reads as the document date.
        addFields(l, {{u"Номер", HtText, u"№docum", 20, 2},
                      {u"Дата", HtDate, u"odate", 0, 1},
                      {u"Поставщик", HtList, u"IDS", 20, 1},
                      {u"Поставка по заказу", HtCheck, u"status1", 0, 0}});
        // The last column, op.id, is the line key the line commands use; the one before it, o.id,
        // is the order's key.
        addColumns(l, {{u"Средство", u"mname", 8, 2000, Left},
                       {u"Количество", u"quantity", 8, 800, Centre},
                       {u"Цена,р.", u"cost", 8, 1000, Right},
                       {u"Сумма", u"sum", 8, 1000, Right},
                       {u"id", u"o.id", 0, 0, Left},
                       {u"id", u"op.id", 0, 0, Left}});
        break;
    case 24:
        l.HeaderSql = headerSql("receipt", recordId);
        addFields(l, {{u"Номер", HtText, u"№docum", 20, 2},
                      {u"Дата", HtDate, u"rdate", 0, 1},
                      {u"Поставщик", HtList, u"IDS", 20, 1}});
        addColumns(l, {{u"Средство", u"mname", 8, 1500, Left},
                       {u"Количество", u"q", 8, 800, Centre},
                       {u"Цена,р.", u"cost", 8, 1000, Right},
                       {u"Срок реализации", u"date_realization", 8, 2000, Centre},
                       {u"Сумма", u"sum", 8, 1000, Right},
                       {u"Серия", u"seria", 8, 1000, Left},
                       {u"Завод-изготовитель", u"zshname", 8, 1000, Left},
                       {u"id", u"rid", 0, 0, Left},
                       {u"id", u"sid", 0, 0, Left}});
        break;
    case 25:
        l.HeaderSql = headerSql("expence_docum", recordId);
        addFields(l, {{u"Номер", HtText, u"№docum", 20, 2}, {u"Дата", HtDate, u"ddate", 0, 1}});
        addColumns(l, {{u"Средство", u"mname", 8, 2000, Left},
                       {u"Количество", u"ex.quantity", 8, 800, Centre},
                       {u"Цена,р.", u"cost", 8, 1000, Right},
                       {u"Сумма", u"summ", 8, 1000, Right},
                       {u"Кому", u"whom", 8, 1000, Left},
                       {u"id", u"s.id", 0, 0, Left},
                       {u"id", u"ed.id", 0, 0, Left},
                       {u"id", u"ex.id", 0, 0, Left}});
        break;
    case 26:
        l.HeaderSql = headerSql("spisanie", recordId);
        addFields(l, {{u"Номер", HtText, u"№docum", 20, 2}, {u"Дата", HtDate, u"wdate", 0, 1}});
        addColumns(l, {{u"Средство", u"mname", 8, 2000, Left},
                       {u"Количество", u"spp.quantity", 8, 800, Centre},
                       {u"Цена,р.", u"cost", 8, 1000, Right},
                       {u"Сумма", u"summ", 8, 1000, Right},
                       {u"Причина", u"why", 8, 1000, Left},
                       {u"id", u"sp.id", 0, 0, Left},
                       {u"id", u"spp.id", 0, 0, Left}});
        break;
    case 61:
        // Kind 61 has no HeaderSql. "Группа" and "Снять с учета" have empty field names and are
        // filled from the child's group and from DateEnd instead. The locked flag on the
        // deregistration date is not read by BuildHeaderControls for date pickers.
        addFields(l, {{u"Группа", HtList, u"", 3, 1},
                      {u"Фамилия, имя, отчество", HtList, u"idch", 45, 1},
                      {u"Диагноз", HtList, u"idi", 46, 1},
                      {u"Дата постановки на учет", HtTime, u"DateBeg", 0, 1},
                      {u"Снять с учета", HtCheck, u"", 0, 0},
                      {u"Дата снятия с учета", HtTime, u"DateEnd", 0, 0, 1},
                      {u"Заключение фтизиатра", HtText, u"NOTE", 255, 0}});
        addColumns(l, {{u"Год", u"god", 8, 2000, Left},
                       {u"Весна", u"spr", 8, 800, Centre},
                       {u"Осень", u"aut", 8, 800, Centre},
                       {u"id", u"jdid", 0, 0, Left},
                       {u"id", u"jdwid", 0, 0, Left}});
        break;
    default:
        break;
    }
    return l;
}

QString LinesSql(int kind, qint32 documentId)
{
    const QString id = QString::number(documentId);
    // A key of 0 or below (an unsaved document) selects id 0 from the header table, which gives an
    // empty list.
    const bool none = documentId < 1;
    switch (kind) {
    case 23:
        // The select's column names and aliases (sum, q, summ, god and so on) are the LineFields
        // the list reads. For example, key 5 ends with "o.id=5 ORDER BY mname;".
        return none ? QStringLiteral("SELECT * FROM orders WHERE ((id)=0);")
                    : QStringLiteral("SELECT o.id,op.id,mname,quantity, cost, cost*quantity as sum FROM order_point "
                                     "as op,meds as p,orders as o WHERE ")
                          + QStringLiteral(" p.IDM=op.IDM and op.id_orders=o.id and o.id=") + id
                          + QStringLiteral(" ORDER BY mname;");
    case 24:
        return none ? QStringLiteral("SELECT * FROM receipt WHERE ((id)=0);")
                    : QStringLiteral("SELECT storage.id as sid,receipt.id as rid,mname,quantity as q,seria,zshname,"
                                     "cost,date_realization, cost*quantity as sum FROM ((storage left join meds on "
                                     "meds.IDM=storage.IDM) left join receipt on storage.id_receipt=receipt.id) left "
                                     "join zavod on zavod.IDZ=storage.IDZ where receipt.id=")
                          + id + QStringLiteral("  ORDER BY mname; ");
    case 25:
        return none ? QStringLiteral("SELECT * FROM expence_docum WHERE ((id)=0);")
                    : QStringLiteral("SELECT *,(cost*ex.quantity) as summ FROM storage as s,meds as p,expence_docum "
                                     "as ed,expense as ex WHERE")
                          + QStringLiteral(" p.IDM=s.IDM and ex.id_storage=s.id and ex.id_expence_docum=ed.id and "
                                           "ed.id=")
                          + id + QStringLiteral(" ORDER BY mname;");
    case 26:
        return none ? QStringLiteral("SELECT * FROM spisanie WHERE ((id)=0);")
                    : QStringLiteral("SELECT *,(cost*spp.quantity) as summ FROM storage as s,meds as p,"
                                     "spisanie_point as spp,spisanie as sp ")
                          + QStringLiteral("WHERE p.IDM=s.IDM and sp.id=spp.id_spisanie and spp.id_storage=s.id and "
                                           "sp.id=")
                          + id + QStringLiteral(" ORDER BY mname;");
    case 61:
        // The spring and autumn flags are shown as " Да " or " Нет ", with the rows sorted by
        // year.
        return none ? QStringLiteral("SELECT * FROM J_DISP_WAS WHERE IDJDW = 0;")
                    : QStringLiteral("SELECT YEAR(Years) as god, iif(WasS,\" Да \",\" Нет \") as spr, iif(WasA,\" Да "
                                     "\",\" Нет \") as aut, IDJD as jdid, IDJDW as jdwid  FROM J_DISP_WAS AS jdw WHERE "
                                     "jdw.IDJD = ")
                          + id + QStringLiteral(" ORDER BY YEAR(Years) ;");
    default:
        // Any other kind has no lines statement.
        return {};
    }
}

} // namespace stock
