// The record editor's checks before a record is written: the future-date
// question, required fields and input classes, uniqueness, the per-kind
// rules, duplicate entries, date order and the stock checks. A check that
// fails says so, puts the focus on its field and ends the save with nothing
// written. A check whose query cannot run refuses too: passing it silently
// would store what it exists to prevent.
#include "editor/frmsd1.h"
#include "editor/savehelpers.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "core/routines.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <cmath>

namespace editor {

using namespace core;

namespace {

QString quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// Builds the message that a field's value is already used by another row, with the value and
// caption in quotes.
QString alreadyThere(const QString &value, const QString &caption)
{
    return QStringLiteral("Значение ") + quoted(value) + QStringLiteral(" поля ") + quoted(caption)
           + QStringLiteral(" уже имеется в другой строке справочника. Измените введенное значение.");
}

QString incorrect(const QString &caption)
{
    return QStringLiteral("Значение поля ") + quoted(caption) + QStringLiteral(" некорректно.");
}

} // namespace

// --- Query helpers ------------------------------------------------------------

bool frmSD1::queryFailed(const jet::Error &error)
{
    // Shows the refusal and returns false, so a check can end with return queryFailed(...).
    ui::messageBox(SaveErrorText(error), ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}

// Puts the named column of the first row in value. When no row comes back, value is left as an
// empty text, and callers read that as nothing found. Returns false, after a message, when there
// is no database, the query does not open or the column is missing.
bool frmSD1::lookup(const QString &sql, const QString &field, jet::Value *value)
{
    *value = jet::Value(QString());
    if (!Db)
        return queryFailed({jet::ErrGeneric, QStringLiteral("нет базы данных")});
    auto rs = Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen())
        return queryFailed(rs ? rs->lastError() : Db->lastError());
    if (!rs->eof()) {
        // A missing column is refused instead of treated as no row, so such a query can never pass
        // as finding nothing.
        if (rs->fieldIndex(field) < 0)
            return queryFailed({jet::ErrFieldNotFound, field});
        *value = rs->field(field);
    }
    rs->close();
    return true;
}

// Puts the number of rows the query returns in count, which stays 0 for no rows. It returns false,
// after a message, on the same failures as lookup.
bool frmSD1::countRows(const QString &sql, int *count)
{
    *count = 0;
    if (!Db)
        return queryFailed({jet::ErrGeneric, QStringLiteral("нет базы данных")});
    auto rs = Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen())
        return queryFailed(rs ? rs->lastError() : Db->lastError());
    if (!rs->eof()) {
        // The cursor moves to the last row before counting, so that recordCount covers every row
        // and not only those reached.
        rs->moveLast();
        *count = rs->recordCount();
    }
    rs->close();
    return true;
}

// On a failed query, exists is false. Callers must test the return value, not exists.
bool frmSD1::rowExists(const QString &sql, bool *exists)
{
    int n = 0;
    const bool ok = countRows(sql, &n);
    *exists = n > 0;
    return ok;
}

bool frmSD1::refuseOnWidget(const QString &text, QWidget *focus)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
    // Focus goes only to an enabled widget. A null widget only shows the message.
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmSD1::refuse(const QString &text, int field)
{
    // Refuses with the message and focuses the control of field index field. It always returns
    // false.
    return refuseOnWidget(text, controlAt(field));
}

// --- Typed dates, future dates and the field loop ------------------------------------

// A save run by a key while a date is being typed takes the typed text
// first; a text that is no date (the field says why) ends the save.
bool frmSD1::typedDatesTaken()
{
    return ui::commitTypedDates(DT1);
}

