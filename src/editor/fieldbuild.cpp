// Building the record editor's text, date, check box, time, memo, year,
// heading and information-line fields, with their stored values or the
// defaults of a new record.
#include "editor/frmsd1.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/twips.h"
#include "platform/ui/yearspinner.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <cmath>

namespace editor {

using namespace core;

namespace {

// A date composed from year, month and day, the overflow carried into the
// next month and year (29 February of a common year gives 1 March).
QDate composeDate(int year, int month, int day)
{
    // QDate::addDays carries any overflow, so composeDate(2023, 2, 29) starts from 1 February
    // 2023, adds 28 days and lands on 1 March. Only an invalid first day of the month, such as
    // month 13, yields a null QDate.
    const QDate first(year, month, 1);
    return first.isValid() ? first.addDays(day - 1) : QDate();
}

// Moves a date by whole years and keeps its month and day where they exist. For example,
// yearsFrom(29 February 2024, -18) composes 29 February 2006, which rolls over to 1 March 2006.
QDate yearsFrom(const QDate &day, int years)
{
    return composeDate(day.year() + years, day.month(), day.day());
}

// Jet's text of a stored value: "" for Null.
QString textOf(const jet::Value &v)
{
    // Returns a null QString for Null, so callers can show the result and store it as the field's
    // tag without a separate Null check.
    return v.isNull() ? QString() : v.toString();
}

// The numeric value of a looked-up value; 0 for empty or non-numeric text.
qint64 numberOf(const jet::Value &v)
{
    // A number is taken as is. Text goes through ui::parseNumber, and a parsed fraction is rounded
    // half away from zero by llround, so "2.5" gives 3. Text that fails to parse gives 0.
    if (v.isNumber())
        return v.toInt();
    const auto n = ui::parseNumber(v.toString());
    return n ? qint64(std::llround(*n)) : 0;
}

// Rounds to 2 places, halves to the even neighbour.
double roundMoney(double value)
{
    const double scaled = value * 100.0;
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // An exact half, within 1e-9 to absorb binary error, goes to the even neighbour. For example,
    // 0.125 scales to 12.5 and stays at 12, giving 0.12, while 0.135 scales to 13.5 and becomes
    // 14, giving 0.14. For -0.125, floor gives -13, which is odd, so it becomes -12, giving -0.12.
    if (std::fabs(fraction - 0.5) < 1e-9)
        whole += std::fmod(whole, 2.0) == 0.0 ? 0.0 : 1.0;
    else
        whole = std::round(scaled);
    return whole / 100.0;
}

// A year box whose lowest value stands for "no year" and shows nothing.
class YearBox : public ui::YearSpinner {
public:
    using ui::YearSpinner::YearSpinner;

protected:
    // Together with valueFromText and validate, this keeps an empty box and the minimum value
    // interchangeable. The minimum shows as empty text, empty text reads back as the minimum, and
    // empty input is accepted, so the user can clear the year. buildYear sets the minimum to one
    // below the first real year.
    QString textFromValue(int value) const override
    {
        return value == minimum() ? QString() : ui::YearSpinner::textFromValue(value);
    }
    int valueFromText(const QString &text) const override
    {
        return text.trimmed().isEmpty() ? minimum() : ui::YearSpinner::valueFromText(text);
    }
    QValidator::State validate(QString &input, int &pos) const override
    {
        return input.trimmed().isEmpty() ? QValidator::Acceptable : ui::YearSpinner::validate(input, pos);
    }
};

} // namespace

// The field whose text follows the record name in the caption.
static int captionFieldOf(int kind)
{
    // A dispensary journal uses the caption field index of the control-visit kind. Every other
    // kind uses its own.
    return KindCaptionField(kind == KindDispensaryJournal ? KindControlVisits : kind);
}

void frmSD1::buildLabel(int i)
{
    // The label is created for every field, headings included, and is stored in Label1 so the
    // field rules can later restyle it.
    auto *label = new QLabel(Layout.FieldCaptions.at(i), Frame1);
    Label1[i] = label;
    const PlacedField &place = Geometry.fields.at(i);
    label->setGeometry(ui::twipsToPixels(place.label));
    // A heading is bold and left-aligned. Every other caption is right-aligned against its control
    // and wraps only when the geometry gives it two lines.
    if (Layout.FieldControlTypes.at(i) == CtHeading) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setWordWrap(place.twoLineLabel);
    }
    // A buddy is set only when a control already exists at index i, so a label built before its
    // control gets none.
    if (QWidget *control = controlAt(i))
        label->setBuddy(control);
    label->show();
    // For a dispensary journal, the caption text comes from the label of the caption field rather
    // than from a control's value.
    if (EditorKind == KindDispensaryJournal && i == captionFieldOf(EditorKind))
        CaptionText = Layout.FieldCaptions.at(i);
}

