#include "listwindow/printcommands.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "listwindow/frmsprav.h"
#include "listwindow/rowcommands.h"
#include "listwindow/formprints.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "reports/engine/output.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QRadioButton>
#include <memory>
#include "platform/ui/listview.h"

namespace listwindow {

namespace {

const QString kUser = QStringLiteral("User");

reports::Align alignOf(int code)
{
    switch (code) {
    case AlignRight:
        return reports::Align::Right;
    case AlignCentre:
        return reports::Align::Center;
    default:
        return reports::Align::Left;
    }
}

// What the list's columns store, read from the list's source: a column's
// first value that is not Null tells, whatever the list sorts it as (an
// account number sorts as a number and is a text). A column the source does
// not give, or that holds nothing, prints its texts as they stand.
QVector<reports::ListValue> storedTypes(const QString &source, const QStringList &fields, const QVector<int> &columns)
{
    QVector<reports::ListValue> types(columns.size(), reports::ListValue::Text);
    if (source.trimmed().isEmpty() || !core::Db || !core::Db->isOpen())
        return types;
    const std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(source, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen())
        return types;
    QVector<int> field(columns.size(), -1);
    int unknown = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = fields.value(columns[i]);
        field[i] = name.isEmpty() ? -1 : rs->fieldIndex(name);
        unknown += field[i] >= 0 ? 1 : 0;
    }
    for (; unknown > 0 && !rs->eof(); rs->moveNext()) {
        for (int i = 0; i < columns.size(); ++i) {
            if (field[i] < 0)
                continue;
            const jet::Value v = rs->field(field[i]);
            if (v.isNull())
                continue;
            if (v.isDate())
                types[i] = reports::ListValue::Date;
            else if (v.kind() == jet::Value::Kind::Int || v.kind() == jet::Value::Kind::Double)
                types[i] = reports::ListValue::Number;
            field[i] = -1;
            --unknown;
        }
    }
    rs->close();
    return types;
}

// The dispensary journal's prints (kind 61). The window's group and year
// are handed over first; a chosen group or year is kept when its filter has
// no entry chosen.
void handDispensaryFilters(const frmSprav &w, bool yearAsKey)
{
    core::CurrentKind = core::KindDispensaryJournal;
    if (FilterChosen(w, 1))
        core::DispPrintYear = yearAsKey ? QString::number(FilterKey(w, 1)) : w.Cm1[1]->currentText();
    core::DispPrintGroupId = FilterKey(w, 0, core::DispPrintGroupId);
}

// Runs the print with its parameter dialog (layout by DispPrintOneYear).
void dispensaryPrintAsked(const QString &caption)
{
    if (!frame::RunService(frame::Service::DispensaryPrint)) {
        ShowNotOpened(caption);
        return;
    }
    if (core::DispPrintOk)
        PrintDispensaryChosen();
}

void dispensaryPrintCommand(const frmSprav &w)
{
    handDispensaryFilters(w, false);
    const ui::Button answer = ui::messageBox(
        QStringLiteral("Выполнить печать за год с текущими параметрами или выбрать другие параметры и выполнить печать "
                       "за 4 года? \"Да\" - печать текущих параметров, \"Нет\" - выбрать другие параметры, "
                       "\"Отмена\" - отменить печать."),
        ui::Buttons::YesNoCancel, ui::Icon::Question);
    if (answer == ui::Button::Yes) {
        // One year with the window's own values: no dialog.
        core::DispPrintOneYear = true;
        PrintDispensaryYear();
    } else if (answer == ui::Button::No) {
        core::DispPrintOneYear = false;
        dispensaryPrintAsked(QStringLiteral("Печать"));
    }
}

void dispensaryMenuCommand(const frmSprav &w, const QString &key, const QString &caption)
{
    handDispensaryFilters(w, true);
    if (key == QLatin1String("PrintVJD")) {
        // The journal for four years, printed as it stands.
        core::DispPrintOneYear = true;
        PrintDispensaryFourYears();
    } else if (key == QLatin1String("PrintVJDDR")) {
        // With the control visits: the four-year parameters are asked.
        core::DispPrintOneYear = false;
        dispensaryPrintAsked(caption);
    } else {
        // The children with tuberculosis: the one-year parameters are asked.
        core::DispPrintOneYear = true;
        dispensaryPrintAsked(caption);
    }
}

} // namespace