// Asks once per field with the InNoFutureDate input class whose date is after today. An empty
// date, or today itself, passes. Yes moves on, so several future dates give several questions. Any
// other answer focuses that field and ends the save.
bool frmSD1::futureDateQuestions()
{
    const QDate today = ui::today();
    for (int i = 0; i < Layout.FieldInputClasses.size(); ++i) {
        if (Layout.FieldInputClasses.at(i) != InNoFutureDate)
            continue;
        const QDate d = dateValue(i);
        if (!d.isValid() || d <= today)
            continue;
        const QString text = QStringLiteral("Значение поля ") + quoted(Layout.FieldCaptions.at(i))
                             + QStringLiteral(" больше текущей даты. Все равно сохранить? \"Да\" - сохранить, \"Нет\" - изменить значение.");
        if (ui::messageBox(text, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) != ui::Button::Yes) {
            if (QWidget *c = controlAt(i))
                c->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// Checks each field in layout order by its requirement and control type, then runs the kind's hook
// for it. The first refusal stops the loop, so focus lands on the earliest bad field. Optional
// fields skip the checks but still reach the hook.
bool frmSD1::fieldLoop()
{
    for (int i = 0; i < Layout.FieldRequirements.size(); ++i) {
        const int requirement = Layout.FieldRequirements.at(i);
        // value() rather than at(): the type and caption lists may be shorter than the requirement
        // list, and a missing entry reads as a default value instead of failing.
        const int type = Layout.FieldControlTypes.value(i);
        const QString caption = Layout.FieldCaptions.value(i);
        if (requirement != ReqOptional) {
            if (type == CtList) {
                // A list needs both a selected row and some non-blank text.
                if (listIndex(i) < 0 || fieldText(i).trimmed().isEmpty())
                    return refuse(QStringLiteral("Необходимо обязательно выбрать строку в списке ") + quoted(caption)
                                      + QStringLiteral("."),
                                  i);
            } else if (type == CtDate) {
                // Our date fields can be empty, which a required date may not be.
                if ((requirement == ReqRequired || requirement == ReqRequiredUnique) && isFieldEnabled(i)
                    && !dateValue(i).isValid())
                    return refuse(QStringLiteral("Необходимо обязательно заполнить поле ") + quoted(caption)
                                      + QStringLiteral("."),
                                  i);
                // Uniqueness of a date runs even when the date is empty; checkUnique lets an empty
                // date through.
                if (requirement == ReqRequiredUnique && !checkUnique(i))
                    return false;
            } else if (type == CtText || type == CtMemo) {
                const QString value = fieldText(i).trimmed();
                // Only ReqUniqueWhenFilled lets an empty text through. Every other non-optional
                // requirement makes the text required.
                if (!(requirement == ReqUniqueWhenFilled && value.isEmpty())) {
                    if (value.isEmpty())
                        return refuse(QStringLiteral("Необходимо обязательно заполнить поле ") + quoted(caption)
                                          + QStringLiteral("."),
                                      i);
                    const int input = Layout.FieldInputClasses.value(i);
                    bool good = true;
                    if (input == InInteger) {
                        // An InInteger field passes when the locale parser reads the text as a
                        // number.
                        good = ui::parseNumber(value).has_value();
                    } else if (input == InDecimal) {
                        // A 0 is prepended before parsing, and zero itself is refused. So "0"
                        // becomes "00", reads as 0 and fails, while ",5" becomes "0,5" and can
                        // pass.
                        const auto n = ui::parseNumber(QStringLiteral("0") + value);
                        good = n.has_value() && *n != 0.0;
                    }
                    if (!good)
                        return refuse(QStringLiteral("Значение ") + quoted(value) + QStringLiteral(" поля ") + quoted(caption)
                                          + QStringLiteral(" некорректно. Измените введенное значение."),
                                      i);
                    // Uniqueness is looked up only after the text has passed its format check.
                    if ((requirement == ReqRequiredUnique || requirement == ReqUniqueWhenFilled) && !checkUnique(i))
                        return false;
                }
            }
        }
        // The hook runs for every field, optional ones included.
        if (!fieldHook(i))
            return false;
    }
    return true;
}

bool frmSD1::fieldHook(int i)
{
    const int kind = EditorKind;
    // For children the rule runs at every field index, not just at one field.
    if (kind == KindChildren)
        return childRules(true);
    if (kind == KindVaccinations && i == 0)
        return vaccineRowRule();
    // Periods are checked only for a new or copied record, at field 1.
    if (kind == KindAssessmentPeriods && i == 1 && (RecordId == 0 || CopyMode))
        return assessmentPeriodRule();
    return true;
}

// --- Uniqueness -------------------------------------------------------------------

bool frmSD1::checkUnique(int i)
{
    // Refuses when another row of the kind's table holds the same value in field i's column. It
    // passes when the kind has no table, the field has no column, the value is free, or (for a
    // date) the date is empty. It returns false on a failed query.
    const int kind = EditorKind;
    const QString table = KindTables(kind);
    const QString key = KindKeyFields(kind);
    const QString field = Layout.FieldDbNames.at(i);
    const QString caption = Layout.FieldCaptions.at(i);
    if (table.isEmpty() || field.isEmpty())
        return true;
    // When editing, the record's own row is left out by its key; a copy is a new row, so nothing
    // is left out. With table T, key id and RecordId 7 this gives " AND ((T.id)<>7)".
    const QString exclusion =
        CopyMode ? QString() : QStringLiteral(" AND ((%1.%2)<>%3)").arg(table, key).arg(RecordId);

    if (Layout.FieldControlTypes.at(i) == CtDate) {
        const QDate date = dateValue(i);
        if (!date.isValid())
            return true;
        QString tail = QStringLiteral(";");
        // For these two journals a date is unique only together with the key chosen in list 0, and
        // also list 1 for the fridge journal.
        if (kind == KindWarehouseClimateJournal)
            tail = QStringLiteral("and idr=%1;").arg(listKey(0));
        else if (kind == KindFridgeTemperatureJournal)
            tail = QStringLiteral("and J_TEMP_REJ.IDFRG=%1 and J_TEMP_REJ.idr=%2;").arg(listKey(1)).arg(listKey(0));
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=%3) %4) ").arg(table, field, SqlDate(date), exclusion)
                            + tail;
        bool taken = false;
        if (!rowExists(sql, &taken))
            return false;
        // The message shows the date in the user's format, not the SQL form.
        return taken ? refuse(alreadyThere(ui::formatDate(date), caption), i) : true;
    }

    const QString value = fieldText(i).trimmed();
    if (Layout.FieldInputClasses.at(i) == InInteger) {
        // The number goes into the query as a number, never as the typed text.
        const auto number = ui::parseNumber(value);
        if (!number)
            return refuse(QStringLiteral("Значение ") + quoted(value) + QStringLiteral(" поля ") + quoted(caption)
                              + QStringLiteral(" некорректно. Измените введенное значение."),
                          i);
        const QString sql =
            QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=%3) %4);").arg(table, field, SqlNumber(*number), exclusion);
        jet::Value found;
        // For age groups, or any kind at field 2, the key column is read, and any row found counts
        // as taken.
        if (kind == KindAgeGroups || i == 2) {
            if (!lookup(sql, key, &found))
                return false;
            // lookup leaves an empty text only when no row came back.
            const bool taken = !(found.isText() && found.toString().isEmpty());
            return taken ? refuse(alreadyThere(value, caption), i) : true;
        }
        if (!lookup(sql, field, &found))
            return false;
        // The stored and typed values are compared as leading numbers, each with a 0 prepended, so
        // an empty stored value reads as 0. A field whose raw text is exactly "0" never counts as
        // taken.
        const double stored = LeadingNumber(QStringLiteral("0") + found.toString());
        const bool taken = !(found.isText() && found.toString().isEmpty()) && stored == LeadingNumber(QStringLiteral("0") + value)
                           && fieldText(i) != QLatin1String("0");
        return taken ? refuse(alreadyThere(value, caption), i) : true;
    }

    // The text is escaped by SqlQuote and then wrapped in double quotes.
    const QString text = quoted(SqlQuote(value));
    QString sql;
    bool byCount = false;
    if (kind == KindIndicatorGroups && (i == 1 || i == 2)) {
        // Unique within the direction and the age group; without an age group
        // the field loop refuses at that list.
        if (listIndex(3) < 0)
            return true;
        // The value must be unique only together with the key of list 0 in field 0's column and
        // the key of list 3 in idtg.
        sql = QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=%3) %4) and %1.%5=%6 and idtg=%7;")
                  .arg(table, field, text, exclusion, Layout.FieldDbNames.at(0))
                  .arg(listKey(0))
                  .arg(listKey(3));
    } else if (kind == KindDevelopmentAreas && i == 1) {
        // Unique only together with the key of list 0 in field 0's column.
        sql = QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=%3) %4) and %1.%5=%6;")
                  .arg(table, field, text, exclusion, Layout.FieldDbNames.at(0))
                  .arg(listKey(0));
    } else if (kind == KindTargetGuidelines) {
        // This kind queries REZ_OSV by row count, and it writes its own exclusion on IDREZ instead
        // of the kind's key field.
        sql = QStringLiteral("Select * From REZ_OSV WHERE  IDO = %1").arg(listKey(2))
              + (CopyMode ? QString() : QStringLiteral(" AND REZ_OSV.IDREZ <> %1").arg(RecordId))
              + QStringLiteral(" and idtg =%1 AND NAIM=%2 ;").arg(listKey(0)).arg(text);
        byCount = true;
    } else {
        sql = QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=%3) %4);").arg(table, field, text, exclusion);
    }
    bool taken = false;
    if (byCount) {
        if (!rowExists(sql, &taken))
            return false;
    } else {
        jet::Value found;
        if (!lookup(sql, field, &found))
            return false;
        // The found text is compared with the typed one ignoring case. An empty stored value never
        // counts as taken.
        taken = !found.toString().isEmpty() && found.toString().toUpper() == value.toUpper();
    }
    return taken ? refuse(alreadyThere(value, caption), i) : true;
}