void frmSD1::buildText(int i)
{
    auto *box = new QLineEdit(Frame1);
    Text1[i] = box;
    // Locked fields stay focusable but cannot be typed in. A read-only editor disables every box
    // outright.
    box->setReadOnly(Layout.FieldLocked.at(i) == 1);
    box->setEnabled(!IsReadOnly);
    // A length or list value of 0 or less leaves QLineEdit's own maximum length in place.
    if (Layout.FieldLengthOrList.at(i) > 0)
        box->setMaxLength(Layout.FieldLengthOrList.at(i));

    const QString column = Layout.FieldDbNames.at(i);
    const int kind = EditorKind;
    // A stored record shows its column's text only when the recordset has a current row. The tag
    // keeps that text, so Text1_Change can tell a real edit from the loaded value.
    if (RecordId >= 1) {
        if (hasCurrentRow()) {
            const QString text = textOf(storedValue(column));
            box->setText(text);
            setTag(i, text);
        }
    } else if (kind == KindDevelopmentJournal) {
        // The old development result: who and what the mark is for.
        const qint32 child = DevIndicatorId;
        // Fields 0, 1, 2 and 4 each take a separate lookup. Field 3, and any index above 4, stays
        // empty.
        const qint32 indicator = DevRowId;
        QString text;
        if (i == 0) {
            text = LookupValue(QStringLiteral("select fam & \" \" & name_sh as naim from child where idch =%1").arg(child),
                               QStringLiteral("naim")).toString();
        } else if (i == 1) {
            text = LookupValue(QStringLiteral("select progname & \": \" & gpname as naim from groupp_param, prog "
                                              "where groupp_param.IDPROG = prog.IDPROG and groupp_param.IDGP=%1")
                                   .arg(DevPresetId),
                               QStringLiteral("naim")).toString();
        } else if (i == 2) {
            text = LookupValue(QStringLiteral("select * from ozenka where IDO=%1").arg(indicator), QStringLiteral("oname")).toString();
        } else if (i == 4) {
            text = LookupValue(QStringLiteral("select * from j_razv_point where IDch=%1 and IDO=%2;").arg(child).arg(indicator),
                               QStringLiteral("RezOsvKr")).toString();
            // When no stored result exists for field 4, the text falls back to the current text of
            // list 3, provided that list exists.
            if (text.isEmpty() && Cm1.size() > 3 && Cm1.at(3))
                text = Cm1.at(3)->currentText();
        }
        box->setText(text);
    } else if (kind == KindGroups && i == FieldIndexByCaption(QStringLiteral("Номер"))) {
        const jet::Value last = LookupValue(QStringLiteral("SELECT num from groupp order by num desc;"), QStringLiteral("num"));
        // The next group number is the highest stored number plus one. A highest number of 7 gives
        // 8, and an empty or non-numeric result gives 1.
        box->setText(QString::number(last.isNumber() ? last.toInt() + 1 : 1));
    } else if (kind == KindWarehouseClimateJournal
               && (column == QLatin1String("temp") || column == QLatin1String("tempS") || column == QLatin1String("vlj"))) {
        // The value stored most often for the room chosen in list 0.
        if (listIndex(0) >= 0) {
            const qint32 room = listKey(0);
            // The shared scratch recordset is closed before it is reopened for this query.
            CloseRecordset(ScratchRs);
            if (Db)
                ScratchRs = Db->openRecordset(QStringLiteral("select count(JTVR),%1 from J_TEMP_VL_R where idr=%2 group by %1 "
                                                             "order by count(JTVR) desc;")
                                                  .arg(column)
                                                  .arg(room),
                                              jet::RecordsetType::Snapshot);
            // The first row of the grouped query has the largest count, so its value is the one
            // stored most often for the room. With no rows, "60" is used for vlj and "20" for the
            // two temperatures. With no room chosen, the box stays empty.
            if (ScratchRs && ScratchRs->isOpen() && !ScratchRs->eof())
                box->setText(textOf(ScratchRs->field(column)));
            else
                box->setText(column == QLatin1String("vlj") ? QStringLiteral("60") : QStringLiteral("20"));
        }
    }

    // This runs after every branch above, so the caption takes the text the box ends up with,
    // whether stored or proposed.
    if (i == captionFieldOf(kind))
        CaptionText = box->text();

    // The line sum is computed from the stored quantity and price, never stored.
    if (column == QLatin1String("sum") && i >= 2 && RecordId >= 1 && hasCurrentRow()) {
        const jet::Value quantity = storedValue(Layout.FieldDbNames.at(i - 2));
        const jet::Value cost = storedValue(Layout.FieldDbNames.at(i - 1));
        if (!quantity.isNull() && !cost.isNull()) {
            const QString sum = ui::formatNumber(roundMoney(quantity.toDouble() * cost.toDouble()));
            box->setText(sum);
            setTag(i, sum);
        } else {
            box->clear();
            setTag(i, QString());
        }
    }
}