reports::ListContent ListPrintContent(const frmSprav &w, const ui::ListView *list)
{
    reports::ListContent content;
    content.title = w.windowTitle();
    content.printedOn = ui::today();
    content.institution = core::LookupValue(QStringLiteral("select Naim from INF;"), QStringLiteral("Naim")).toString();

    QStringList filters;
    for (const ui::ComboBox *c : w.Cm1)
        if (c && c->isVisibleTo(&w) && c->currentIndex() >= 0 && !c->currentText().trimmed().isEmpty())
            filters << c->currentText().trimmed();
    for (const QRadioButton *b : w.Ob1)
        if (b && b->isVisibleTo(&w) && b->isChecked())
            filters << b->text();
    if (!filters.isEmpty())
        content.parameters << QStringLiteral("Отбор: ") + filters.join(QStringLiteral("; "));
    const QString format = QStringLiteral("dd.MM.yyyy");
    const bool begin = w.DTPicker2 && w.DTPicker2->isVisibleTo(&w) && !w.DTPicker2->isEmpty();
    const bool end = w.DTPicker3 && w.DTPicker3->isVisibleTo(&w) && !w.DTPicker3->isEmpty();
    if (begin && end)
        content.parameters << QStringLiteral("Период: с %1 по %2")
                                  .arg(w.DTPicker2->date().toString(format), w.DTPicker3->date().toString(format));
    else if (begin)
        content.parameters << QStringLiteral("На дату: ") + w.DTPicker2->date().toString(format);

    const KindTable &t = w.kindTable();
    const bool detail = list == w.Спр2 && list != w.Спр;
    const QVector<double> &divisors = detail ? t.DetailColumnWidthDivisors : t.ColumnWidthDivisors;
    const QVector<int> &minimums = detail ? t.DetailColumnMinWidths : t.ColumnMinWidths;
    const QVector<int> &alignments = detail ? t.DetailColumnAlignments : t.ColumnAlignments;
    const double charWidth = std::max(1.0, QFontMetricsF(list->font()).averageCharWidth());
    QVector<int> shown;
    for (int c = 1; c < list->columnCount(); ++c) {
        // The sort and key columns and the columns of no width are not shown.
        if (c == list->keyColumn() || list->isColumnHidden(c) || list->columnWidth(c) <= 0)
            continue;
        if (divisors.value(c) <= 0 && minimums.value(c) <= 0)
            continue;
        reports::ListColumn column;
        column.caption = list->headerText(c);
        column.width = std::max(3.0, list->columnWidth(c) / charWidth);
        column.align = alignOf(alignments.value(c));
        content.columns.append(column);
        shown.append(c);
    }
    const QVector<reports::ListValue> types = storedTypes(detail ? w.detailRecordSource() : t.ListRecordSource,
                                                          detail ? t.DetailColumnFields : t.ColumnFields, shown);
    for (int i = 0; i < shown.size(); ++i)
        content.columns[i].type = IsMoneyColumn(w.kind(), detail, shown[i]) ? reports::ListValue::Money : types[i];
    content.rows.reserve(list->rowCount());
    for (int r = 0; r < list->rowCount(); ++r) {
        const ui::ListRow *item = list->row(r);
        QStringList texts;
        texts.reserve(shown.size());
        for (int c : shown)
            texts << item->text(c);
        content.rows.append(texts);
    }
    return content;
}

QString ListPrintKey(int kind)
{
    return QStringLiteral("OptList%1").arg(kind);
}

bool ChoosePrintColumns(const QString &key, const QStringList &captions, QVector<bool> *chosen)
{
    // Stored under its own key: any mode above 2 but the item chooser's 4.
    core::UrDialMode = 3;
    core::UrDialCaptions = captions;
    core::UrDialKey = key;
    core::UrDialLayout = 0;
    core::DialogResultFlag = false;
    if (!frame::RunService(frame::Service::PrintColumns)) {
        // Without the chooser every column prints.
        chosen->fill(true, captions.size());
        return true;
    }
    if (!core::DialogResultFlag)
        return false;
    QString stored = ui::getSetting(kUser, key);
    if (stored.size() < captions.size())
        stored = QString(captions.size(), QLatin1Char('1'));
    chosen->resize(captions.size());
    for (int i = 0; i < captions.size(); ++i)
        (*chosen)[i] = stored.at(i) == QLatin1Char('1');
    return true;
}

void PrintList(frmSprav &w, ui::ListView *list, int kind)
{
    if (!list)
        return;
    const reports::ListContent content = ListPrintContent(w, list);
    QStringList captions;
    for (const reports::ListColumn &c : content.columns)
        captions << c.caption;
    QVector<bool> chosen;
    if (!ChoosePrintColumns(ListPrintKey(kind), captions, &chosen))
        return;
    reports::Document doc = reports::BuildListDocument(content, chosen);
    // Only a list shown for a period has a period to name when it is empty.
    const auto shown = [&w](const ui::DatePicker *p) { return p && p->isVisibleTo(&w) && !p->isEmpty(); };
    doc.periodic = shown(w.DTPicker2) && shown(w.DTPicker3);
    reports::Present(doc);
}

void PrintCommand(frmSprav &w)
{
    // The kinds whose journals print in a layout of their own come first.
    switch (w.kind()) {
    case core::KindDispensaryJournal:
        dispensaryPrintCommand(w);
        break;
    default:
        if (!SpecialPrint(w, w.kind()))
            PrintList(w, w.Спр, w.kind());
        break;
    }
}

void ToolbarMenuCommand(frmSprav &w, const QString &key)
{
    const QAction *entry = w.toolbarButton(key);
    const QString caption = entry ? entry->text() : key;
    static const QStringList dispensaryPrints = {QStringLiteral("PrintVJD"), QStringLiteral("PrintVJDDR"),
                                                 QStringLiteral("PrintVOtch")};
    if (w.kind() == core::KindDispensaryJournal && dispensaryPrints.contains(key)) {
        dispensaryMenuCommand(w, key, caption);
        return;
    }
    // Every entry prints the selected row's context, as the "PrintV" button does.
    w.SetIds(w.Спр);
    if (SpecialMenuPrint(w, key))
        return;
    // Every other entry prints as the "PrintV" button ("keyJkontrol": the journal itself).
    w.bPrint_Click();
}

void DetailPrintCommand(frmSprav &w)
{
    // The detail list of the staff medical checks is the staff vaccinations' list.
    w.SetIds(w.Спр2);
    PrintList(w, w.Спр2, core::KindStaffVaccinations);
}

} // namespace listwindow