// --- Children, vaccine rows, assessment periods, day cost ------------------------------

bool frmSD1::childRules(bool hook)
{
    // With hook true, this is the account-number check run from fieldHook for every field. With
    // false, it is the date check run after the field loop.
    if (hook) {
        // The personal account number belongs to one child.
        const int f = FieldIndexByCaption(QStringLiteral("Номер л/с"));
        const QString number = fieldText(f).trimmed();
        if (number.isEmpty())
            return true;
        // Only an existing record (RecordId above 0) that is not a copy leaves its own row out.
        const QString exclusion = RecordId > 0 && !CopyMode ? QStringLiteral("and idch<>%1").arg(RecordId) : QString();
        jet::Value count;
        if (!lookup(QStringLiteral("select count(idch) as c from child where Number_lc=%1 %2;").arg(quoted(SqlQuote(number)), exclusion),
                    QStringLiteral("c"), &count))
            return false;
        // The count(idch) column, named c, holds the number of other children with that account
        // number.
        return count.toInt() > 0 ? refuse(alreadyThere(number, Layout.FieldCaptions.at(f)), f) : true;
    }
    const int birth = FieldIndexByCaption(QStringLiteral("Дата рождения"));
    const int arrival = FieldIndexByCaption(QStringLiteral("Дата зачисления"));
    // True only when both dates are set and a is after b, so an empty date never refuses.
    auto later = [this](int a, int b) {
        return dateValue(a).isValid() && dateValue(b).isValid() && dateValue(a) > dateValue(b);
    };
    if (later(birth, arrival))
        return refuse(incorrect(Label1.at(birth)->text()), birth);
    // When list 20 has its second entry selected, date field 19 may not be after field 23 or field
    // 24.
    if (listIndex(20) == 1) {
        if (later(19, 23))
            return refuse(incorrect(Label1.at(23)->text()), 23);
        if (later(19, 24))
            return refuse(incorrect(Label1.at(24)->text()), 24);
    }
    return true;
}