QDate frmSD1::newRecordDate(int i) const
{
    const int kind = EditorKind;
    const QDate today = ui::today();
    // For staff, field 4 starts 18 years back: 29 February 2024 gives 1 March 2006. Every other
    // staff date starts as today.
    if (kind == KindStaff)
        return i == 4 ? yearsFrom(today, -18) : today;
    if (kind == KindChildren && i == 4) {
        // The age in years is found in two steps: the group's idtg, then that type's yj. A yj of 3
        // puts the date three years before today. If either lookup is not numeric, the date falls
        // back to today.
        const jet::Value ageGroup =
            LookupValue(QStringLiteral("select * from groupp where idg=%1; ").arg(GroupId), QStringLiteral("idtg"));
        if (ageGroup.isNumber()) {
            const jet::Value year =
                LookupValue(QStringLiteral("select * from type_group where idtg=%1;").arg(ageGroup.toInt()), QStringLiteral("yj"));
            if (year.isNumber())
                return yearsFrom(today, -int(year.toInt()));
        }
        return today;
    }
    // This applies only when RecordId is exactly 0 and the record is not a copy. Fields 8 and 9,
    // when they are date controls, are proposed three days ahead.
    if (kind == KindReactionJournal && RecordId == 0 && !CopyMode && (i == 9 || i == 8)
        && Layout.FieldControlTypes.at(i) == CtDate)
        return today.addDays(3);
    if (kind == KindStaffMedicalJournal && (i == 3 || i == 7 || i == 10))
        return yearsFrom(today, 1);
    // These journal dates start from the date of the grid cell the editor was opened from, not
    // from today.
    if ((kind == KindFridgeTemperatureJournal && i == 2) || (kind == KindStaffHygieneJournal && i == 1)
        || (kind == KindWarehouseClimateJournal && i == 1))
        return GridCellDate;
    // The morbidity "С" field starts at AsOfDate. buildDate never overwrites AsOfDate for this
    // kind, so the value set before the build survives.
    if (kind == KindMorbidityJournal && i == FieldIndexByCaption(QStringLiteral("С")))
        return AsOfDate;
    // Any other date: today for a date the record needs; an optional date
    // starts empty, so that a record saved untouched keeps it empty.
    const int requirement = Layout.FieldRequirements.at(i);
    return requirement == ReqRequired || requirement == ReqRequiredUnique ? today : QDate();
}

