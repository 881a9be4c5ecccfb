/*
 * Prints the medicine store: the balance of every batch on a date, and each stock document (order,
 * receipt, expense or write-off, chosen by kind 23 to 26) as a paper form or as a menu.
 * documentKind maps a kind to its header table, date field, title and supplier flag. readDocument
 * uses it with linesSql to load a Header and its Lines, which StockDocumentForm and
 * StockDocumentMenu lay out. Amounts are rounded to kopecks per line by round2, and totals add the
 * rounded line sums, so a printed total matches its printed lines. StockBalances briefly sets the
 * global core::AsOfDate to rebuild the balance queries before it reads ostatokStor.
 */
#include "reports/forms/stock.h"

#include "core/globals.h"
#include "core/listfill.h"
#include "platform/ui/locale.h"
#include "reports/forms/common.h"
#include "reports/engine/moneywords.h"

#include <cmath>

namespace reports {

namespace {

// Rounds to two decimals: 3 × 1.111 = 3.333 becomes 333.3, rounds to 333 and gives 3.33.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// One stock document kind: the header table name, its date column, the printed title as UTF-8, and
// whether the header is joined to a supplier.
struct DocumentKind {
    const char *table;
    const char *dateField;
    const char *title;
    bool supplier;
};

// The header table, its date field and the paper title of each stock kind.
const DocumentKind *documentKind(int kind)
{
    static const DocumentKind kinds[] = {
        {"orders", "odate", "Заказ", true},
        {"receipt", "rdate", "Приходная накладная", true},
        {"expence_docum", "ddate", "Требование-накладная на расход", false},
        {"spisanie", "wdate", "Акт списания", false},
    };
    // Only kinds 23 to 26 are known, and the index is kind - 23, so 25 selects "expence_docum"
    // with date field "ddate". Any other kind gives nullptr.
    if (kind < 23 || kind > 26)
        return nullptr;
    return &kinds[kind - 23];
}

// The lines of a document: medicine, quantity, price, and what the kind
// adds (series and usable-until date of a receipt, the recipient of an
// expense, the reason of a write-off).
QString linesSql(int kind, qint32 documentId)
{
    // Every branch returns the same six columns (mname, quantity, cost, seria, date_realization,
    // extra), so readDocument reads them alike. An order supplies an empty series, a Null date and
    // an empty extra; a receipt supplies an empty extra.
    const QString id = QString::number(documentId);
    switch (kind) {
    case 23:
        return QStringLiteral("SELECT m.mname, op.quantity, op.cost, \"\" as seria, Null as date_realization, \"\" as "
                              "extra FROM order_point as op left join meds as m on m.IDM=op.IDM WHERE op.id_orders=")
               + id + QStringLiteral(" ORDER BY m.mname, op.id;");
    case 24:
        return QStringLiteral("SELECT m.mname, s.quantity, s.cost, s.seria, s.date_realization, \"\" as extra FROM "
                              "storage as s left join meds as m on m.IDM=s.IDM WHERE s.id_receipt=")
               + id + QStringLiteral(" ORDER BY m.mname, s.id;");
    case 25:
        // For expenses and write-offs, the price, series and date come from the storage batch the
        // line draws on, while the quantity comes from the line itself.
        return QStringLiteral("SELECT m.mname, ex.quantity, s.cost, s.seria, s.date_realization, ex.whom as extra FROM "
                              "(expense as ex left join storage as s on s.id=ex.id_storage) left join meds as m on "
                              "m.IDM=s.IDM WHERE ex.id_expence_docum=")
               + id + QStringLiteral(" ORDER BY m.mname, ex.id;");
    // The default branch serves kind 26; readDocument rejects any kind outside 23 to 26 before it
    // calls this.
    default:
        return QStringLiteral("SELECT m.mname, sp.quantity, s.cost, s.seria, s.date_realization, sp.why as extra FROM "
                              "(spisanie_point as sp left join storage as s on s.id=sp.id_storage) left join meds as m "
                              "on m.IDM=s.IDM WHERE sp.id_spisanie=")
               + id + QStringLiteral(" ORDER BY m.mname, sp.id;");
    }
}

// One document line. sum() is quantity times price rounded to kopecks, e.g. 2 × 15.5 = 31.00.
struct Line {
    QString name;
    double quantity = 0;
    double cost = 0;
    QString seria;
    jet::Value usableUntil;
    QString extra;
    double sum() const { return round2(quantity * cost); }
};

struct Header {
    QString number;
    QDate date;
    QString supplier;
    bool executed = false;
    QVector<Line> lines;
};

bool readDocument(int kind, qint32 documentId, Header *h, QString *error)
{
    const DocumentKind *k = documentKind(kind);
    // An unknown kind sets error and fails, so the callers never pass documentCaption a kind that
    // documentKind cannot map.
    if (!k) {
        *error = QStringLiteral("Неизвестный вид документа: ") + QString::number(kind);
        return false;
    }
    const QString table = QLatin1String(k->table);
    // Only orders and receipts join the supplier; the other kinds select the header alone and
    // leave supplier empty.
    const QString sql = k->supplier
        ? QStringLiteral("SELECT d.*, s.sname FROM ") + table
              + QStringLiteral(" as d left join supplier as s on s.IDS=d.IDS WHERE d.id=") + QString::number(documentId)
              + QLatin1Char(';')
        : QStringLiteral("SELECT d.* FROM ") + table + QStringLiteral(" as d WHERE d.id=")
              + QString::number(documentId) + QLatin1Char(';');
    auto head = OpenRows(sql, error);
    if (!head)
        return false;
    // A missing document counts as success with an empty header and no lines, so the callers print
    // a form without a table.
    if (head->eof())
        return true;   // no such document: nothing to print
    h->number = head->field(QStringLiteral("№docum")).toString().trimmed();
    h->date = head->field(QString::fromLatin1(k->dateField)).toDate();
    if (k->supplier)
        h->supplier = head->field(QStringLiteral("sname")).toString().trimmed();
    h->executed = head->field(QStringLiteral("status")).toBool();
    // Lines are read only once the header exists, and a failed lines query fails the whole read.
    auto rows = OpenRows(linesSql(kind, documentId), error);
    if (!rows)
        return false;
    for (; !rows->eof(); rows->moveNext()) {
        Line l;
        l.name = rows->field(QStringLiteral("mname")).toString().trimmed();
        l.quantity = rows->field(QStringLiteral("quantity")).toDouble();
        l.cost = rows->field(QStringLiteral("cost")).toDouble();
        l.seria = rows->field(QStringLiteral("seria")).toString().trimmed();
        l.usableUntil = rows->field(QStringLiteral("date_realization"));
        l.extra = rows->field(QStringLiteral("extra")).toString().trimmed();
        h->lines << l;
    }
    return true;
}

QString documentCaption(int kind, const Header &h)
{
    // kind must be one that readDocument accepted. The result reads like "Акт списания № 7 от"
    // followed by the formatted date.
    return QString::fromUtf8(documentKind(kind)->title) + QStringLiteral(" № ") + h.number + QStringLiteral(" от ")
           + ui::formatDate(h.date);
}

// "Фамилия И.О." of the head of the institution, from INF.
QString directorName()
{
    // Errors stay local: a failed or empty INF gives an empty name, and the print goes on with
    // blank signature names.
    QString error;
    auto inf = OpenRows(QStringLiteral("select * from INF;"), &error);
    if (!inf || inf->eof())
        return {};
    const QString fam = inf->field(QStringLiteral("FamDir")).toString().trimmed();
    const QString im = inf->field(QStringLiteral("ImDir")).toString().trimmed();
    const QString otch = inf->field(QStringLiteral("OtchDir")).toString().trimmed();
    // Initials are added only for non-empty parts. Surname S with a first name starting A and a
    // patronymic starting B gives "S A.B."; without a first name it gives "S B.".
    QString name = fam;
    if (!im.isEmpty())
        name += QLatin1Char(' ') + im.left(1) + QLatin1Char('.');
    if (!otch.isEmpty())
        name += otch.left(1) + QLatin1Char('.');
    return name;
}

// A bold, right-aligned caption spanning span columns; the callers pad the row with empty cells
// under the span.
Cell totalLabel(const QString &text, int span)
{
    Cell c(text);
    c.colSpan = span;
    c.bold = true;
    c.align = Align::Right;
    return c;
}

} // namespace

Document StockBalances(const QDate &asOf, QString *error)
{
    Document doc = NewDocument(QStringLiteral("Остатки на складе"), Orientation::Landscape);
    doc.parameterLines << QStringLiteral("на ") + asOf.toString(QStringLiteral("dd.MM.yyyy"));
    // The global date is set only around RecreateStockQueries and restored right after, so other
    // code keeps seeing its previous value. It must be set before the call, not after.
    const QDate previous = core::AsOfDate;
    core::AsOfDate = asOf;
    core::RecreateStockQueries(std::nullopt);
    core::AsOfDate = previous;
    // Selects only batches with a non-zero balance. Rows are grouped by medicine name, then by IDM
    // so that two medicines with the same name stay apart, then by usable-until date. The receipt
    // date is rddate when the batch status is -1, and the receipt's rdate otherwise.
    auto rs = OpenRows(
        QStringLiteral("SELECT m.IDM, m.mname, s.seria, z.zshname, r.№docum, iif(s.status=-1,s.rddate,r.rdate) as d, "
                       "s.date_realization, o.ostatok, s.cost FROM (((ostatokStor as o inner join storage as s on "
                       "o.id=s.id) inner join meds as m on m.IDM=s.IDM) left join receipt as r on "
                       "s.id_receipt=r.id) left join zavod as z on z.IDZ=s.IDZ WHERE o.ostatok<>0 ORDER BY "
                       "m.mname, m.IDM, s.date_realization, s.id;"),
        error);
    if (!rs)
        return Document();

    Table t;
    // Nine columns and no medicine column: each medicine is printed as a heading above its
    // batches.
    t.columns = {Col(5, Align::Center), Col(14), Col(18), Col(10, Align::Center), Col(11, Align::Center),
                 Col(11, Align::Center), Col(10, Align::Right), Col(10, Align::Right), Col(12, Align::Right)};
    // "Приходный документ" spans the number and date sub-columns. The second header row lists only
    // columns up to those two; the rest are covered by captions that span both rows.
    t.addHeader({HeadCell(QStringLiteral("№ п/п"), 2, 1), HeadCell(QStringLiteral("Серия"), 2, 1),
                 HeadCell(QStringLiteral("Завод-изготовитель"), 2, 1), HeadCell(QStringLiteral("Приходный документ"), 1, 2),
                 Cell(), HeadCell(QStringLiteral("Годен до"), 2, 1), HeadCell(QStringLiteral("Остаток"), 2, 1),
                 HeadCell(QStringLiteral("Цена, р."), 2, 1), HeadCell(QStringLiteral("Сумма, р."), 2, 1)});
    t.addHeader({Cell(), Cell(), Cell(), HeadCell(QStringLiteral("Номер"), 1, 1), HeadCell(QStringLiteral("Дата"), 1, 1)});
    t.identifyBy({0, 1});

    bool anyExpired = false;
    double overall = 0;
    // -1 means no medicine group is open yet, so the first closeMedicine call adds nothing.
    qint64 currentMedicine = -1;
    QString currentName;
    double medicineQuantity = 0;
    double medicineSum = 0;
    int number = 0;
    // Adds the subtotal of the open medicine: the label covers columns 0–5, the balance goes under
    // the balance column, the price stays blank and the sum goes under the sum column.
    auto closeMedicine = [&] {
        if (currentMedicine < 0)
            return;
        t.addRow({totalLabel(QStringLiteral("Итого по ") + currentName + QLatin1Char(':'), 6), Cell(), Cell(), Cell(),
                  Cell(), Cell(), NumberCell(medicineQuantity), Cell(), MoneyCell(medicineSum)},
                 RowKind::Total);
    };
    for (; !rs->eof(); rs->moveNext()) {
        const qint64 medicine = rs->field(QStringLiteral("IDM")).toInt();
        // A new IDM writes the previous group's subtotal before the new heading and resets the
        // per-medicine sums.
        if (medicine != currentMedicine) {
            closeMedicine();
            currentMedicine = medicine;
            currentName = rs->field(QStringLiteral("mname")).toString().trimmed();
            medicineQuantity = 0;
            medicineSum = 0;
            t.addHeading(currentName);
        }
        const double quantity = rs->field(QStringLiteral("ostatok")).toDouble();
        const double cost = rs->field(QStringLiteral("cost")).toDouble();
        // Each batch sum is rounded before it is added to the medicine and overall totals.
        const double sum = round2(quantity * cost);
        Cell until = DateCell(rs->field(QStringLiteral("date_realization")));
        const QDate untilDate = until.value.toDate();
        // A batch counts as expired only when its date is valid and strictly before asOf, so a
        // batch usable until asOf itself is not marked.
        if (untilDate.isValid() && untilDate < asOf) {
            // Expired: marked, and explained under the table.
            until.value = untilDate.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" *");
            until.shaded = true;
            anyExpired = true;
        }
        t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("seria"))),
                  ValueCell(rs->field(QStringLiteral("zshname"))),
                  ValueCell(rs->field(QStringLiteral("№docum")), Align::Center), DateCell(rs->field(QStringLiteral("d"))),
                  until, NumberCell(quantity), MoneyCell(cost), MoneyCell(sum)});
        medicineQuantity += quantity;
        medicineSum += sum;
        overall += sum;
    }
    // Closes the last medicine, which no change of IDM would otherwise close.
    closeMedicine();
    if (t.body.isEmpty())
        return doc;
    // The overall row carries only a sum; its label covers columns 0–7.
    t.addRow({totalLabel(QStringLiteral("Всего:"), 8), Cell(), Cell(), Cell(), Cell(), Cell(), Cell(), Cell(),
              MoneyCell(overall)},
             RowKind::Total);
    doc.tables << t;
    if (anyExpired)
        doc.notes << QStringLiteral("* — истек срок годности");
    doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
    return doc;
}

