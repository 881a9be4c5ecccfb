// Saving a vaccination: the checks of its three fields, the priviv row, the
// vaccines of a copied vaccination, and the editor's saved state. The row
// and the copied vaccines are stored together or not at all.
#include "vaccination/frmsprav2.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messagebox.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

namespace vaccination {

using namespace core;

namespace {

// Shown when the row to edit cannot be opened or put into edit mode. After it the editor switches
// to view only.
const QString kLockMessage = QStringLiteral(
    "Извините, но эта строка (или соседняя строка) данного справочника редактируется другим "
    "пользователем. Одновременное внесение изменений несколькими пользователями в одну строку "
    "может привести к порче данных. Попробуйте отредактировать строку в другое время. Сейчас "
    "возможен только просмотр.");

// Shows the text with an exclamation icon and an OK button, then puts focus back on the control
// that failed the check. A null focus is skipped.
void refuse(const QString &text, QWidget *focus)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
    if (focus)
        focus->setFocus();
}

// Reports a refused save by appending the error's number and description to a fixed message.
void saveFailed(const jet::Error &error)
{
    ui::messageBox(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в "
                                  "справочнике. Ошибка: ")
                       + QString::number(error.number) + QLatin1Char(' ') + error.description,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

// Blank or all-space input becomes Null, so an emptied field is stored as Null rather than as an
// empty string. Other text is stored trimmed.
jet::Value trimmedOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? jet::Value() : jet::Value(t);
}

// The error to report: the recordset's, else the database's, else a generic one.
jet::Error failureOf(const jet::Recordset *rs)
{
    jet::Error e = rs ? rs->lastError() : jet::Error{};
    if (!e.isError() && Db)
        e = Db->lastError();
    if (!e.isError())
        e = {jet::ErrGeneric, QStringLiteral("Не удалось сохранить строку.")};
    return e;
}

} // namespace

// Puts the row into edit mode. storeVaccination takes false to mean the row is held by another
// user.
bool FrmSprav2::lockRecord(jet::Recordset &recordset)
{
    return recordset.edit();
}

// Checks every field whose requirement is not 0, in layout order. It stops at the first failure,
// shows its message and puts focus on that control. Requirement 2 adds a check that the value is
// unique among the table's other rows.
bool FrmSprav2::checkFields()
{
    const QString table = KindTables(KindVaccinations);
    const QString key = KindKeyFields(KindVaccinations);
    for (int i = 0; i < int(FieldLayout.size()); ++i) {
        const VaccinationField &f = FieldLayout[std::size_t(i)];
        if (f.requirement == 0)
            continue;
        QWidget *control = GetFieldControl(i);
        // Type 1 is a list. It passes only with a selected item whose text is not blank.
        if (f.controlType == 1) {
            const ui::ComboBox *list = Cm1[std::size_t(i)];
            if (list->currentIndex() < 0 || list->currentText().trimmed().isEmpty()) {
                refuse(QStringLiteral("Необходимо обязательно выбрать строку в списке \"") + f.caption
                           + QStringLiteral("\"."),
                       control);
                return false;
            }
            continue;
        }
        // Only types 0 (single-line text) and 4 (multi-line text) are checked further. Every other
        // control type passes unchecked.
        if (f.controlType != 0 && f.controlType != 4)
            continue;
        const QString text = (f.controlType == 0 ? Text1[std::size_t(i)]->text()
                                                 : Text2[std::size_t(i)]->toPlainText())
                                 .trimmed();
        if (text.isEmpty()) {
            refuse(QStringLiteral("Необходимо обязательно заполнить поле \"") + f.caption + QStringLiteral("\"."),
                   control);
            return false;
        }
        if (f.requirement != 2)
            continue;
        // When editing, the row itself is excluded by its key, so keeping its own value is not a
        // duplicate. For VaccinationId 7 the tail reads " AND ((table.key)<>7)". A copy is a new
        // row, so the source row counts as a duplicate too.
        const QString exclusion = CopyMode ? QString()
                                           : QStringLiteral(" AND ((%1.%2)<>%3)").arg(table, key).arg(VaccinationId);
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=\"").arg(table, f.databaseField)
                            + SqlQuote(text) + QStringLiteral("\") ") + exclusion + QStringLiteral(");");
        const jet::Value found = LookupValue(sql, f.databaseField);
        // The match is checked again after upper-casing both sides. A value that differs from an
        // existing one only in letter case is therefore refused as well.
        if (!found.isNull() && found.toString().toUpper() == text.toUpper()) {
            refuse(QStringLiteral("Значение \"") + text + QStringLiteral("\" поля \"") + f.caption
                       + QStringLiteral("\" уже имеется в другой строке справочника. Измените введенное значение."),
                   control);
            return false;
        }
    }
    return true;
}