// Refuses when the medicine chosen in list 0 is already linked to vaccination DocumentId and its
// name equals field 0's text, ignoring case.
bool frmSD1::vaccineRowRule()
{
    // The vaccination is the one the vaccination editor hands over.
    if (DocumentId <= 0 || listIndex(0) < 0)
        return true;
    jet::Value found;
    if (!lookup(QStringLiteral("SELECT med_priv.*, meds.mname from priviv, med_priv,meds where priviv.idpr = %1 and priviv.idpr = "
                               "med_priv.idpr and med_priv.idm = %2 and meds.idm = med_priv.idm;")
                    .arg(DocumentId)
                    .arg(listKey(0)),
                QStringLiteral("mname"), &found))
        return false;
    const QString text = fieldText(0).trimmed();
    if (found.toString().toUpper() == text.toUpper())
        return refuse(alreadyThere(text, Layout.FieldCaptions.at(0)), 0);
    return true;
}

bool frmSD1::assessmentPeriodRule()
{
    jet::Value found;
    if (!lookup(QStringLiteral("select * from period_ozenki where idg=%1 and mes=%2 ;").arg(listKey(0)).arg(listKey(1)),
                QStringLiteral("idperoz"), &found))
        return false;
    // No row leaves an empty text, which reads as 0, so a key above 0 means a period for the keys
    // of lists 0 and 1 already exists.
    if (LeadingNumber(found.toString()) > 0)
        return refuse(alreadyThere(fieldText(1).trimmed(), Layout.FieldCaptions.at(1)), 1);
    return true;
}

bool frmSD1::fixedDayCostRule()
{
    // An existing record, unless it is a copy, leaves its own idfix row out of the search.
    const QString exclusion = RecordId != 0 && !CopyMode ? QStringLiteral(" and idfix<>%1").arg(RecordId) : QString();
    bool taken = false;
    if (!rowExists(QStringLiteral("select * from fixstoim where tipg=%1 and datefix= %2 %3 ;")
                       .arg(listKey(0))
                       .arg(SqlDate(dateValue(1)), exclusion),
                   &taken))
        return false;
    return taken ? refuse(QStringLiteral("На выбранную дату уже введена фиксированная стоимость дня."), 1) : true;
}

// --- Vaccination, reaction, quarantine and parasite journals -----------------------------

bool frmSD1::vaccinationJournalRules()
{
    const bool staff = EditorKind == KindStaffVaccinations;
    const int plan = FieldIndexByCaption(QStringLiteral("Дата плана"));
    const int fact = FieldIndexByCaption(QStringLiteral("Дата факта"));
    // The person is in list 1 for staff and list 2 for children.
    const int person = staff ? 1 : 2;
    // A completed vaccination may not have a fact date before its plan date. An empty fact date
    // passes.
    if (isChecked(FieldIndexByCaption(QStringLiteral("Выполнено"))) && dateValue(fact).isValid()
        && dateValue(fact) < dateValue(plan))
        return refuse(incorrect(Label1.at(fact)->text()), fact);
    // Duplicates are looked up only for a new or copied record.
    if (RecordId != 0 && !CopyMode)
        return true;
    const QString sql = staff ? QStringLiteral("Select * from j_priviv_pers where idp = %1 and idpr = %2 and jpdate1 = %3;")
                              : QStringLiteral("Select * from j_priviv where idch = %1 and idpr = %2 and jpdate1 = %3;");
    jet::Value found;
    if (!lookup(sql.arg(listKey(person)).arg(listKey(0)).arg(SqlDate(dateValue(plan))),
                staff ? QStringLiteral("idjprp") : QStringLiteral("idjpr"), &found))
        return false;
    // No row found means no such entry yet.
    if (found.isText() && found.toString().isEmpty())
        return true;
    return refuse((staff ? QStringLiteral("У выбранного сотрудника ") : QStringLiteral("У выбранного ребенка "))
                      + quoted(fieldText(person)) + QStringLiteral(" на дату ") + ui::formatDate(dateValue(plan))
                      + QStringLiteral(" запись о прививке ") + fieldText(0)
                      + QStringLiteral(" уже имеется в данном журнале."),
                  person);
}

bool frmSD1::reactionRules()
{
    // The control date is field 9 or field 8, depending on StoreLayoutInUse. It must be strictly
    // after date field 3.
    const int control = StoreLayoutInUse() ? 9 : 8;
    if (dateValue(control).isValid() && dateValue(3).isValid() && dateValue(control) <= dateValue(3))
        return refuse(incorrect(QStringLiteral("Контроль")), control);
    if (RecordId != 0 && !CopyMode)
        return true;
    jet::Value found;
    if (!lookup(QStringLiteral("select * from j_priviv_reaction where idch=%1 and date_pri=%2;")
                    .arg(listKey(2))
                    .arg(SqlDate(dateValue(3))),
                QStringLiteral("idjprr"), &found))
        return false;
    if (found.isText() && found.toString().isEmpty())
        return true;
    return refuse(QStringLiteral("У выбранного ребенка ") + quoted(fieldText(2)) + QStringLiteral(" на дату ")
                      + ui::formatDate(dateValue(3)) + QStringLiteral(" запись о реакции уже имеется в данном журнале."),
                  2);
}