Document StockDocumentForm(int kind, qint32 documentId, QString *error)
{
    Header h;
    if (!readDocument(kind, documentId, &h, error))
        return Document();
    const QString title = documentCaption(kind, h);
    Document doc = NewDocument(title);
    doc.formName = QString::fromUtf8(documentKind(kind)->title);
    if (!h.supplier.isEmpty())
        doc.parameterLines << QStringLiteral("Поставщик: ") + h.supplier;

    // Receipts add the series and usable-until date after the name. Expenses (25) and write-offs
    // (26) add a last column for the recipient or the reason.
    const bool receipt = kind == 24;
    const bool extra = kind == 25 || kind == 26;
    Table t;
    QStringList captions{QStringLiteral("№ п/п"), QStringLiteral("Наименование")};
    t.columns = {Col(5, Align::Center), Col(30)};
    if (receipt) {
        captions << QStringLiteral("Серия") << QStringLiteral("Годен до");
        t.columns << Col(12) << Col(11, Align::Center);
    }
    captions << QStringLiteral("Количество") << QStringLiteral("Цена, р.") << QStringLiteral("Сумма, р.");
    t.columns << Col(11, Align::Center) << Col(10, Align::Right) << Col(12, Align::Right);
    if (extra) {
        captions << (kind == 25 ? QStringLiteral("Кому") : QStringLiteral("Причина"));
        t.columns << Col(20);
    }
    AddCaptions(t, captions);
    t.identifyBy({0, 1});

    double total = 0;
    int number = 0;
    for (const Line &l : h.lines) {
        QVector<Cell> cells{RowNumber(++number, Align::Center), Cell(l.name)};
        if (receipt)
            cells << Cell(l.seria) << DateCell(l.usableUntil);
        cells << NumberCell(l.quantity) << MoneyCell(l.cost) << MoneyCell(l.sum());
        if (extra)
            cells << Cell(l.extra);
        t.addRow(cells);
        total += l.sum();
    }
    if (t.body.isEmpty())
        return doc;
    // The label covers every column before the sum. A receipt has number, name, series, date,
    // quantity and price (6 columns); the other kinds have number, name, quantity and price (4).
    // The row is padded with empty cells to that count and ends with the sum, so an extra column
    // gets no cell.
    const int labelSpan = receipt ? 6 : 4;
    QVector<Cell> totalRow{totalLabel(QStringLiteral("Итого:"), labelSpan)};
    while (totalRow.size() < labelSpan)
        totalRow << Cell();
    totalRow << MoneyCell(total);
    t.addRow(totalRow, RowKind::Total);
    doc.tables << t;

    // The count is the number of lines. The total is formatted by MoneyCell, as in the table, and
    // then written out in words.
    doc.notes << QStringLiteral("Всего наименований ") + QString::number(h.lines.size()) + QStringLiteral(" на сумму ")
                     + MoneyCell(total).text() + QStringLiteral(" р.")
              << QStringLiteral("Сумма прописью: ") + MoneyInWords(total);
    const QString director = directorName();
    // Signature lines depend on the kind. The director's name is filled in for the head on an
    // order and for the person who permits an expense; kind 26 takes the default branch.
    switch (kind) {
    case 23:
        doc.signatureLines << SignatureLine(QStringLiteral("Заказ составил"))
                           << SignatureLine(QStringLiteral("Заведующий"), director);
        break;
    case 24:
        doc.signatureLines << SignatureLine(QStringLiteral("Сдал")) << SignatureLine(QStringLiteral("Принял"));
        break;
    case 25:
        doc.signatureLines << SignatureLine(QStringLiteral("Разрешил"), director) << SignatureLine(QStringLiteral("Отпустил"))
                           << SignatureLine(QStringLiteral("Получил"));
        break;
    default:
        doc.signatureLines << SignatureLine(QStringLiteral("Председатель комиссии"))
                           << SignatureLine(QStringLiteral("Члены комиссии")) << SignatureLine(QStringLiteral("Медицинская сестра"));
        break;
    }
    return doc;
}