// Returns the date to show for a stored record. Setting *tagFromShown to false tells buildDate not
// to record the shown date as the field's loaded value.
QDate frmSD1::storedRecordDate(int i, bool *tagFromShown) const
{
    const int kind = EditorKind;
    const QDate today = ui::today();
    const int requirement = Layout.FieldRequirements.at(i);
    const bool required = requirement == ReqRequired || requirement == ReqRequiredUnique;
    const jet::Value v = storedValue(Layout.FieldDbNames.at(i));
    // Day zero is a date left empty: the rules for an empty date apply.
    const QDate stored = v.isNull() || ui::isEmptyDate(v.toDate()) ? QDate() : v.toDate();
    *tagFromShown = true;

    // Uses the choice list 20 has at the moment of the call. With no choice, or key 0, both
    // release dates show empty even if the table holds them.
    if (kind == KindChildren && (i == 23 || i == 24)) {
        // A child who is not released has no release dates.
        const bool released = listIndex(20) >= 0 && listKey(20) != 0;
        return released ? stored : QDate();
    }
    if (kind == KindStaffMedicalJournal) {
        if (i == FieldIndexByCaption(QStringLiteral("Дата медосмотра"))
            || i == FieldIndexByCaption(QStringLiteral("Дата сдачи анализа"))
            || i == FieldIndexByCaption(QStringLiteral("Дата прохождения")))
            return stored.isValid() ? stored : (required ? today : QDate());
        if (i == FieldIndexByCaption(QStringLiteral("Дата предстоящего медосмотра"))
            || i == FieldIndexByCaption(QStringLiteral("Дата следующей сдачи анализа"))
            || i == FieldIndexByCaption(QStringLiteral("Дата следующего прохождения"))) {
            // The stored date is kept first. Next comes the stored date of the preceding field
            // plus 365 days: 1 March 2024 gives 1 March 2025, but 1 March 2023 gives 29 February
            // 2024.
            if (stored.isValid())
                return stored;
            // Proposed from the stored date of the check it follows. The medical
            // check is always due, so without that date it is due a year from
            // today; an analysis or course never taken has no next date.
            const jet::Value before = storedValue(Layout.FieldDbNames.at(i - 1));
            if (!before.isNull())
                return before.toDate().addDays(365);
            return i == FieldIndexByCaption(QStringLiteral("Дата предстоящего медосмотра")) ? today.addDays(365) : QDate();
        }
    }
    // Field 7 of a stock line depends on the Status column. With status 0, a copy shows today and
    // otherwise shows the receipt's rdate, and text there shows empty. A true status shows the
    // stored date. A Null status shows empty and leaves the tag untouched.
    if (kind == KindStock && i == 7) {
        const jet::Value status = storedValue(QStringLiteral("Status"));
        if (!status.isNull() && status.toInt() == 0) {
            if (CopyMode)
                return today;
            const jet::Value receipt = LookupValue(
                QStringLiteral("select * from receipt where id =%1").arg(storedValue(QStringLiteral("id_receipt")).toInt()),
                QStringLiteral("rdate"));
            return receipt.isNull() || receipt.isText() ? QDate() : receipt.toDate();
        }
        if (!status.isNull() && status.toBool())
            return stored;
        *tagFromShown = false;
        return {};
    }
    // For plan execution, field 1 always shows today, even when a date is stored.
    if (kind == KindPlanExecution && i == 1)
        return today;
    // A stored empty date stays empty here even when the layout requires the field.
    if (kind == KindVaccinationJournal && i == 6)
        return stored;
    // An empty stored date copies field 2's date, so field 2's picker must already hold its date
    // when field 4 is built.
    if (kind == KindStaffVaccinations && i == 4)
        return stored.isValid() ? stored : dateValue(2);
    // Fields 3 and 4 of a group show the dates of its first and last j_tgroup rows, picked by the
    // smallest and largest idjtgr. They are computed, not stored, so no tag is set. A non-date
    // result shows empty.
    if (kind == KindGroups && (i == 3 || i == 4)) {
        *tagFromShown = false;
        const QString q = QStringLiteral(
            "select gname, j.IDG,num,j2.jtgdate ,j_tgroup.jtgdate from (groupp as j left join j_tgroup on  j_tgroup.idg= j.IDG ) "
            "left join j_tgroup as j2 on  j2.idg= j.IDG where j2.idjtgr in(select min(idjtgr)  from j_tgroup group by idg)  "
            "and j_tgroup.idjtgr in(select max(idjtgr)  from j_tgroup group by idg) and j.idg=");
        const jet::Value date = LookupValue(q + QString::number(RecordId)
                                                + QStringLiteral(" group by  j.IDG,gname,num,j2.jtgdate ,j_tgroup.jtgdate"),
                                            i == 3 ? QStringLiteral("j2.jtgdate") : QStringLiteral("j_tgroup.jtgdate"));
        return date.isDate() ? date.toDate() : QDate();
    }
    // Any other date: the stored one; an empty stored date stays empty
    // unless the record needs one.
    return stored.isValid() ? stored : (required ? today : QDate());
}