// Runs three queries in order, all for the key of list 1. The first looks for the same disease
// (list 2) with an identical period. The second looks for the same disease with a matching start
// or end. The third looks for any other disease with an identical period. The first query that
// finds a row refuses and focuses the disease, start or end field.
bool frmSD1::quarantineRules()
{
    const int from = FieldIndexByCaption(QStringLiteral("С"));
    const int to = from + 1;
    if (dateValue(to) < dateValue(from))
        return refuse(incorrect(QStringLiteral("По")), to);
    // The exclusion names the key column bare, since the queries read one table.
    const QString exclusion = CopyMode ? QString() : QStringLiteral(" AND ((%1)<>%2)").arg(KindKeyFields(KindQuarantineJournal)).arg(RecordId);
    const QString head = QStringLiteral("select * from j_kar where IDG=%1 and IDI").arg(listKey(1));
    const QString start = SqlDate(dateValue(from));
    const QString end = SqlDate(dateValue(to));
    const QString period = ui::formatDate(dateValue(from)) + QStringLiteral(" - ") + ui::formatDate(dateValue(to));
    const QString disease = quoted(fieldText(2));
    bool taken = false;
    if (!rowExists(head + QStringLiteral("=%1 and (date1=%2 and date2=%3) %4;").arg(listKey(2)).arg(start, end, exclusion), &taken))
        return false;
    if (taken)
        return refuse(QStringLiteral("На ") + period + QStringLiteral(" уже назначен карантин по болезни ") + disease
                          + QStringLiteral(". Измените, пожалуйста, период карантина."),
                      2);
    if (!rowExists(head + QStringLiteral("=%1 and (date1=%2 or date2=%3) %4;").arg(listKey(2)).arg(start, end, exclusion), &taken))
        return false;
    if (taken)
        return refuse(QStringLiteral("Карантин по болезни ") + disease
                          + QStringLiteral(" в выбранный период уже назначен. Пожалуйста, измените дату начала периода, либо дату окончания."),
                      from);
    if (!rowExists(head + QStringLiteral("<>%1 and (date1=%2 and date2=%3) %4;").arg(listKey(2)).arg(start, end, exclusion), &taken))
        return false;
    if (taken)
        return refuse(QStringLiteral("На ") + period
                          + QStringLiteral(" уже назначен карантин по другой болезни. Измените, пожалуйста, период карантина."),
                      to);
    return true;
}

bool frmSD1::parasiteRules()
{
    struct Section {
        int head;
        int date;
    };
    // Each section is a check-box field whose date field follows it directly.
    auto section = [this](const char16_t *caption) {
        const int head = FieldIndexByCaption(QString::fromUtf16(caption));
        return Section{head, head + 1};
    };
    const Section exam = section(u"Обследование");
    const Section cure = section(u"Лечение");
    const Section control = section(u"Контрольное обследование");
    const Section again = section(u"Повторное лечение");
    auto before = [this](const Section &later, const Section &earlier) {
        return dateValue(later.date).isValid() && dateValue(earlier.date).isValid()
               && dateValue(later.date) < dateValue(earlier.date);
    };
    auto fail = [this](const Section &s) {
        return refuse(QStringLiteral("Значение поля ") + quoted(Label1.at(s.date)->text()) + QStringLiteral(" в разделе ")
                          + quoted(Label1.at(s.head)->text()) + QStringLiteral(" некорректно."),
                      s.date);
    };
    const bool cureOn = isChecked(cure.head);
    const bool controlOn = isChecked(control.head);
    const bool againOn = isChecked(again.head);
    // Cure may not date before the exam. Control and repeat cure may not date before cure, and
    // repeat cure may not date before control. Each pair is checked only when its sections are
    // ticked.
    if (cureOn && before(cure, exam))
        return fail(cure);
    if (cureOn && controlOn && before(control, cure))
        return fail(control);
    if (cureOn && againOn && before(again, cure))
        return fail(again);
    if (controlOn && againOn && before(again, control))
        return fail(again);
    return true;
}

// --- Illness period, staff, one row per day, whole record ------------------------------------

bool frmSD1::morbidityRules()
{
    // Date fields 3 and 4 bound the illness.
    const QDate from = dateValue(3);
    const QDate to = dateValue(4);
    if (to < from)
        return refuse(QStringLiteral("Значение правой границы периода болезни некорректно."), 4);
    // Any other illness of the child that shares a day with this one.
    const QString exclusion = CopyMode ? QString() : QStringLiteral(" and idji<>%1").arg(RecordId);
    bool taken = false;
    // Another period shares a day when its date1 is on or before this end and its date2 on or
    // after this start. For example, a stored period of days 10 to 15 and a new one of 15 to 20
    // meet at day 15.
    if (!rowExists(QStringLiteral("select * from j_ill where IDCH=%1 and date1 <= %2 and date2 >= %3%4;")
                       .arg(listKey(0))
                       .arg(SqlDate(to), SqlDate(from), exclusion),
                   &taken))
        return false;
    if (taken)
        return refuse(QStringLiteral("Границы периода болезни определены некорректно. Измените границы."), 3);
    jet::Value first;
    // The mes column of INF's first row goes to SchoolYearStart. A missing or non-positive value
    // skips the school-year check.
    if (!lookup(QStringLiteral("select * from INF"), QStringLiteral("mes"), &first))
        return false;
    const auto m = ui::parseNumber(first.toString());
    if (!m || *m < 1)
        return true;
    // The period ends within the school year it begins in.
    const QDate limit = core::SchoolYearStart(from, int(*m)).addYears(1);
    // The end must fall before one year after the year start computed from the illness start.
    if (to >= limit)
        return refuse(QStringLiteral("Значение правой границы периода болезни выходит за рамки учебного года. Измените введенное значение."), 4);
    return true;
}

