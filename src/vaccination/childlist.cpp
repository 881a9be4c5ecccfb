// The group entry's working list of children (table fakt): built from the
// selection of children, shown in the list, extended by hand through the
// record editor and thinned by removing rows.
#include "vaccination/frmpriv.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "vaccination/twipsplace.h"

#include <QAction>
#include <QRadioButton>
#include <QToolBar>

namespace vaccination {

using namespace core;

namespace {

// Jet expression for the display name: fam, then name_sh and otch, each after a space. otch sits
// inside the name_sh branch, so a null name_sh drops the patronymic too. It serves both as the fio
// column and in the group by.
const QString kFullName = QStringLiteral(
    "fam & iif(name_sh is null,\"\",\" \" & name_sh & iif(otch is null,\"\",\" \" & otch))");

void exclaim(const QString &text)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
}

// A null or empty value becomes one space. Each CR LF pair becomes a space, so a multi-line value
// fits one row.
QString cellText(const jet::Value &value)
{
    if (value.isNull() || value.toString().isEmpty())
        return QStringLiteral(" ");
    QString text = value.toString();
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// Birth-date filter in Jet #date# literals, with bounds from AgeBounds. The lower bound is
// exclusive and the upper inclusive: for day D of year Y with age 2, it keeps births after D of
// Y−3 up to and including D of Y−2.
QString ageCondition(const QDate &on, int age)
{
    const auto [lower, upper] = AgeBounds(on, age);
    return QStringLiteral(" and date_ofbirth>#") + jetDate(lower) + QStringLiteral("# and date_ofbirth<=#")
           + jetDate(upper) + QLatin1Char('#');
}

} // namespace

// The query of the children the selection lists; empty with *complete
// false when a choice is missing (the message has been shown).
QString frmPriv::childQuery(bool *complete)
{
    *complete = false;
    // One of the three options must be checked; otherwise no query is built.
    if (!Option1->isChecked() && !Option2->isChecked() && !Option3->isChecked()) {
        exclaim(QStringLiteral("Необходимо выбрать параметр выборки детей!"));
        return {};
    }
    // A checked age or group option needs a current entry in its list; otherwise the prompt is
    // shown and focus goes to that list.
    if (Option2->isChecked() && Cm2[0]->currentIndex() < 0) {
        exclaim(QStringLiteral("Пожалуйста, выберите возраст!"));
        Cm2[0]->setFocus();
        return {};
    }
    if (Option3->isChecked() && Cm2[1]->currentIndex() < 0) {
        exclaim(QStringLiteral("Пожалуйста, выберите группу!"));
        Cm2[1]->setFocus();
        return {};
    }
    *complete = true;
    const int age = Cm2[0]->itemKey(Cm2[0]->currentIndex());
    const QString group = QString::number(Cm2[1]->itemKey(Cm2[1]->currentIndex()));
    const QString select = QStringLiteral("select ") + kFullName + QStringLiteral(" as fio, gname, child.idch from ");
    if (kind == KindVaccinationJournal) {
        // With no disease chosen in field 0, the query is empty but *complete stays true, so
        // BuildChildList stops silently with fakt already emptied.
        if (!listChosenAt(0))
            return {};
        // The children whose vaccination is planned for the day it is done
        // on; that day also decides the ages.
        const QDate fact = dateAt(InputIndexByCaption(QStringLiteral("Дата факта")));
        if (!fact.isValid())
            return {};
        const QString v = QString::number(listKey(0));
        QString sql = select + QStringLiteral("j_priviv, child, groupp where idpr = ") + v;
        // Only not-done plan records (done = 0) of children with status 0, planned for exactly the
        // fact day. The group option narrows this to one group, and the age option to the age
        // counted on that day.
        if (Option3->isChecked()) {
            sql += QStringLiteral(" and done = 0 and jpdate1=#") + jetDate(fact)
                   + QStringLiteral("# and child.idch=j_priviv.idch and groupp.idg=child.idg and status=0 and "
                                    "groupp.idg = ")
                   + group;
        } else {
            sql += QStringLiteral(" and done = 0 and child.idch=j_priviv.idch and groupp.idg=child.idg and status=0 "
                                  "and jpdate1=#")
                   + jetDate(fact) + QLatin1Char('#');
            if (Option2->isChecked())
                sql += ageCondition(fact, age);
        }
        // Grouping by group, name and id merges a child with several matching plan records into
        // one row.
        return sql + QStringLiteral(" group by gname,") + kFullName + QStringLiteral(",child.idch ");
    }
    // Ages are counted on each kind's own date field: index 1 for the reaction journal (Дата
    // факта) and the parasite test journal (Дата), and index 0 for the others.
    const int dateIndex =
        (kind == KindReactionJournal || kind == KindParasiteTestJournal) ? 1 : 0;
    const QDate on = dateAt(dateIndex);
    if (Option1->isChecked())
        return select + QStringLiteral("child, groupp where status = 0 and groupp.idg=child.idg");
    if (Option2->isChecked())
        return select + QStringLiteral("child, groupp where status = 0") + ageCondition(on, age)
               + QStringLiteral(" and groupp.idg=child.idg ;");
    return select + QStringLiteral("child, groupp where status = 0 and groupp.idg = ") + group
           + QStringLiteral(" and groupp.idg=child.idg;");
}

// Rebuilds fakt from the current selection inside one transaction, copying idch, gname and fio of
// each row. Every caller follows it with ref(), which shows fakt.
void frmPriv::BuildChildList()
{
    if (!Db)
        return;
    // fakt is emptied before the query is checked, so a missing choice leaves an empty list rather
    // than the previous one.
    if (CountRows(QStringLiteral("select * from fakt")) > 0)
        Db->execute(QStringLiteral("DELETE fakt.* From fakt;"));
    bool complete = false;
    const QString sql = childQuery(&complete);
    if (sql.isEmpty())
        return;
    // A first row without IDCH counts as no match. The vaccination journal skips this check and
    // gets an empty list with no message.
    if (kind != KindVaccinationJournal && LookupValue(sql, QStringLiteral("IDCH")).toString().isEmpty()) {
        exclaim(QStringLiteral("Нет детей, удовлетворяющих заданным условиям!"));
        return;
    }
    auto source = Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    auto target = Db->openRecordset(QStringLiteral("select * from fakt"), jet::RecordsetType::Dynaset);
    // If either recordset did not open, nothing is copied and fakt stays empty.
    if (!source || !target) {
        CloseRecordset(source);
        CloseRecordset(target);
        return;
    }
    Db->beginTrans();
    bool written = true;
    // The loop ends at the first failed write. The && chain skips that row's remaining fields, and
    // written = false leads to rollback.
    for (; written && !source->eof(); source->moveNext()) {
        written = target->addNew() && target->setField(QStringLiteral("idch"), source->field(QStringLiteral("idch")))
                  && target->setField(QStringLiteral("gname"), source->field(QStringLiteral("gname")))
                  && target->setField(QStringLiteral("fio"), source->field(QStringLiteral("fio"))) && target->update();
    }
    CloseRecordset(source);
    CloseRecordset(target);
    // A working list is whole or empty; a list that could not be saved
    // says why rather than showing as empty.
    if (!written)
        Db->rollback();
    else if (!Db->commitTrans())
        exclaim(QStringLiteral("Ошибка: ") + QString::number(Db->lastError().number) + QLatin1Char(' ')
                + Db->lastError().description);
}

// Reloads Спр from fakt with an empty first column, then group, name and id; the id is the key
// column set in load. The first row becomes current and selected.
void frmPriv::ref()
{
    // In the vaccination journal with no disease chosen, the old rows are kept, not cleared.
    if (kind == KindVaccinationJournal && !listChosenAt(0))
        return;
    Спр->clear();
    if (!Db)
        return;
    auto rs = Db->openRecordset(QStringLiteral("select * from fakt"), jet::RecordsetType::Snapshot);
    for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext()) {
        Спр->addRow({QString(), cellText(rs->field(QStringLiteral("gNAMe"))), cellText(rs->field(QStringLiteral("fio"))),
                     cellText(rs->field(QStringLiteral("IDch")))});
    }
    CloseRecordset(rs);
    if (Спр->rowCount() > 0) {
        Спр->setCurrentItem(Спр->row(0), 1);
        Спр->row(0)->setSelected(true);
    }
}

