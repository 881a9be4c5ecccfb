// SaveHeader: the checks of the header fields, the rules of a dispensary
// registration, and the writing of the header row.
#include "stock/frmpfsch.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTime>

namespace stock {

using namespace core;

namespace {

// Wraps text in double quotes for messages and SQL literals. It quotes nothing inside the text, so
// SQL values pass through SqlQuote first.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Builds a Jet date literal with the month first, whatever the locale: two-digit month and day,
// four-digit year, between '#' signs.
QString jetDate(const QDate &date)
{
    return QLatin1Char('#') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
}

// Class 1 takes any number ui::parseNumber accepts. Class 2 needs a nonzero number: "5" becomes
// "05" and passes, "0" becomes "00" and fails, and unreadable text falls back to 0 and fails.
// Class 3 needs an H:mm time, so "9:05" passes and "25:00" fails. Every other class accepts
// anything.
bool passesInputClass(const QString &value, int inputClass)
{
    switch (inputClass) {
    case 1:
        return ui::parseNumber(value).has_value();
    case 2:
        return ui::parseNumber(QStringLiteral("0") + value).value_or(0) != 0;
    case 3:
        return QTime::fromString(value, QStringLiteral("H:mm")).isValid();
    default:
        return true;
    }
}

} // namespace

// Shows the message and focuses the widget only if it is enabled. It always returns false, so
// callers can return its result directly.
bool frmPFSch::refuseField(const QString &text, QWidget *focus, bool critical)
{
    ui::messageBox(text, ui::Buttons::Ok, critical ? ui::Icon::Critical : ui::Icon::Exclamation);
    if (focus && focus->isEnabled())
        focus->setFocus();
    return false;
}

// Walks the header fields in layout order and stops at the first one refused. required 0 skips the
// field, 1 requires it to be filled and valid, and 2 also requires its value to be unused by any
// other row of the table.
bool frmPFSch::FieldChecks()
{
    const QString table = KindTables(FormKind);
    const QString key = KindKeyFields(FormKind);
    for (int k = 0; k < Layout.HeaderCaptions.size(); ++k) {
        const int required = Layout.HeaderRequired.at(k);
        if (required == 0)
            continue;
        const QString caption = Layout.HeaderCaptions.at(k);
        // A combo box needs a chosen item with non-blank text. It gets no class or uniqueness
        // check.
        if (ui::ComboBox *c = Cm1.at(k)) {
            if (c->isNothingChosen() || c->currentText().trimmed().isEmpty())
                return refuseField(QStringLiteral("Необходимо обязательно выбрать строку в списке ") + quoted(caption)
                                       + QLatin1Char('.'),
                                   c);
            continue;
        }
        // Fields without a line edit, such as check boxes and date pickers, are not checked here.
        QLineEdit *t = Text1.at(k);
        if (!t)
            continue;
        QString value = t->text().trimmed();
        if (value.isEmpty())
            return refuseField(QStringLiteral("Необходимо обязательно заполнить поле ") + quoted(caption)
                                   + QLatin1Char('.'),
                               t);
        const int inputClass = Layout.HeaderInputClasses.at(k);
        if (!passesInputClass(value, inputClass))
            return refuseField(QStringLiteral("Значение ") + quoted(value) + QStringLiteral(" поля ") + quoted(caption)
                                   + QStringLiteral(" некорректно. Измените введенное значение."),
                               t);
        if (required != 2)
            continue;
        const QString field = Layout.HeaderFields.at(k);
        // Loops because a renumbered value must be checked again.
        for (;;) {
            // A stored document is not compared with its own row. A copy has no row of its own
            // yet, so no row is excluded.
            const QString exclusion = CopyMode ? QString()
                                               : QStringLiteral(" AND ((") + table + QLatin1Char('.') + key
                                                     + QStringLiteral(")<>") + QString::number(DocumentId)
                                                     + QLatin1Char(')');
            // Class 1 values are compared as numbers, and all others as quoted strings.
            const QString literal = inputClass == 1 ? QString::number(ui::parseNumber(value).value_or(0))
                                                    : quoted(SqlQuote(value));
            const jet::Value found = LookupValue(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE (((")
                                                     + table + QLatin1Char('.') + field + QStringLiteral(")=") + literal
                                                     + QStringLiteral(") ") + exclusion + QStringLiteral(");"),
                                                 field);
            // Numbers match by equal value. Text matches regardless of case.
            bool taken = false;
            if (inputClass == 1)
                taken = !found.isNull() && !found.toString().isEmpty()
                        && found.toDouble() == ui::parseNumber(value).value_or(0);
            else
                taken = !found.isNull() && found.toString().compare(value, Qt::CaseInsensitive) == 0;
            if (!taken)
                break;
            // A copy, or a new write-off made at opening, takes the next free
            // number by itself.
            if (inputClass != 1 && (CopyMode || (FormKind == KindWriteOffs && DocumentId == 0))) {
                // A taken "15" becomes "151" and is looked up again. Class 1 duplicates are
                // refused instead.
                value += QLatin1Char('1');
                t->setText(value);
                continue;
            }
            return refuseField(QStringLiteral("Значение ") + quoted(value) + QStringLiteral(" поля ") + quoted(caption)
                                   + QStringLiteral(" уже имеется в другом документе. Измените введенное значение."),
                               t);
        }
    }
    return true;
}

// Applies the dispensary registration rules. If any of the four controls found by caption is
// missing, no rule is checked and the save goes on.
bool frmPFSch::RegistrationRules()
{
    const int childField = FieldIndexByCaption(QStringLiteral("Фамилия, имя, отчество"));
    const int illField = FieldIndexByCaption(QStringLiteral("Диагноз"));
    const int beginField = FieldIndexByCaption(QStringLiteral("Дата постановки на учет"));
    const int endField = FieldIndexByCaption(QStringLiteral("Дата снятия с учета"));
    ui::ComboBox *childList = Cm1.at(childField);
    ui::ComboBox *illList = Cm1.at(illField);
    ui::DatePicker *beginPicker = DT1.at(beginField);
    ui::DatePicker *endPicker = DT1.at(endField);
    if (!childList || !illList || !beginPicker || !endPicker)
        return true;
    // The child and the diagnosis enter the SQL as their combo item keys.
    const QString child = QString::number(childList->itemKey(childList->currentIndex()));
    const QString ill = QString::number(illList->itemKey(illList->currentIndex()));
    const QString childName = childList->currentText();
    const QString illName = illList->currentText();
    const QDate begin = beginPicker->date();
    const QDate end = endPicker->date();
    // An enabled end picker marks a closed registration. An open one ignores its end date.
    const bool closed = endPicker->isEnabled();
    const QString id = QString::number(DocumentId);
    const QString b = jetDate(begin);

    // Another registration of the same child and disease in this period. A
    // closed registration only meets those that begin before its end.
    const QString later = closed ? QStringLiteral("(datebeg >= ") + b + QStringLiteral(" and datebeg < ") + jetDate(end)
                                       + QLatin1Char(')')
                                 : QStringLiteral("datebeg >= ") + b;
    // Refuses when another record of the same child and diagnosis begins inside this period, or
    // began on or before this begin and ends after it. For example, a record from day 1 to day 10
    // blocks a new one starting on day 5. Records with no end fail the dateend comparison here and
    // are caught by the open-record check below.
    if (CountRows(QStringLiteral("select * from J_DISP where idjd <> ") + id + QStringLiteral(" and idch = ") + child
                  + QStringLiteral(" and idi = ") + ill + QStringLiteral(" and ( ") + later
                  + QStringLiteral(" or (datebeg <= ") + b + QStringLiteral(" and dateend > ") + b
                  + QStringLiteral("));"))
        > 0)
        return refuseField(QStringLiteral("В диспансерном журнале уже есть запись о ") + quoted(childName)
                               + QStringLiteral(" с диагонозом ") + quoted(illName)
                               + QStringLiteral(" на данный период времени. "),
                           nullptr, true);

    // Yes, the default, accepts the future date. No focuses the picker and refuses the save.
    auto laterThanToday = [this](const QString &caption, ui::DatePicker *picker) {
        const ui::Button answer =
            ui::messageBox(QStringLiteral("Значение поля ") + quoted(caption)
                               + QStringLiteral(" больше текущей даты. Все равно сохранить? \"Да\" - сохранить, "
                                                "\"Нет\" - изменить значение."),
                           ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes);
        if (answer == ui::Button::Yes)
            return true;
        picker->setFocus();
        return false;
    };
    if (closed) {
        // Control visits in years after the end year block closing the registration.
        if (CountRows(QStringLiteral("select * from J_DISP_WAS where idjd = ") + id
                      + QStringLiteral(" and Year(years) > ") + QString::number(end.year()) + QLatin1Char(';'))
            > 0)
            return refuseField(QStringLiteral("В диспансерном журнале есть записи о контрольных явках. Измените \"Дата "
                                              "снятия с учета\" или удалите данные контрольных явок за года большие "
                                              "\"Дата снятия с учета\"."),
                               endPicker, true);
        // An end equal to the begin is refused too.
        if (end <= begin)
            return refuseField(QStringLiteral("Некорректно заполнено поле \"Дата снятия с учета\". \"Дата снятия с "
                                              "учета\" должна быть больше \"Дата постановки на учет\"."),
                               nullptr, true);
        if (end > ui::today() && !laterThanToday(Layout.HeaderCaptions.at(endField), endPicker))
            return false;
    }
    // A future begin date is confirmed for open and closed registrations alike.
    if (begin > ui::today() && !laterThanToday(Layout.HeaderCaptions.at(beginField), beginPicker))
        return false;
    // Only a stored registration can have visits. The lookup runs on the visit years in ascending
    // order. A begin year later than that year is refused; the same year is allowed.
    if (DocumentId > 0) {
        const qint64 firstYear = LookupValue(QStringLiteral("select year(Years) as y from J_DISP_WAS where IDJD = ") + id
                                                 + QStringLiteral(" order by year(Years) asc;"),
                                             QStringLiteral("y"))
                                     .toInt();
        if (firstYear > 0 && begin.year() > firstYear)
            return refuseField(QStringLiteral("Значение поля \"Дата постановки на учет\" некорректно. Существуют данные "
                                              "о \"Контрольных явках\" за раний период времени. Измените \"Дата "
                                              "постановки на учет\" или удалите данные контрольных явок за года "
                                              "меньшие \"Дата постановки на учет\"."),
                               beginPicker, true);
    }
    // Any other open record of the same child and diagnosis blocks the save. IDJD <> id leaves out
    // this registration.
    if (CountRows(QStringLiteral("select * from J_DISP where IDJD <>") + id + QStringLiteral(" and idi = ") + ill
                  + QStringLiteral(" and idch = ") + child + QStringLiteral(" and DateEnd is null;"))
        > 0)
        return refuseField(QStringLiteral("Ребенок ") + quoted(childName) + QStringLiteral(" еще не снят с учета с "
                                                                                           "диагнозом ")
                               + quoted(illName) + QLatin1Char('.'),
                           illList, true);
    return true;
}

void frmPFSch::SaveHeader()
{
    // A date still being typed is taken first: it may be the change.
    if (!ui::commitTypedDates(DT1)) {
        // The outcome is read from DialogResultFlag. If a typed date cannot be taken, nothing is
        // checked or written.
        DialogResultFlag = false;
        return;
    }
    // With nothing changed, DialogResultFlag keeps its previous value.
    if (!IsChanged)
        return;
    // Cleared before the checks, so any refusal reports failure.
    DialogResultFlag = false;
    if (!FieldChecks())
        return;
    if (FormKind == KindDispensaryJournal && !RegistrationRules())
        return;
    // The changed and saved flags move only after the row is stored.
    if (WriteHeader()) {
        IsChanged = false;
        IsHeaderSaved = true;
        DialogResultFlag = true;
    }
}

// Writes the header row in one transaction; false (and nothing stored,
// DocumentId unchanged) when the database refuses it.
bool frmPFSch::WriteHeader()
{
    const QString table = KindTables(FormKind);
    const QString key = KindKeyFields(FormKind);
    // Inserts for a document without a row or for a copy. Otherwise it edits the row found by key.
    const bool isNew = DocumentId == 0 || CopyMode;
    if (!Db)
        return false;
    Db->beginTrans();
    std::unique_ptr<jet::Recordset> rs =
        isNew ? Db->openRecordset(table, jet::RecordsetType::Dynaset)
              : Db->openRecordset(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + key
                                      + QLatin1Char('=') + QString::number(DocumentId) + QLatin1Char(';'),
                                  jet::RecordsetType::Dynaset);
    jet::Error failure;
    // failure takes the error from whichever object failed: the database when no recordset opened,
    // else the recordset.
    bool ok = rs && (isNew ? rs->addNew() : rs->edit());
    if (!rs)
        failure = Db->lastError();
    else if (!ok)
        failure = rs->lastError();
    // Runs only for an insert, before any field is set. A false result stops the write and keeps
    // its failure.
    if (ok && isNew)
        ok = KeepNewKeyClearOfLines(*Db, *rs, key, LinesOfDocument(FormKind), &failure);
    // Does nothing once ok is false, so only the first error is kept.
    auto set = [&](const QString &field, const jet::Value &value) {
        if (ok && !rs->setField(field, value)) {
            ok = false;
            failure = rs->lastError();
        }
    };
    // Fields with an empty name are skipped. A control is taken as line edit, combo box, check
    // box, then date picker. Blank text is stored as null, and a combo box stores its item key.
    for (int k = 0; ok && k < Layout.HeaderCaptions.size(); ++k) {
        const QString field = Layout.HeaderFields.at(k);
        if (field.isEmpty())
            continue;
        if (QLineEdit *t = Text1.at(k)) {
            const QString text = t->text().trimmed();
            set(field, text.isEmpty() ? jet::Value() : jet::Value(text));
        } else if (ui::ComboBox *c = Cm1.at(k)) {
            set(field, jet::Value(c->itemKey(c->currentIndex())));
        } else if (QCheckBox *b = Ch1.at(k)) {
            set(field, jet::Value(b->isChecked()));
        } else if (ui::DatePicker *d = DT1.at(k)) {
            // A null date is stored as null. In the dispensary journal, a disabled time-type
            // picker is stored as null too.
            const bool unset = d->date().isNull()
                               || (Layout.HeaderTypes.at(k) == HtTime && FormKind == KindDispensaryJournal
                                   && !d->isEnabled());
            set(field, unset ? jet::Value() : jet::Value(d->date()));
        }
    }
    // The dispensary journal writes no Sum or comment. A copy with its lines takes the source's
    // sum, and a non-number becomes 0. A new document starts at 0, and a stored one keeps its sum.
    if (FormKind != KindDispensaryJournal) {
        if (CopyMode && !IsLineCopyDeclined) {
            const jet::Value sum = LookupValue(QStringLiteral("select sum from ") + table + QStringLiteral(" where id=")
                                                   + QString::number(CopySourceId) + QLatin1Char(';'),
                                               QStringLiteral("sum"));
            set(QStringLiteral("Sum"), sum.isNumber() ? sum : jet::Value(0));
        } else if (DocumentId == 0)
            set(QStringLiteral("Sum"), jet::Value(0));
        const QString comment = Text4->text().trimmed();
        set(QStringLiteral("comment"), comment.isEmpty() ? jet::Value() : jet::Value(comment));
    }
    if (ok && !rs->update()) {
        ok = false;
        failure = rs->lastError();
    }
    // The key is read after update and before the recordset is closed.
    const qint32 newKey = ok ? qint32(rs->field(key).toInt()) : 0;
    rs.reset();
    // On failure DocumentId and CopyMode keep their values.
    if (!endTransaction(ok, failure))
        return false;
    if (isNew) {
        DocumentId = newKey;
        // Later saves of this window change the row just written.
        CopyMode = false;
    }
    return true;
}

} // namespace stock
