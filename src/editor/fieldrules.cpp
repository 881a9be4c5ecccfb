// The field rules of the record editor that its load applies and that the
// user's edits run again: change marking, enabling of dependent fields, the
// children, birth-date, age, stock batch and expiry helpers.
#include "editor/frmsd1.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/registry.h"
#include "core/routines.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/settings.h"
#include "platform/ui/yearspinner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <cmath>

namespace editor {

using namespace core;

void frmSD1::connectField(int i)
{
    // Each control that exists at index i is wired to its handler, with i captured. Typed edits of
    // a list reach Cm1_Change only when the list has a line edit. Date and time pickers share
    // DT1_Change.
    if (ui::ComboBox *list = Cm1.at(i)) {
        connect(list, &QComboBox::currentIndexChanged, this, [this, i] { Cm1_Click(i); });
        if (list->lineEdit())
            connect(list->lineEdit(), &QLineEdit::textEdited, this, [this, i] { Cm1_Change(i); });
    }
    if (QCheckBox *box = Ch1.at(i))
        connect(box, &QCheckBox::toggled, this, [this, i] { Ch1_Click(i); });
    if (ui::DatePicker *date = DT1.at(i))
        connect(date, &ui::DatePicker::dateChanged, this, [this, i] { DT1_Change(i); });
    if (QTimeEdit *time = DT1Time.at(i))
        connect(time, &QTimeEdit::timeChanged, this, [this, i] { DT1_Change(i); });
    if (QLineEdit *text = Text1.at(i))
        connect(text, &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
    if (QPlainTextEdit *memo = Text2.at(i))
        connect(memo, &QPlainTextEdit::textChanged, this, [this, i] { Text2_Change(i); });
    if (ui::YearSpinner *year = Text3.at(i))
        connect(year, &QSpinBox::valueChanged, this, [this, i] { Text3_Change(i); });
}

void frmSD1::MarkModified()
{
    // The marker is added only once. It is added whenever IsModified is still false, so the flag
    // and the title's " *" are set together.
    if (IsModified && windowTitle().contains(QLatin1Char('*')))
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" *"));
    IsModified = true;
}

void frmSD1::Text1_Change(int i)
{
    // Events fired while the editor loads are ignored. After loading, the text is compared with
    // the tag set from the loaded value. Typing the original text back does not clear the mark.
    if (!IsLoading && fieldText(i) != Tag(i))
        MarkModified();
}

void frmSD1::Text2_Change(int i)
{
    if (!IsLoading && fieldText(i) != Tag(i))
        MarkModified();
}

void frmSD1::Text3_Change(int i)
{
    if (!IsLoading && fieldText(i) != Tag(i))
        MarkModified();
}

void frmSD1::DismissalEnabling()
{
    // A staff member who is not dismissed has no dismissal date.
    const bool dismissed = isChecked(7);
    // Field 7's check box enables the dismissal date in field 8. Unchecking it also empties that
    // date.
    setFieldEnabled(8, dismissed);
    if (!dismissed)
        setFieldDate(8, QDate());
}

void frmSD1::ExaminationEnabling()
{
    auto field = [this](const char16_t *caption) { return FieldIndexByCaption(QString::fromUtf16(caption)); };
    // These are found by caption, so they do not depend on field order.
    const int found = field(u"Выявлено");
    const bool lice = isChecked(field(u"Осмотр на педикулез"));
    setFieldEnabled(found, lice);
    // The found box is cleared before it is read below. Unchecking the lice examination therefore
    // also disables and empties both count fields.
    if (!lice)
        setChecked(found, false);
    const bool foundChecked = isChecked(found);
    for (int f : {field(u"Сухие"), field(u"Живые")}) {
        setFieldEnabled(f, foundChecked);
        if (!foundChecked)
            setFieldText(f, QString());
    }
    const int skin = field(u"Состояние кожи");
    const bool skinChecked = isChecked(field(u"Осмотр на кожные заболевания"));
    setFieldEnabled(skin, skinChecked);
    if (!skinChecked)
        setFieldText(skin, QString());
}

void frmSD1::MedCheckEnabling()
{
    auto field = [this](const char16_t *caption) { return FieldIndexByCaption(QString::fromUtf16(caption)); };
    const struct {
        const char16_t *box;
        std::initializer_list<const char16_t *> members;
    } groups[] = {
        {u"Анализ на яйца гельминтов", {u"Результат", u"Дата сдачи анализа", u"Дата следующей сдачи анализа"}},
        {u"Санминимум", {u"Дата прохождения", u"Дата следующего прохождения"}},
        {u"Флюрография", {u"Результат флюрографии", u"Дата прохождения флюрографии"}},
    };
    // Each check box only enables or disables its member fields. Their values stay as they are
    // when it is unchecked.
    for (const auto &group : groups) {
        const bool on = isChecked(field(group.box));
        for (const char16_t *member : group.members)
            setFieldEnabled(field(member), on);
    }
}