Document StockDocumentMenu(int kind, qint32 documentId, bool requisition, QString *error)
{
    Header h;
    if (!readDocument(kind, documentId, &h, error))
        return Document();
    // requisition chooses between the six-column menu-requisition and the three-column menu of
    // name and quantity.
    const QString name = requisition ? QStringLiteral("Меню-требование") : QStringLiteral("Меню");
    Document doc = NewDocument(name);
    doc.parameterLines << QStringLiteral("Документ: ") + documentCaption(kind, h);
    if (!h.supplier.isEmpty())
        doc.parameterLines << QStringLiteral("Поставщик: ") + h.supplier;

    Table t;
    if (requisition) {
        t.columns = {Col(5, Align::Center), Col(30), Col(12, Align::Center), Col(12, Align::Center),
                     Col(10, Align::Right), Col(12, Align::Right)};
        AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Наименование"), QStringLiteral("Затребовано"),
                        QStringLiteral("Отпущено"), QStringLiteral("Цена, р."), QStringLiteral("Сумма, р.")});
    } else {
        t.columns = {Col(5, Align::Center), Col(40), Col(14, Align::Center)};
        AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Наименование"), QStringLiteral("Количество")});
    }
    t.identifyBy({0, 1});
    double total = 0;
    int number = 0;
    for (const Line &l : h.lines) {
        if (requisition) {
            // Issued only once the document is executed (approved for an order).
            const double issued = h.executed ? l.quantity : 0;
            // An unexecuted document issues 0, so its sums are 0, the issued and sum cells are
            // blank and the total stays 0.
            const double sum = round2(issued * l.cost);
            t.addRow({RowNumber(++number, Align::Center), Cell(l.name), NumberCell(l.quantity),
                      h.executed ? NumberCell(issued) : Cell(), MoneyCell(l.cost),
                      h.executed ? MoneyCell(sum) : Cell()});
            total += sum;
        } else {
            t.addRow({RowNumber(++number, Align::Center), Cell(l.name), NumberCell(l.quantity)});
        }
    }
    if (t.body.isEmpty())
        return doc;
    // The total row and the amount in words appear only for an executed requisition.
    if (requisition && h.executed) {
        t.addRow({totalLabel(QStringLiteral("Итого:"), 5), Cell(), Cell(), Cell(), Cell(), MoneyCell(total)},
                 RowKind::Total);
    }
    doc.tables << t;
    if (requisition) {
        if (h.executed)
            doc.notes << QStringLiteral("Сумма прописью: ") + MoneyInWords(total);
        // A requisition gets its four signature lines whether or not it is executed.
        doc.signatureLines << SignatureLine(QStringLiteral("Затребовал")) << SignatureLine(QStringLiteral("Разрешил"), directorName())
                           << SignatureLine(QStringLiteral("Отпустил")) << SignatureLine(QStringLiteral("Получил"));
    } else {
        doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
    }
    return doc;
}

} // namespace reports