bool frmSD1::staffRules()
{
    // Date field 4 must be before today. With check box 7 ticked, date 8 may not precede date 3.
    if (dateValue(4).isValid() && dateValue(4) >= ui::today())
        return refuse(incorrect(Layout.FieldCaptions.at(4)), 4);
    if (isChecked(7) && dateValue(8).isValid() && dateValue(8) < dateValue(3))
        return refuse(incorrect(Layout.FieldCaptions.at(8)), 8);
    return true;
}

bool frmSD1::oneRowPerDayRules()
{
    const int kind = EditorKind;
    // Only a new or copied record is checked.
    if (RecordId != 0 && !CopyMode)
        return true;
    jet::Value found;
    // lookup leaves an empty text when no row came back.
    auto present = [&found] { return !(found.isText() && found.toString().isEmpty()); };
    if (kind == KindAnthropometryJournal) {
        const int child = FieldIndexByCaption(QStringLiteral("Фамилия и имя"));
        const int day = FieldIndexByCaption(QStringLiteral("Дата"));
        bool taken = false;
        if (!rowExists(QStringLiteral("select * from j_anizm where idch = %1 and jdate = %2").arg(listKey(child)).arg(SqlDate(dateValue(day))),
                       &taken))
            return false;
        if (taken)
            return refuse(QStringLiteral("У выбранного ребенка ") + quoted(fieldText(child)) + QStringLiteral(" на дату ")
                              + ui::formatDate(dateValue(day))
                              + QStringLiteral(" запись об антропометрических измерениях уже имеется в данном журнале."),
                          child);
    } else if (kind == KindSanitaryJournal) {
        // A missing time picker gives a null QTime.
        const QTime time = DT1Time.at(3) ? DT1Time.at(3)->time() : QTime();
        if (!lookup(QStringLiteral("Select * from j_room_work where idr = %1 and idrw = %2 and jdate = %3 and time1 =#%4#")
                        .arg(listKey(1))
                        .arg(listKey(2))
                        .arg(SqlDate(dateValue(0)), ui::formatTime(time)),
                    QStringLiteral("idjrw"), &found))
            return false;
        if (present())
            return refuse(QStringLiteral("Запись в журнале на ") + quoted(fieldText(1)) + QStringLiteral(" на дату ")
                              + ui::formatDate(dateValue(0)) + QStringLiteral(" уже имеется в данном журнале!"),
                          1);
    } else if (kind == KindStaffMedicalJournal) {
        const int day = FieldIndexByCaption(QStringLiteral("Дата медосмотра"));
        if (!lookup(QStringLiteral("select * from personal_med where idp = %1 and pmdate = %2 ;").arg(listKey(0)).arg(SqlDate(dateValue(day))),
                    QStringLiteral("idp"), &found))
            return false;
        if (present())
            return refuse(QStringLiteral("Запись в журнале на ") + quoted(fieldText(0)) + QStringLiteral(" на дату ")
                              + ui::formatDate(dateValue(day)) + QStringLiteral(" уже имеется в данном журнале!"),
                          0);
    } else if (kind == KindSuppliers) {
        const QString name = fieldText(0);
        // The name is used untrimmed, so names that differ only by blanks count as different.
        if (!lookup(QStringLiteral("select * from supplier where sname = ") + quoted(SqlQuote(name)), QStringLiteral("IDS"), &found))
            return false;
        if (present())
            return refuse(QStringLiteral("Поставщик ") + quoted(name) + QStringLiteral(" уже имеется в данном справочнике!"), 0);
    }
    return true;
}

// Builds a WHERE clause that matches each named column to its field's current value, and refuses
// when another row matches all of them. Disabled or empty fields must be null in the stored row. A
// list with no selection and an enabled memo add no condition, so they match anything.
bool frmSD1::wholeRecordDuplicate()
{
    const int kind = EditorKind;
    QString where;
    for (int i = 0; i < fieldCount(); ++i) {
        const QString f = Layout.FieldDbNames.at(i);
        if (f.isEmpty())
            continue;
        const int type = Layout.FieldControlTypes.at(i);
        const bool enabled = isFieldEnabled(i);
        const bool integer = Layout.FieldInputClasses.at(i) == InInteger;
        const bool decimal = Layout.FieldInputClasses.at(i) == InDecimal;
        const QString isNull = QStringLiteral(" AND ((%1) is null) ").arg(f);
        switch (type) {
        case CtText: {
            const QString text = fieldText(i).trimmed();
            if (!enabled || text.isEmpty()) {
                where += isNull;
            } else if (integer || decimal) {
                // A number is compared as a number; text that is no number matches nothing.
                const auto n = ui::parseNumber(text);
                where += n ? QStringLiteral(" AND ((%1)=%2) ").arg(f, SqlNumber(*n)) : QStringLiteral(" AND (1=0) ");
            } else {
                where += QStringLiteral(" AND ((%1)=%2) ").arg(f, quoted(SqlQuote(text)));
            }
            break;
        }
        case CtList:
            if (!enabled)
                where += isNull;
            else if (listIndex(i) >= 0)
                where += QStringLiteral(" AND ((%1)=%2) ").arg(f).arg(listKey(i));
            break;
        case CtCheckBox:
            where += enabled ? QStringLiteral(" AND ((%1)=%2) ").arg(f).arg(isChecked(i) ? -1 : 0) : isNull;
            break;
        case CtDate:
            if (!enabled || !dateValue(i).isValid())
                where += isNull;
            else
                where += QStringLiteral(" AND ((%1)=%2) ").arg(f, SqlDate(dateValue(i)));
            break;
        case CtMemo:
            if (!enabled)
                where += isNull;
            break;
        default:
            break;
        }
    }
    if (where.isEmpty())
        return true;
    where.remove(0, 4);
    const QString sql = QStringLiteral("select * from %1 where %2%3;")
                            .arg(KindTables(kind), where,
                                 CopyMode ? QString() : QStringLiteral(" AND (%1<>%2)").arg(KindKeyFields(kind)).arg(RecordId));
    bool taken = false;
    if (!rowExists(sql, &taken))
        return false;
    // Focus goes to field 1 for children and field 0 for staff.
    return taken ? refuse(QStringLiteral("Запись с такими значениями полей уже есть в справочнике. Измените введенные значения."),
                          kind == KindChildren ? 1 : 0)
                 : true;
}