void frmSD1::buildDate(int i)
{
    auto *picker = new ui::DatePicker(Frame1);
    picker->setCaption(Layout.FieldCaptions.at(i));
    DT1[i] = picker;
    // Unlike text boxes, a locked date is disabled rather than made read-only.
    picker->setEnabled(!IsReadOnly && Layout.FieldLocked.at(i) != 1);

    QDate shown;
    // When RecordId is 1 or more but there is no current row, shown stays null, so the picker is
    // set empty and no tag is set.
    if (RecordId < 1) {
        shown = newRecordDate(i);
    } else if (hasCurrentRow()) {
        bool tagFromShown = true;
        shown = storedRecordDate(i, &tagFromShown);
        if (tagFromShown)
            setTag(i, ui::formatDate(shown));
    }
    picker->setDate(shown);
    // Lists built after this date are filled as of it.
    if (EditorKind != KindMorbidityJournal && picker->date().isValid())
        AsOfDate = picker->date();
}

void frmSD1::buildCheckBox(int i)
{
    auto *box = new QCheckBox(Frame1);
    Ch1[i] = box;
    box->setEnabled(!IsReadOnly);
    if (RecordId >= 1 && hasCurrentRow()) {
        const jet::Value v = storedValue(Layout.FieldDbNames.at(i));
        // A Null column counts as unchecked. The tag holds "1" or "0" to match.
        const bool checked = !v.isNull() && v.toBool();
        box->setChecked(checked);
        setTag(i, checked ? QStringLiteral("1") : QStringLiteral("0"));
        // A vaccine is always kept with its series and manufacturer.
        if (EditorKind == KindMedicines && i == 4 && (listIndex(0) < 0 || listKey(0) == 2)) {
            box->setChecked(true);
            setTag(i, QStringLiteral("1"));
            box->setEnabled(false);
        }
    }
}

void frmSD1::buildTime(int i)
{
    auto *picker = new QTimeEdit(Frame1);
    DT1Time[i] = picker;
    picker->setDisplayFormat(QStringLiteral("H:mm"));
    picker->setEnabled(!IsReadOnly);
    // Midnight is the starting value. It stays when a stored value is Null, or when the most
    // frequent value found below is Null.
    picker->setTime(QTime(0, 0));
    if (RecordId >= 1 && hasCurrentRow()) {
        const jet::Value v = storedValue(Layout.FieldDbNames.at(i));
        // Only the time of the stored value is shown, while the tag keeps the value's full text. A
        // stored record returns here, so it never gets a proposal.
        if (!v.isNull()) {
            picker->setTime(v.toDateTime().time());
            setTag(i, v.toString());
        }
        return;
    }
    // A new entry proposes the time used most often in its journal.
    QString sql;
    QString column;
    // Only the sanitary journal's field 3 and any time field of the warehouse climate journal get
    // a proposal. Every other new time stays at midnight.
    if (EditorKind == KindSanitaryJournal && i == 3) {
        sql = QStringLiteral("select count(IDJRW),time1 from j_room_work group by time1 order by count(IDJRW) desc;");
        column = QStringLiteral("time1");
    } else if (EditorKind == KindWarehouseClimateJournal) {
        sql = QStringLiteral("select count(JTVR),time from J_TEMP_VL_R group by time order by count(JTVR) desc;");
        column = QStringLiteral("Time");
    }
    if (sql.isEmpty())
        return;
    CloseRecordset(ScratchRs);
    if (Db)
        ScratchRs = Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    // The first row has the largest count. When the query opens nothing or returns no rows, 8:00
    // is proposed instead.
    if (ScratchRs && ScratchRs->isOpen() && !ScratchRs->eof()) {
        const jet::Value v = ScratchRs->field(column);
        if (!v.isNull())
            picker->setTime(v.toDateTime().time());
    } else {
        picker->setTime(QTime(8, 0));
    }
}