// Writes the row (and a copy's vaccines) in one transaction. False when the
// database refused: the message has been shown and nothing is stored.
bool FrmSprav2::storeVaccination(qint32 *newKey)
{
    // Without a database or a transaction nothing has been written yet, so only the message is
    // shown.
    if (!Db || !Db->beginTrans()) {
        saveFailed(failureOf(nullptr));
        return false;
    }
    // A new vaccination and a copy both get a new row. Only editing an existing vaccination opens
    // and locks its row.
    const bool fresh = VaccinationId == 0 || CopyMode;
    std::unique_ptr<jet::Recordset> rs;
    if (!fresh) {
        rs = Db->openRecordset(QStringLiteral("select * from priviv where idpr=%1;").arg(VaccinationId),
                               jet::RecordsetType::Dynaset);
        // A missing row is handled like a locked one: rollback, the lock message, and the editor
        // becomes view only.
        if (!rs || rs->eof() || !lockRecord(*rs)) {
            CloseRecordset(rs);
            Db->rollback();
            ui::messageBox(kLockMessage, ui::Buttons::Ok, ui::Icon::Exclamation);
            becomeReadOnly();
            return false;
        }
    } else {
        rs = Db->openRecordset(KindTables(KindVaccinations), jet::RecordsetType::Dynaset);
        if (!rs || !rs->addNew()) {
            // The error is read before CloseRecordset, which resets rs. This way the recordset's
            // own error can still be asked for.
            const jet::Error e = failureOf(rs.get());
            CloseRecordset(rs);
            Db->rollback();
            saveFailed(e);
            return false;
        }
    }
    MarkChanged();
    qint32 typeKey = 0;
    for (int i = 0; i < int(FieldLayout.size()); ++i) {
        const VaccinationField &f = FieldLayout[std::size_t(i)];
        const auto at = std::size_t(i);
        // Each field is written from its control by type. Text fields go through trimmedOrNull,
        // and lists store the key of their selected item.
        if (f.controlType == 0)
            rs->setField(f.databaseField, trimmedOrNull(Text1[at]->text()));
        else if (f.controlType == 4)
            rs->setField(f.databaseField, trimmedOrNull(Text2[at]->toPlainText()));
        else if (f.controlType == 1) {
            const qint32 k = Cm1[at]->itemKey(Cm1[at]->currentIndex());
            rs->setField(f.databaseField, jet::Value(int(k)));
            // The key of the list bound to type_priv (matched without case) is kept for GroupId.
            // GroupId is set only after the commit.
            if (f.databaseField.compare(QLatin1String("type_priv"), Qt::CaseInsensitive) == 0)
                typeKey = k;
        }
    }
    // The second list's selected key goes to LastTypeId here, before the update, so it is set even
    // if a later step fails.
    if (Cm1.size() > 1 && Cm1[1] && Cm1[1]->currentIndex() >= 0)
        LastTypeId = Cm1[1]->itemKey(Cm1[1]->currentIndex());
    // cancelUpdate drops the pending add or edit before the recordset is closed and the
    // transaction rolled back.
    if (!rs->update()) {
        const jet::Error e = failureOf(rs.get());
        rs->cancelUpdate();
        CloseRecordset(rs);
        Db->rollback();
        saveFailed(e);
        return false;
    }
    // A new row's key is read back after update, once the database has assigned its counter. An
    // edited row keeps VaccinationId.
    const qint32 key = fresh ? qint32(rs->field(KindKeyFields(KindVaccinations)).toInt()) : VaccinationId;
    CloseRecordset(rs);

    if (CopyMode) {
        // The copy takes over the source's vaccines; the source keeps its own.
        auto source = Db->openRecordset(QStringLiteral("Select * from med_priv where idpr=%1;").arg(VaccinationId),
                                        jet::RecordsetType::Snapshot);
        auto target = Db->openRecordset(QStringLiteral("med_priv"), jet::RecordsetType::Dynaset);
        bool copied = source && target;
        // The loop stops at the first vaccine that fails to be added, set or updated. An empty
        // source copies nothing and still succeeds.
        for (; copied && !source->eof(); source->moveNext()) {
            copied = target->addNew() && target->setField(QStringLiteral("idpr"), jet::Value(int(key)))
                     && target->setField(QStringLiteral("idm"), source->field(QStringLiteral("idm")))
                     && target->update();
        }
        if (!copied) {
            const jet::Error e = failureOf(target.get());
            CloseRecordset(source);
            CloseRecordset(target);
            Db->rollback();
            saveFailed(e);
            return false;
        }
        CloseRecordset(source);
        CloseRecordset(target);
    }
    // A failed commit is rolled back too, so neither the row nor the copied vaccines remain.
    if (!Db->commitTrans()) {
        const jet::Error e = failureOf(nullptr);
        Db->rollback();
        saveFailed(e);
        return false;
    }
    // GroupId and the caller's key change only after everything is committed.
    GroupId = typeKey;
    *newKey = key;
    return true;
}

// Turns the editor into a viewer. Every text field becomes read-only, and every list, the OK
// button and all toolbar actions are disabled.
void FrmSprav2::becomeReadOnly()
{
    IsReadOnly = true;
    for (QLineEdit *e : Text1) {
        if (e)
            e->setReadOnly(true);
    }
    for (QPlainTextEdit *e : Text2) {
        if (e)
            e->setReadOnly(true);
    }
    for (ui::ComboBox *c : Cm1) {
        if (c)
            c->setEnabled(false);
    }
    Ok->setEnabled(false);
    for (QAction *a : Toolbar1->actions())
        a->setEnabled(false);
    // Nothing can be stored now, so closing asks nothing.
    IsChanged = false;
    // A title ending in a star loses its last two characters: the star and the one before it.
    if (windowTitle().endsWith(QLatin1Char('*')))
        setWindowTitle(windowTitle().chopped(2));
}

// Stores only when something changed and both the checks and the store pass. An unchanged editor
// skips both and still closes with a positive result. A failed check or store returns early and
// leaves IsChanged, CopyMode and the title as they were.
void FrmSprav2::SaveVaccination()
{
    // In view-only mode nothing happens, and DialogResultFlag is not set either.
    if (IsReadOnly)
        return;
    if (IsChanged) {
        if (!checkFields())
            return;
        qint32 key = 0;
        if (!storeVaccination(&key))
            return;
        // After a copy is stored, the editor points at the new row.
        VaccinationId = key;
        osbn = true;
    }
    IsChanged = false;
    // Clearing CopyMode makes a second save edit the stored copy instead of creating another one.
    CopyMode = false;
    if (windowTitle().endsWith(QLatin1Char('*')))
        setWindowTitle(windowTitle().chopped(2));
    DialogResultFlag = true;
}

} // namespace vaccination