// Passes when either index has no date picker or either field is disabled. Otherwise it refuses
// when the first date is after the second, and focuses the second picker.
bool frmSD1::CheckDateOrder(int first, int second)
{
    auto picker = [this](int i) { return i >= 0 && i < int(DT1.size()) ? DT1.at(i) : nullptr; };
    if (!picker(first) || !picker(second))
        return true;
    if (!isFieldEnabled(first) || !isFieldEnabled(second))
        return true;
    const QDate a = dateValue(first);
    const QDate b = dateValue(second);
    if (a.isValid() && b.isValid() && a > b) {
        ui::messageBox(quoted(Layout.FieldCaptions.at(first)) + QStringLiteral(" не может превышать ")
                           + quoted(Layout.FieldCaptions.at(second)) + QStringLiteral("."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        DT1.at(second)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool frmSD1::dateOrderChecks()
{
    const int kind = EditorKind;
    if (kind == KindStaffMedicalJournal)
        return CheckDateOrder(2, 3) && CheckDateOrder(6, 7) && CheckDateOrder(9, 10);
    if (kind == KindTuberculosisReferralJournal)
        return CheckDateOrder(3, 5) && CheckDateOrder(5, 6) && CheckDateOrder(3, 6);
    if (kind == KindParasiteTestJournal)
        return (!isChecked(10) || CheckDateOrder(3, 11)) && (!isChecked(13) || CheckDateOrder(3, 14));
    return true;
}

// Runs the kind's rules in a fixed order and stops at the first refusal. For children and staff,
// their own rules run before the whole-record search, and the date-order checks come last for
// every kind.
bool frmSD1::kindRulesAfterLoop()
{
    const int kind = EditorKind;
    if ((kind == KindVaccinationJournal || kind == KindStaffVaccinations) && !vaccinationJournalRules())
        return false;
    if (kind == KindFixedDayCost && !fixedDayCostRule())
        return false;
    if (kind == KindReactionJournal && !reactionRules())
        return false;
    if (kind == KindChildren && !childRules(false))
        return false;
    if (kind == KindQuarantineJournal && !quarantineRules())
        return false;
    if (kind == KindParasiteTestJournal && !parasiteRules())
        return false;
    if (kind == KindMorbidityJournal && !morbidityRules())
        return false;
    if (kind == KindStaff && !staffRules())
        return false;
    if ((kind == KindAnthropometryJournal || kind == KindSanitaryJournal || kind == KindStaffMedicalJournal
         || kind == KindSuppliers)
        && !oneRowPerDayRules())
        return false;
    if ((kind == KindChildren || kind == KindStaff) && !wholeRecordDuplicate())
        return false;
    return dateOrderChecks();
}

bool frmSD1::quartzPeriod()
{
    // The two dates are stored only when the end is not before the start.
    if (dateValue(1) < dateValue(0))
        return refuse(incorrect(Label1.at(1)->text()), 1);
    QuartzPeriodBegin = dateValue(0);
    QuartzPeriodEnd = dateValue(1);
    return true;
}

// --- Stock and percentage checks before the save ---------------------------------------------

bool frmSD1::seriesRequirement()
{
    bool marked = true;   // no medicine chosen: the batch fields are required
    if (listIndex(0) >= 0) {
        // A row found by this query, instead of an empty text, marks the medicine.
        const jet::Value v = LookupValue(QStringLiteral("select * from meds where idm = %1 and seriazav = -1;").arg(listKey(0)),
                                         QStringLiteral("idm"));
        marked = !(v.isText() && v.toString().isEmpty());
    }
    // This only raises requirements; it never sets them back to optional.
    if (marked) {
        // Fields 5 and 6 become required, and field 7 as well for the stock kind.
        Layout.FieldRequirements[5] = ReqRequired;
        Layout.FieldRequirements[6] = ReqRequired;
        if (EditorKind == KindStock)
            Layout.FieldRequirements[7] = ReqRequired;
    }
    return true;
}

bool frmSD1::percentageCheck()
{
    const int f = FieldIndexByCaption(QStringLiteral("%"));
    QString text = fieldText(f);
    // Commas become points because LeadingNumber only accepts a point, so "12,5" reads as 12.5.
    // Only a value above 100 refuses, and an unreadable text reads as 0 and passes.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (LeadingNumber(text) > 100.0)
        return refuse(QStringLiteral("Значение поля \"Процент фиксированной стоимсоти дня\" должно находиться в пределах от 0 до 100."), f);
    return true;
}

bool frmSD1::expenseQuestion()
{
    // Both numbers carry a decimal comma, so both are read by the locale.
    const double quantity = ui::parseNumber(fieldText(2)).value_or(0.0);
    const double balance = ui::parseNumber(fieldText(1)).value_or(0.0);
    // A quantity equal to the balance passes. An unreadable number counts as 0.
    if (quantity <= balance)
        return true;
    const ui::Button answer =
        ui::messageBox(QStringLiteral("На складе не хватает средства, либо вы неправильно заполнили поле \"Количество\"! Остаток на складе: ")
                           + fieldText(1) + QStringLiteral(" единиц. Продолжить?"),
                       ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No);
    if (answer == ui::Button::Yes)
        return true;
    if (Text1.at(2)) {
        Text1.at(2)->setFocus(Qt::OtherFocusReason);
        Text1.at(2)->selectAll();
    }
    return false;
}

bool frmSD1::writeOffCheck()
{
    if (!Db)
        return false;
    // The four stored queries are deleted and built again on every call, because each one carries
    // AsOfDate in its text.
    const QString d = SqlDate(AsOfDate);
    for (const char *name : {"prihod", "rashod", "spisano", "ostatokStor"})
        Db->deleteQueryDef(QString::fromLatin1(name));
    // The edited line is left out of the written-off sum, so that its own
    // quantity is compared with what the batch holds without it.
    const QString ownLine = CopyMode || RecordId == 0 ? QString() : QStringLiteral(" and spisanie_point.id<>%1").arg(RecordId);
    // Takes the storage lines dated on or before the as-of date whose status, read from storage or
    // else from its receipt, is -1.
    Db->createQueryDef(QStringLiteral("prihod"),
                       QStringLiteral("SELECT storage.IDM, storage.id, storage.quantity1 FROM storage LEFT JOIN receipt ON "
                                      "storage.id_receipt=receipt.id WHERE iif(storage.status=-1,iif(not rddate is null,rddate,"
                                      "#01/01/1990#),rdate)<=%1 and (((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1));")
                           .arg(d));
    Db->createQueryDef(QStringLiteral("rashod"),
                       QStringLiteral("SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                                      "expense.id_expence_docum=expence_docum.id Where ddate<= %1 and expence_docum.Status = -1 "
                                      "GROUP BY expense.id_storage;")
                           .arg(d));
    Db->createQueryDef(QStringLiteral("spisano"),
                       QStringLiteral("SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN spisanie ON "
                                      "spisanie.id=spisanie_point.id_spisanie Where wdate<= %1 and spisanie.Status = -1%2 "
                                      "GROUP BY spisanie_point.id_storage;")
                           .arg(d, ownLine));
    // The balance of each storage line is quantity1 minus the expense and write-off sums. A
    // missing sum from the left joins fails r>0 or s>0 and counts as 0.
    Db->createQueryDef(QStringLiteral("ostatokStor"),
                       QStringLiteral("SELECT [prihod].id, quantity1-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (prihod LEFT JOIN "
                                      "rashod ON [prihod].id=rashod.id_storage) LEFT JOIN spisano ON spisano.id_storage=[prihod].id;"));
    // The earlier recordset in CascadeRecordset is closed before it is replaced.
    CloseRecordset(CascadeRecordset);
    CascadeRecordset = Db->openRecordset(QStringLiteral("SELECT ostatok as ost FROM (ostatokStor  left join storage  on ostatokStor.id = "
                                                        "storage.id) left join spisanie_point on storage.id=spisanie_point.id_storage "
                                                        "Where storage.id=%1;")
                                             .arg(listKey(0)),
                                         jet::RecordsetType::Snapshot);
    // No row for the storage line chosen in list 0 means nothing of it is in stock.
    if (!CascadeRecordset || !CascadeRecordset->isOpen() || CascadeRecordset->eof()) {
        CloseRecordset(CascadeRecordset);
        return refuse(QStringLiteral("На складе нет данного средства!"), 0);
    }
    // Rounding to three places removes tiny remainders of summed quantities, so 4.9999999 reads as
    // 5.
    const double balance = RoundHalfEven(CascadeRecordset->field(QStringLiteral("ost")).toDouble(), 3);
    const auto quantity = ui::parseNumber(fieldText(1));
    // An unreadable quantity does not pass here; it leads to the question.
    if (quantity && *quantity <= balance)
        return true;
    const ui::Button answer =
        ui::messageBox(QStringLiteral("На складе не хватает средства либо вы неправильно заполнили поле \"Количество\"! Остаток: ")
                           + ui::formatNumber(balance) + QStringLiteral(" единиц. Продолжить?"),
                       ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No);
    if (answer == ui::Button::Yes)
        return true;
    if (Text1.at(1)) {
        Text1.at(1)->setFocus(Qt::OtherFocusReason);
        Text1.at(1)->selectAll();
    }
    // The recordset is closed here on refusal; when the check passes, it stays open in
    // CascadeRecordset.
    CloseRecordset(CascadeRecordset);
    return false;
}

} // namespace editor
