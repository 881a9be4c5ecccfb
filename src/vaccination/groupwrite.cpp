// "OK" of the group entry: the checks, one journal row for every chosen
// child (all of them or none), the values handed back to the list window,
// and its stored period widened to the fact date.
#include "vaccination/frmpriv.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "vaccination/twipsplace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace vaccination {

using namespace core;

namespace {

// Shows the text as a warning and moves focus to the control that failed, when one is given. It
// returns false so that a check can end with `return refuse(...)`.
bool refuse(const QString &text, QWidget *focus = nullptr)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
    if (focus)
        focus->setFocus();
    return false;
}

// Reports a database failure as one warning that gives the error number and description. Ok_Click
// uses it when the child source fails to open, and writeRows uses it after a rollback.
void saveFailed(const jet::Error &e)
{
    ui::messageBox(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в журнале. "
                                  "Ошибка: ")
                       + QString::number(e.number) + QLatin1Char(' ') + e.description,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

// The failure being written, as the database reported it.
struct WriteFailure {
    // The helpers below throw this. writeRows catches it, so any refusal, however deep in a loop,
    // reaches the single rollback.
    jet::Error error;
};

// Picks the most specific error it can find: first the recordset's own, then the database's, then
// a generic one. The failure message then has a number and text even when neither object recorded
// an error.
jet::Error errorOf(const jet::Recordset *rs)
{
    // A null recordset means the open itself failed, so it has no error of its own and the
    // database is asked next.
    jet::Error e = rs ? rs->lastError() : jet::Error{};
    if (!e.isError() && Db)
        e = Db->lastError();
    if (!e.isError())
        e = {jet::ErrGeneric, QStringLiteral("Не удалось записать строку журнала.")};
    return e;
}

// Sets one field of the row being written; a refusal ends the writing.
void put(jet::Recordset &rs, const QString &field, const jet::Value &value)
{
    if (!rs.setField(field, value))
        throw WriteFailure{errorOf(&rs)};
}

// Like put and store, this turns a false return into a WriteFailure. The loops in writeRows can
// then be written as straight sequences of steps.
void addRow(jet::Recordset &rs)
{
    if (!rs.addNew())
        throw WriteFailure{errorOf(&rs)};
}

void store(jet::Recordset &rs)
{
    if (!rs.update())
        throw WriteFailure{errorOf(&rs)};
}

std::unique_ptr<jet::Recordset> openDynaset(const QString &sql)
{
    // A dynaset is opened so that rows can be added and edited. A null or unopened result throws
    // with whatever error the database holds.
    auto rs = Db->openRecordset(sql, jet::RecordsetType::Dynaset);
    if (!rs || !rs->isOpen())
        throw WriteFailure{errorOf(rs.get())};
    return rs;
}

jet::Value dose(const QString &text)
{
    // An empty or unparsable dose becomes a Null value rather than zero.
    const std::optional<double> n = ui::parseNumber(text);
    return n ? jet::Value(*n) : jet::Value();
}

} // namespace