void frmSD1::ChildReleaseFields()
{
    const bool released = listIndex(20) >= 0 && listKey(20) != 0;
    // Only the text of field 22 is emptied. The dates in fields 23 and 24 are only disabled here;
    // storedRecordDate shows them empty at load.
    if (!released)
        setFieldText(22, QString());
    for (int f : {22, 23, 24})
        setFieldEnabled(f, released);
}

void frmSD1::ChB(bool allSections, int index)
{
    auto field = [this](const char16_t *caption) { return FieldIndexByCaption(QString::fromUtf16(caption)); };
    const int exam = field(u"Обследование");
    const int heads[] = {field(u"Лечение"), field(u"Контрольное обследование"), field(u"Повторное лечение")};
    const int memberCounts[] = {3, 2, 3};
    // The examination label takes the width of the treatment heading label and is centred
    // vertically.
    if (Label1.at(exam) && Label1.at(heads[0])) {
        QRect geometry = Label1.at(exam)->geometry();
        geometry.setWidth(Label1.at(heads[0])->width());
        Label1.at(exam)->setGeometry(geometry);
        Label1.at(exam)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // On a full pass, each heading is made bold and its check box is set from the stored column. A
    // record id of 0 leaves all three unchecked.
    if (allSections) {
        for (int head : heads) {
            if (QLabel *label = Label1.at(head)) {
                QFont bold = label->font();
                bold.setBold(true);
                label->setFont(bold);
            }
            setChecked(head, RecordId != 0 && storedValue(Layout.FieldDbNames.at(head)).toBool());
        }
    }
    for (int s = 0; s < 3; ++s) {
        if (!allSections && heads[s] != index)
            continue;
        const bool on = isChecked(heads[s]);
        // A section's members are the fields right after its heading: 3, 2 and 3 of them. For
        // example, a heading at field 10 governs fields 11 to 13, cut off at the field count.
        for (int m = heads[s] + 1; m <= heads[s] + memberCounts[s] && m < fieldCount(); ++m) {
            setFieldEnabled(m, on);
            // Values are emptied only on a full pass. A single heading toggled by the user
            // disables its members but keeps what they hold.
            if (on || !allSections)
                continue;
            // A stage that did not take place shows nothing.
            if (Cm1.at(m))
                Cm1.at(m)->chooseNothing();
            else if (DT1.at(m))
                setFieldDate(m, QDate());
            else
                setFieldText(m, QString());
        }
    }
}

void frmSD1::RefillChildrenOfGroup()
{
    const int kind = EditorKind;
    // For these three journals, the group list is list 1 and the children list is list 2. For the
    // rest they are lists 0 and 1.
    const int groupList =
        (kind == KindVaccinationJournal || kind == KindReactionJournal || kind == KindOralSanitationJournal) ? 1 : 0;
    const int childList = groupList + 1;
    if (listIndex(groupList) >= 0 && childList < int(Cm1.size()) && Cm1.at(childList)) {
        // GroupId takes the chosen group's key before the children list is refilled.
        GroupId = listKey(groupList);
        FillList(Cm1.at(childList), LsChildrenOfGroup);
    }
    // Field 2's text is emptied whenever this runs, even without a group choice.
    if (2 < int(Text1.size()) && Text1.at(2))
        setFieldText(2, QString());
}

void frmSD1::dateCnh()
{
    const int kind = EditorKind;
    const int childList =
        (kind == KindVaccinationJournal || kind == KindReactionJournal || kind == KindOralSanitationJournal) ? 2 : 1;
    if (childList >= int(Cm1.size()) || !Cm1.at(childList))
        return;
    // The chosen child is remembered before the refill and chosen again afterwards by key. If that
    // child is no longer in the list, or nothing was chosen, the list ends with no choice.
    const bool chosen = listIndex(childList) >= 0;
    const qint32 child = listKey(childList);
    FillList(Cm1.at(childList), LsChildrenOfGroup);
    if (!chosen || !SelectByKey(childList, child, IsLoading))
        Cm1.at(childList)->chooseNothing();
    // During loading, an empty choice is recorded in the tag as "-1", the loaded state of that
    // list.
    if (IsLoading && listIndex(childList) < 0)
        setTag(childList, QStringLiteral("-1"));
}

// The date of birth of the child chosen in the list; Null when none is chosen.
static jet::Value birthOfChosenChild(const frmSD1 &e, int list)
{
    // This returns a Null value when nothing is chosen, without running a query.
    if (e.listIndex(list) < 0)
        return {};
    return LookupValue(QStringLiteral("select * from child where idch=%1;").arg(e.listKey(list)), QStringLiteral("date_ofbirth"));
}

void frmSD1::ShowBirthDate(int listIndexOfChild, int textIndex)
{
    const jet::Value birth = birthOfChosenChild(*this, listIndexOfChild);
    setFieldText(textIndex, birth.isNull() ? QString() : birth.toString());
}

void frmSD1::ShowChildAge(int listIndexOfChild, int textIndex)
{
    // The field is emptied first, so it stays empty when no child is chosen.
    setFieldText(textIndex, QString());
    if (listIndex(listIndexOfChild) < 0)
        return;
    const jet::Value birth = birthOfChosenChild(*this, listIndexOfChild);
    // The tuberculosis referral journal counts the age as of its field 5 date. Every other kind
    // counts it as of today. A birth value that is not a date is passed on as a null QDate.
    const QDate asOf = EditorKind == KindTuberculosisReferralJournal ? dateValue(5) : ui::today();
    setFieldText(textIndex, AgeText(birth.isDate() ? birth.toDate() : QDate(), asOf));
}

void frmSD1::ShowStorageRowInfo(int batchListIndex)
{
    // The two fields after the batch list are emptied first, so a batch without a choice leaves
    // them empty.
    setFieldText(batchListIndex + 1, QString());
    setFieldText(batchListIndex + 2, QString());
    if (listIndex(batchListIndex) < 0)
        return;
    const QString sql = QStringLiteral("select date_realization, zshname from storage left join zavod on storage.IDZ=zavod.IDZ "
                                       "where storage.id = %1; ")
                            .arg(listKey(batchListIndex));
    // The same query runs once per column. zshname goes to the first field after the list and
    // date_realization to the second.
    setFieldText(batchListIndex + 1, LookupValue(sql, QStringLiteral("zshname")).toString());
    setFieldText(batchListIndex + 2, LookupValue(sql, QStringLiteral("date_realization")).toString());
}

void frmSD1::ShowStockRemainder()
{
    // The balance of the batch the line takes from, as of today.
    const QDate asOf = AsOfDate;
    // AsOfDate is set to today only while the stock queries are rebuilt. It is restored at once,
    // so lists filled later still use the editor's date.
    AsOfDate = ui::today();
    RecreateStockQueries(std::nullopt);
    AsOfDate = asOf;
    const jet::Value rest = LookupValue(QStringLiteral("select * from ostatokStor where id=%1;").arg(listKey(0)),
                                        QStringLiteral("ostatok"));
    setFieldText(1, rest.isNull() ? QString() : rest.toString());
}

void frmSD1::ExpiryDateDefault()
{
    if (EditorKind != KindReceipts && EditorKind != KindStock)
        return;
    const jet::Value received =
        LookupValue(QStringLiteral("select rdate from receipt where id=%1;").arg(DocumentId), QStringLiteral("rdate"));
    // The base date is the receipt's rdate, or today when that is not a date.
    QDate date = received.isDate() ? received.toDate() : ui::today();
    if (listIndex(0) >= 0) {
        const QString sql = QStringLiteral("select time_storage,time_period from meds where IDM=%1;").arg(listKey(0));
        const jet::Value amountValue = LookupValue(sql, QStringLiteral("time_storage"));
        const jet::Value unit = LookupValue(sql, QStringLiteral("time_period"));
        // An empty stored storage time keeps the base date. Otherwise the amount is added in the
        // unit given by time_period.
        if (!(amountValue.isText() && amountValue.toString().isEmpty())) {
            const double amount = amountValue.toDouble();
            const int whole = int(amount);
            switch (int(unit.toInt())) {
            // Hours are turned into whole days, rounded half away from zero: 36 hours gives 1.5,
            // which becomes 2 days. The other units drop any fraction, so 1.5 months adds one
            // month.
            case 1: date = date.addDays(qint64(std::llround(amount / 24.0))); break;
            case 2: date = date.addDays(whole); break;
            case 3: date = date.addDays(7 * whole); break;
            case 4: date = date.addMonths(whole); break;
            case 5: date = date.addYears(whole); break;
            default: return;   // no unit: the date stays as it is
            }
        }
    }
    // This is reached with the base date when no medicine is chosen or the storage time is empty.
    // An unknown unit returns before it, leaving field 4 untouched.
    setFieldDate(4, date);
}

} // namespace editor