void frmSD1::buildMemo(int i)
{
    auto *memo = new QPlainTextEdit(Frame1);
    Text2[i] = memo;
    memo->setReadOnly(Layout.FieldLocked.at(i) == 1);
    memo->setEnabled(!IsReadOnly);
    memo->setTabChangesFocus(true);
    const int maximum = Layout.FieldLengthOrList.at(i);
    if (maximum > 0) {
        // QPlainTextEdit has no maximum length, so longer text is cut back after each change. With
        // a maximum of 5, pasting "abcdefg" leaves "abcde". The setPlainText call fires
        // textChanged again, but the text then fits, so it stops there. Moving the cursor to the
        // end keeps typing at the end.
        connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maximum] {
            const QString text = memo->toPlainText();
            if (text.size() > maximum) {
                memo->setPlainText(text.left(maximum));
                memo->moveCursor(QTextCursor::End);
            }
        });
    }

    if (EditorKind == KindDevelopmentJournal && i == 5) {
        // A result text still waiting to be saved takes priority. Otherwise the stored RezOsv is
        // shown, and when that is blank, the NAIM of the item chosen in list 3 is used.
        if (!DevResultText.isEmpty() && DevResultPending) {
            memo->setPlainText(DevResultText);
        } else {
            const QString stored = LookupValue(QStringLiteral("select * from j_razv_point where IDJR=%1 and IDch=%2 and IDO=%3;")
                                                   .arg(DevEntryId)
                                                   .arg(DevIndicatorId)
                                                   .arg(DevRowId),
                                               QStringLiteral("RezOsv"))
                                       .toString();
            memo->setPlainText(stored.trimmed().isEmpty()
                                   ? LookupValue(QStringLiteral("select * from REZ_OSV where IDREZ = %1;").arg(listKey(3)),
                                                 QStringLiteral("NAIM"))
                                         .toString()
                                   : stored);
        }
    }
    // A development mark takes the stored text whenever RecordRs has a current row, even without a
    // record id, because developmentMarkRecord opens that row from the mark's own keys. For a
    // stored development journal, this replaces the text set above.
    if ((RecordId >= 1 || EditorKind == KindDevelopmentMark) && hasCurrentRow()) {
        const QString text = textOf(storedValue(Layout.FieldDbNames.at(i)));
        memo->setPlainText(text);
        setTag(i, text);
    }
    if (i == captionFieldOf(EditorKind))
        CaptionText = memo->toPlainText();
}