// Runs the checks in order and stops at the first one that fails. Fill mode needs an already built
// child list, and the age and group options each need a choice in their combo. After that, every
// required field of the layout is checked.
bool frmPriv::checkInput()
{
    if (fillMode() && Спр->rowCount() == 0)
        return refuse(QStringLiteral("Нет детей, которые удовлетворяют параметрам выполнения плана (факта). Сначала "
                                     "создайте список."));
    if (Option2->isChecked() && Cm2[0]->currentIndex() < 0)
        return refuse(QStringLiteral("Пожалуйста, выберите возраст!"), Cm2[0]);
    if (Option3->isChecked() && Cm2[1]->currentIndex() < 0)
        return refuse(QStringLiteral("Пожалуйста, выберите группу!"), Cm2[1]);
    for (int i = 0; i < int(Layout.size()); ++i) {
        // The index i ties each layout entry to its control (InputControlByType) and to its value
        // (textAt).
        const GroupEntryField &f = Layout[std::size_t(i)];
        if (!f.required)
            continue;
        const QString quoted = QLatin1Char('"') + f.caption + QLatin1Char('"');
        QWidget *control = InputControlByType(i);
        const QString text = textAt(i).trimmed();
        if (f.controlType == 0 && text.isEmpty())
            return refuse(QStringLiteral("Необходимо обязательно заполнить поле ") + quoted + QLatin1Char('.'), control);
        // A type 1 field is refused when it has no text and also when no row of its list is
        // chosen.
        if (f.controlType == 1 && (text.isEmpty() || !listChosenAt(i)))
            return refuse(QStringLiteral("Необходимо обязательно выбрать строку в списке ") + quoted + QLatin1Char('.'),
                          control);
        // Fields of any other control type are not checked for a value.
        if (f.controlType != 0 && f.controlType != 1)
            continue;
        bool bad = false;
        if (f.inputClass == 2) {
            // The "0" prefix turns a blank value into "0", which is refused. For example, "5"
            // becomes "05", which reads as 5 and passes.
            const std::optional<double> n = ui::parseNumber(QStringLiteral("0") + text);
            bad = !n || *n == 0;
        } else if (f.inputClass == 1) {
            bad = !ui::parseNumber(text).has_value();
        }
        if (bad)
            return refuse(QStringLiteral("Значение \"") + text + QStringLiteral("\" поля ") + quoted
                              + QStringLiteral(" некорректно. Измените введенное значение."),
                          control);
    }
    return true;
}

// Builds the child selection for the checked option. It selects all children with status 0, or
// those whose birth date falls in the age range counted back from today, or those of one group. It
// returns an empty string when no option is checked, and Ok_Click reports that case.
QString frmPriv::planMakingQuery()
{
    if (Option1->isChecked())
        return QStringLiteral("select idch from child where status = 0");
    if (Option2->isChecked()) {
        const auto [lower, upper] = AgeBounds(ui::today(), Cm2[0]->itemKey(Cm2[0]->currentIndex()));
        // The lower bound is exclusive and the upper bound inclusive. Dates are written as Jet #
        // literals in MM/dd/yyyy form, so 5 March 2020 becomes #03/05/2020#.
        return QStringLiteral("select idch from child where status = 0 and date_ofbirth>#") + jetDate(lower)
               + QStringLiteral("# and date_ofbirth<=#") + jetDate(upper) + QStringLiteral("# ;");
    }
    if (Option3->isChecked())
        return QStringLiteral("select idch from child where status = 0 and idg = ")
               + QString::number(Cm2[1]->itemKey(Cm2[1]->currentIndex())) + QLatin1Char(';');
    return {};
}

void frmPriv::Ok_Click()
{
    // Typed dates are committed first, so the checks and the writes see the values shown in the
    // pickers.
    if (!ui::commitTypedDates(DTP1) || !checkInput())
        return;
    QString source = QStringLiteral("select * from fakt;");
    // Fill mode writes for the children already listed in fakt. Otherwise the children come from
    // planMakingQuery.
    if (!fillMode()) {
        source = planMakingQuery();
        if (source.isEmpty()) {
            refuse(QStringLiteral("Необходимо выбрать параметр выборки детей!"));
            return;
        }
        // An empty IDCH from the lookup means no child matches, so the command stops before
        // anything is opened or written.
        if (LookupValue(source, QStringLiteral("IDCH")).toString().isEmpty()) {
            refuse(QStringLiteral("Нет детей, удовлятворяющих заданным условиям!"));
            return;
        }
    }
    if (!Db)
        return;
    // The children are read through a snapshot. It is closed on every path once it has been
    // opened.
    auto children = Db->openRecordset(source, jet::RecordsetType::Snapshot);
    if (!children || !children->isOpen()) {
        saveFailed(errorOf(children.get()));
        CloseRecordset(children);
        return;
    }
    // The outputs start invalid, so a kind that writes nothing leaves AsOfDate and ResultDate
    // unchanged. planned starts true, so only the plan-execution branch can bring up the notice
    // below.
    QDate asOf;
    QDate result;
    bool planned = true;
    const bool written = writeRows(*children, &asOf, &result, &planned);
    CloseRecordset(children);
    if (!written)
        return;
    if (asOf.isValid())
        AsOfDate = asOf;
    if (result.isValid())
        ResultDate = result;
    // This notice comes after the commit. The rows that were written are kept and the dialog still
    // closes.
    if (!planned)
        ui::messageBox(QStringLiteral("Не найдено запланированных прививок для выполнения!"), ui::Buttons::Ok,
                       ui::Icon::Information);
    // handOver runs before accept, so the list window can read the values once the dialog ends.
    handOver();
    accept();
}