// Opens the record editor for a new child by setting the shared CurrentKind to the children-ages
// kind with RecordId 0. It then restores this window's kind and reloads the list from fakt.
void frmPriv::AddChildToList()
{
    CurrentKind = KindChildrenAges;
    RecordId = 0;
    frame::RunService(frame::Service::RecordEditor);
    CurrentKind = qint16(kind);
    ref();
}

// Deletes from fakt each id of a selected row, after a Yes/No question that defaults to No.
void frmPriv::RemoveSelectedChildren()
{
    if (Спр->rowCount() == 0)
        return;
    const int n = int(Спр->selectedItems().size());
    if (ui::messageBox(QStringLiteral("Удалить выделенн") + (n < 2 ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?")),
                       ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No)
        != ui::Button::Yes) {
        Спр->setFocus();
        return;
    }
    frame::SetStatusText(QStringLiteral("Идет удаление строк..."));
    int removed = 0;
    // firstPosition is 1-based, so 0 means no selected row seen yet. After the reload it is
    // clamped to the row count and that row is selected. Deleting rows 1 and 2 of five sets it to
    // 2, so index 1, formerly row 3, is selected.
    int firstPosition = 0;
    for (int r = 0; r < Спр->rowCount(); ++r) {
        const ui::ListRow *row = Спр->row(r);
        if (!row->isSelected())
            continue;
        if (firstPosition == 0)
            firstPosition = r + 1;
        // Text that is not a number gives 0. One DELETE removes every fakt row with that idch,
        // duplicates included.
        const QString key = QString::number(row->text(Спр->keyColumn()).trimmed().toInt());
        // removed counts successful statements, not deleted records.
        if (Db && Db->execute(QStringLiteral("DELETE * From fakt WHERE fakt.idch =") + key + QStringLiteral(" ;")))
            ++removed;
    }
    Спр->setFocus();
    if (removed > 0) {
        ref();
        if (firstPosition > Спр->rowCount())
            firstPosition = Спр->rowCount();
        if (firstPosition > 0) {
            ui::ListRow *row = Спр->row(firstPosition - 1);
            Спр->clearSelection();
            Спр->setCurrentItem(row, 1);
            row->setSelected(true);
        }
    }
    frame::SetStatusText(QStringLiteral("Удалено строк: %1").arg(removed));
}

// The caption for the log line comes from the action whose object name equals the key; it is empty
// when none matches.
void frmPriv::Toolbar1_ButtonClick(const QString &key)
{
    QString caption;
    for (const QAction *a : Toolbar1->actions()) {
        if (a->objectName() == key)
            caption = a->text();
    }
    WriteLog(QStringLiteral("Кнопка тулбара ") + caption + QStringLiteral(" (") + windowTitle() + QLatin1Char(')'));
    if (key == QLatin1String("keyAdd"))
        AddChildToList();
    else if (key == QLatin1String("keyDel"))
        RemoveSelectedChildren();
}

// --- The selection options ---------------------------------------------------------------

void frmPriv::Option1_Click()
{
    if (!Option1->isChecked())
        return;
    // PrivFillGuard stops the lists' currentIndexChanged handler from rebuilding as each list is
    // emptied. During load, loading_ skips the rebuild below as well, and load rebuilds at its
    // end.
    PrivFillGuard = 1;
    Cm2[0]->setEnabled(false);
    Cm2[1]->setEnabled(false);
    Cm2[0]->chooseNothing();
    Cm2[1]->chooseNothing();
    PrivFillGuard = 0;
    if (fillMode() && !loading_) {
        BuildChildList();
        ref();
    }
}

void frmPriv::Option2_Click()
{
    if (!Option2->isChecked())
        return;
    Cm2[0]->setEnabled(true);
    PrivFillGuard = 1;
    Cm2[1]->setEnabled(false);
    Cm2[1]->chooseNothing();
    PrivFillGuard = 0;
    // With no age chosen yet, this rebuild makes childQuery show its age prompt and leaves fakt
    // empty.
    if (fillMode()) {
        BuildChildList();
        ref();
    }
}

void frmPriv::Option3_Click()
{
    if (!Option3->isChecked())
        return;
    // Mirrors Option2_Click for the group list; an unchosen group brings up the group prompt on
    // rebuild.
    Cm2[1]->setEnabled(true);
    PrivFillGuard = 1;
    Cm2[0]->setEnabled(false);
    Cm2[0]->chooseNothing();
    PrivFillGuard = 0;
    if (fillMode()) {
        BuildChildList();
        ref();
    }
}

} // namespace vaccination