void frmSD1::buildYear(int i)
{
    auto *year = new YearBox(Frame1);
    Text3[i] = year;
    year->setReadOnly(Layout.FieldLocked.at(i) == 1);
    year->setEnabled(!IsReadOnly);
    // The lowest value stands for "no year" and shows nothing.
    int lowest = ui::YearSpinner::kFirstYear;
    if (EditorKind == KindDispensaryJournal) {
        // For a dispensary journal, the lowest real year becomes the year of the document's
        // datebeg, but only when that year is later than kFirstYear.
        const jet::Value first = LookupValue(QStringLiteral("select Year(datebeg) as y from j_disp where %1=%2;")
                                                 .arg(KindKeyFields(KindDispensaryJournal))
                                                 .arg(DocumentId),
                                             QStringLiteral("y"));
        if (first.isNumber() && first.toInt() > ui::YearSpinner::kFirstYear)
            lowest = int(first.toInt());
    }
    // One below the lowest year is the blank "no year" value, and it is also the starting value.
    // With datebeg in 2019, the range starts at 2018, which shows empty.
    year->setRange(lowest - 1, ui::YearSpinner::kLastYear);
    year->setValue(lowest - 1);

    if (RecordId >= 1 && hasCurrentRow()) {
        const jet::Value v = storedValue(Layout.FieldDbNames.at(i));
        QString text;
        if (!v.isNull())
            text = EditorKind == KindDispensaryJournal ? QString::number(v.toDate().year()) : v.toString();
        if (!text.isEmpty()) {
            // A stored year before the lowest one lowers the minimum to just below it, so the year
            // can still be shown. For example, 2017 with a lowest of 2019 sets the minimum to
            // 2016.
            if (text.toInt() < lowest)
                year->setMinimum(text.toInt() - 1);
            year->setValue(text.toInt());
        }
        // The tag is set even when the text is empty, so an empty stored year counts as the loaded
        // state.
        setTag(i, text);
    }
    if (i == captionFieldOf(EditorKind))
        CaptionText = fieldText(i);
}

void frmSD1::buildInfoLine(int i)
{
    auto *line = new QLabel(Frame1);
    Label3[i] = line;
    line->setEnabled(!IsReadOnly);
    // Only a development mark fills its information lines. Any other kind leaves them empty.
    if (EditorKind != KindDevelopmentMark)
        return;
    QString text;
    switch (i) {
    case 0: text = DevMarkText; break;
    case 1:
        text = LookupValue(QStringLiteral("select fam & \" \" & name_sh as naim from child where idch =%1").arg(DevMarkChildId),
                           QStringLiteral("naim")).toString();
        break;
    case 2:
        text = LookupValue(QStringLiteral("select * from  ozenka as o,param as p where o.IDPAR=p.IDPAR and ido=%1")
                               .arg(DevMarkIndicatorId),
                           QStringLiteral("parname")).toString();
        break;
    case 3:
        text = LookupValue(QStringLiteral("select * from  ozenka as o where  ido=%1").arg(DevMarkIndicatorId),
                           QStringLiteral("oname")).toString();
        break;
    case 4: text = MonthNames(DevMarkPeriod.first); break;
    default: break;
    }
    line->setText(text);
}

void frmSD1::developmentMarkRecord()
{
    // The keys are read in order: the child's JRD entry, then the child's group, then the group's
    // period for the mark's month. The period lookup needs the group, so the group is read first.
    // A missing or non-numeric value becomes 0 and goes into the next query as 0.
    DevEntryId = qint32(numberOf(LookupValue(QStringLiteral("select * from j_razw_det where IDch=%1;").arg(DevMarkChildId),
                                             QStringLiteral("JRD"))));
    DevEntryIds.second = qint32(numberOf(
        LookupValue(QStringLiteral("select * from child where IDch=%1;").arg(DevMarkChildId), QStringLiteral("idg"))));
    DevEntryIds.first = qint32(numberOf(LookupValue(QStringLiteral("select * from period_ozenki where idg=%1 and mes=%2;")
                                                        .arg(DevEntryIds.second)
                                                        .arg(DevMarkPeriod.first),
                                                    QStringLiteral("idperoz"))));
    // The record is the point row for that entry, indicator and period. It is opened as a dynaset,
    // and buildMemo reads its current row.
    RecordSql = QStringLiteral("select * from j_razw_det_point where JRD=%1  and  IDO=%2 and idperoz=%3;")
                    .arg(DevEntryId)
                    .arg(DevMarkIndicatorId)
                    .arg(DevEntryIds.first);
    if (Db)
        RecordRs = Db->openRecordset(RecordSql, jet::RecordsetType::Dynaset);
}

} // namespace editor