// Writes one row per child in one transaction. False when the database
// refused a row: nothing is kept and the message has been shown.
bool frmPriv::writeRows(jet::Recordset &children, QDate *asOf, QDate *result, bool *planned)
{
    // Each lambda looks an input up by its caption at the moment of use, so the index always
    // follows the current layout.
    const auto date = [this](const char16_t *caption) { return dateAt(InputIndexByCaption(QString::fromUtf16(caption))); };
    const auto key = [this](const char16_t *caption) { return listKey(InputIndexByCaption(QString::fromUtf16(caption))); };
    const auto text = [this](const char16_t *caption) { return textAt(InputIndexByCaption(QString::fromUtf16(caption))); };
    // One transaction covers every row of every kind. The first refusal throws to the catch below,
    // which rolls back, so no child keeps a partial write.
    if (!Db->beginTrans()) {
        saveFailed(errorOf(nullptr));
        return false;
    }
    try {
        // Planning adds one j_priviv row per child. Each row gets the vaccination key from the
        // first input, done 0 and isplan -1. The result date is the plan date plus seven days.
        if (kind == KindVaccinationJournal && !PlanExecuteMode) {
            auto rs = openDynaset(QStringLiteral("Select * from j_priviv"));
            const QDate plan = date(u"Дата плана");
            for (; !children.eof(); children.moveNext()) {
                addRow(*rs);
                put(*rs, QStringLiteral("idch"), children.field(QStringLiteral("idch")));
                put(*rs, QStringLiteral("idpr"), jet::Value(int(listKey(0))));
                put(*rs, QStringLiteral("jpdate1"), jet::Value(plan));
                put(*rs, QStringLiteral("done"), jet::Value(0));
                put(*rs, QStringLiteral("isplan"), jet::Value(-1));
                store(*rs);
            }
            *asOf = plan;
            *result = plan.addDays(7);
        } else if (kind == KindVaccinationJournal) {
            const int planIndex = InputIndexByCaption(QStringLiteral("Дата плана"));
            // The plan date is read from the typed text. Only rows for this child and vaccination,
            // with done = 0 and exactly this plan date, are completed.
            const QDate plan = ui::parseDate(textAt(planIndex));
            const QString v = QString::number(listKey(0));
            // VestSkl in INF decides the batch: either a store key (id_storage) or a typed series
            // and a chosen maker.
            const bool store_ = LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("VestSkl")).toBool();
            const int makerIndex = InputIndexByCaption(QStringLiteral("Завод-изготовитель"));
            int completed = 0;
            for (; !children.eof(); children.moveNext()) {
                const QString child = QString::number(children.field(QStringLiteral("idch")).toInt());
                const QString openRows = QStringLiteral("Select * from j_priviv where idch =") + child
                                         + QStringLiteral(" and idpr = ") + v + QStringLiteral(" and done = 0 and jpdate1=#")
                                         + jetDate(plan) + QLatin1Char('#');
                auto rows = openDynaset(openRows);
                // When the child has no open row, a plan row is inserted first. The query is then
                // reopened, so the loop below completes that row in the same transaction.
                if (rows->eof()) {
                    // A child added by hand gets its plan row first.
                    auto plans = openDynaset(QStringLiteral("Select * from j_priviv ;"));
                    addRow(*plans);
                    put(*plans, QStringLiteral("idch"), jet::Value(child.toInt()));
                    put(*plans, QStringLiteral("idpr"), jet::Value(v.toInt()));
                    put(*plans, QStringLiteral("jpdate1"), jet::Value(plan));
                    put(*plans, QStringLiteral("done"), jet::Value(0));
                    put(*plans, QStringLiteral("isplan"), jet::Value(-1));
                    store(*plans);
                    rows = openDynaset(openRows);
                }
                for (; !rows->eof(); rows->moveNext()) {
                    // Each matching row is reopened on its own by idjpr so it can be edited. A
                    // missing row or a refused edit aborts the whole write.
                    auto row = openDynaset(QStringLiteral("Select * from j_priviv where idjpr =%1 ;")
                                               .arg(rows->field(QStringLiteral("idjpr")).toInt()));
                    if (row->eof() || !row->edit())
                        throw WriteFailure{errorOf(row.get())};
                    put(*row, QStringLiteral("jpdate2"), jet::Value(date(u"Дата факта")));
                    put(*row, QStringLiteral("done"), jet::Value(1));
                    put(*row, QStringLiteral("idm"), jet::Value(int(key(u"Вакцина"))));
                    put(*row, QStringLiteral("p_doza"), dose(text(u"Доза")));
                    const int revaccination = InputIndexByCaption(QStringLiteral("Ревакцинация"));
                    // The flag is 1 only when the layout has a "Ревакцинация" checkbox and it is
                    // ticked; otherwise it is 0.
                    put(*row, QStringLiteral("vac"),
                        jet::Value(revaccination >= 0 && Ch1[std::size_t(revaccination)]
                                               && Ch1[std::size_t(revaccination)]->isChecked()
                                           ? 1
                                           : 0));
                    if (store_) {
                        put(*row, QStringLiteral("id_storage"), jet::Value(int(key(u"Серия"))));
                    } else {
                        if (!text(u"Серия").trimmed().isEmpty())
                            put(*row, QStringLiteral("p_seria"), jet::Value(text(u"Серия").trimmed()));
                        if (listChosenAt(makerIndex))
                            put(*row, QStringLiteral("p_id_zavod"), jet::Value(int(listKey(makerIndex))));
                    }
                    store(*row);
                    // The first completed row sets both outputs to the plan date. completed counts
                    // every row made done, and planned reports whether there was any.
                    if (++completed == 1) {
                        *asOf = plan;
                        *result = plan;
                    }
                }
            }
            *planned = completed > 0;
        } else if (kind == KindReactionJournal) {
            // Reaction rows get a control date three days after the fact date.
            auto rs = openDynaset(QStringLiteral("Select * from j_priviv_reaction"));
            const QDate fact = date(u"Дата факта");
            const int batch = InputIndexByCaption(QStringLiteral("Серия"));
            const int maker = InputIndexByCaption(QStringLiteral("Завод-изготовитель"));
            for (; !children.eof(); children.moveNext()) {
                addRow(*rs);
                put(*rs, QStringLiteral("idch"), children.field(QStringLiteral("idch")));
                put(*rs, QStringLiteral("idpr"), jet::Value(int(key(u"Реакция"))));
                put(*rs, QStringLiteral("date_pri"), jet::Value(fact));
                put(*rs, QStringLiteral("kontrol"), jet::Value(fact.addDays(3)));
                put(*rs, QStringLiteral("doza"), dose(text(u"Доза")));
                put(*rs, QStringLiteral("idm"), jet::Value(int(key(u"Вакцина"))));
                // When the "Серия" input has a combo, its chosen key goes to id_storage.
                if (batch >= 0 && Cm1[std::size_t(batch)]) {
                    put(*rs, QStringLiteral("id_storage"), jet::Value(int(listKey(batch))));
                } else {
                    // Without a store the series and the manufacturer typed are kept too.
                    if (!textAt(batch).trimmed().isEmpty())
                        put(*rs, QStringLiteral("pr_seria"), jet::Value(textAt(batch).trimmed()));
                    if (listChosenAt(maker))
                        put(*rs, QStringLiteral("pr_id_zavod"), jet::Value(int(listKey(maker))));
                }
                store(*rs);
            }
            *asOf = fact;
            *result = fact;
        } else if (kind == KindOralSanitationJournal) {
            // Inputs are taken by position here: the date at 0, the list key at 1 for idm, and the
            // text at 2 for the dose. The result date is a week after the day.
            auto rs = openDynaset(QStringLiteral("Select * from j_san"));
            const QDate day = dateAt(0);
            for (; !children.eof(); children.moveNext()) {
                addRow(*rs);
                put(*rs, QStringLiteral("idch"), children.field(QStringLiteral("idch")));
                put(*rs, QStringLiteral("jdate"), jet::Value(day));
                put(*rs, QStringLiteral("doza"), dose(textAt(2)));
                put(*rs, QStringLiteral("idm"), jet::Value(int(listKey(1))));
                store(*rs);
            }
            *asOf = day;
            *result = day.addDays(7);
        } else if (kind == KindParasiteTestJournal) {
            auto rs = openDynaset(QStringLiteral("Select * from j_reg_par"));
            const QDate day = dateAt(1);
            // A blank test result is stored as a single space instead.
            const QString outcome = textAt(2).isEmpty() ? QStringLiteral(" ") : textAt(2);
            for (; !children.eof(); children.moveNext()) {
                addRow(*rs);
                put(*rs, QStringLiteral("idch"), children.field(QStringLiteral("idch")));
                put(*rs, QStringLiteral("jdate1"), jet::Value(day));
                put(*rs, QStringLiteral("idiag"), jet::Value(int(listKey(0))));
                put(*rs, QStringLiteral("result1"), jet::Value(outcome));
                store(*rs);
            }
            *asOf = day;
            *result = day.addDays(7);
        } else if (kind == KindDewormingJournal) {
            auto rs = openDynaset(QStringLiteral("Select * from j_deg"));
            const QDate day = dateAt(0);
            for (; !children.eof(); children.moveNext()) {
                addRow(*rs);
                put(*rs, QStringLiteral("idch"), children.field(QStringLiteral("idch")));
                put(*rs, QStringLiteral("jdate"), jet::Value(day));
                // The result is written only when one was typed. Otherwise res keeps the field's
                // default.
                if (!textAt(1).isEmpty())
                    put(*rs, QStringLiteral("res"), jet::Value(textAt(1)));
                store(*rs);
            }
            *asOf = day;
            *result = day.addDays(7);
        }
        // A failed commit goes the same way as a refused row: it is rolled back and reported.
        if (!Db->commitTrans())
            throw WriteFailure{errorOf(nullptr)};
    } catch (const WriteFailure &failure) {
        Db->rollback();
        saveFailed(failure.error);
        return false;
    }
    return true;
}

// Hands values to the list window. The age option looks up the idg of the group whose type has yj
// equal to the chosen age key, and keeps it only when non-empty. The group option takes the combo
// key directly. FilterId2 gets the first input's key when that input is a list.
void frmPriv::handOver()
{
    if (Option2->isChecked()) {
        const jet::Value group = LookupValue(
            QStringLiteral("select * from type_group left join groupp on type_group.idtg = groupp.idtg  where yj = ")
                + QString::number(Cm2[0]->itemKey(Cm2[0]->currentIndex())),
            QStringLiteral("idg"));
        if (!group.isNull() && !group.toString().isEmpty())
            GroupId = qint32(group.toInt());
    } else if (Option3->isChecked()) {
        GroupId = Cm2[1]->itemKey(Cm2[1]->currentIndex());
    }
    if (!Layout.empty() && Layout[0].controlType == 1)
        FilterId2 = listKey(0);
    const int factIndex = InputIndexByCaption(QStringLiteral("Дата факта"));
    // Without a "Дата факта" input the stored period is left as it is.
    if (factIndex < 0)
        return;
    const QDate fact = dateAt(factIndex);
    const QString user = QStringLiteral("User");
    // Reads DTP<kind>_1 or DTP<kind>_2 from the User settings. A missing or unparsable value falls
    // back to the fixed early date, so a missing start never moves and a missing end takes the
    // fact date.
    const auto stored = [&user, this](const char *suffix) {
        const QDate d = ui::parseDate(ui::getSetting(user, QStringLiteral("DTP%1%2").arg(kind).arg(QLatin1String(suffix))));
        return d.isValid() ? d : QDate(1899, 12, 30);
    };
    // At most one bound moves. For a stored period from the 1st to the 10th, a fact on the 15th
    // moves the end to the 15th. A fact on the 5th changes nothing.
    if (stored("_1") > fact)
        ui::saveSetting(user, QStringLiteral("DTP%1_1").arg(kind), ui::formatDate(fact));
    else if (stored("_2") < fact)
        ui::saveSetting(user, QStringLiteral("DTP%1_2").arg(kind), ui::formatDate(fact));
}

} // namespace vaccination
