// The result cells of the monthly development journal: the chosen cell and
// the result box, the record editor and the result popup, the keys, AddBall
// and the deletion of a result.
#include "journals/razvmode.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "journals/frmhpos.h"
#include "journals/journalsql.h"
#include "journals/monthgrid.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace journals {

namespace {

// Runs the work in one transaction; a failure rolls back and shows the
// journal's save message. True when the work was committed.
template <typename Work>
bool inTransaction(Work work)
{
    // A missing database connection returns false at once, with no message and no rollback.
    jet::Database *db = core::Db.get();
    if (!db)
        return false;
    // The error starts clear so that only what this transaction sets, or what the database reports
    // after it, is shown.
    jet::Error error;
    db->clearError();
    if (db->beginTrans()) {
        // A commit is attempted only after the work succeeds. A failed commit, or failed work that
        // left the error empty, takes the database's last error instead.
        if (work(*db, &error) && db->commitTrans())
            return true;
        if (!error.isError())
            error = db->lastError();
        db->rollback();
    } else {
        error = db->lastError();
    }
    // Every failed path reaches this one message: a failed begin, failed work or a failed commit.
    // The caller only sees false.
    ui::messageBox(SaveErrorText(error.number, error.description), ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}

} // namespace

// A result cell lies in rows 1 to rows-S-1 and columns 2 to cols-S-3. For example, with 20 rows,
// 30 columns and S of 3, that is rows 1 to 16 and columns 2 to 24.
bool RazvMode::isResultCell(int row, int col) const
{
    const int S = ResultKindCount;
    return row >= 1 && row <= w_.HF1->rows() - S - 1 && col >= 2 && col <= w_.HF1->cols() - S - 3;
}

// These are the same rows as result cells, but the columns reach two further, to cols-S-1 (26 in
// the example of 30 columns and S of 3). So keys act on two columns that the pointer does not
// treat as results.
bool RazvMode::isKeyCell(int row, int col) const
{
    const int S = ResultKindCount;
    return row >= 1 && row <= w_.HF1->rows() - S - 1 && col >= 2 && col <= w_.HF1->cols() - S - 1;
}

// Column 2 is already a result cell whenever cols-S-3 reaches 2, so name cells are then columns 0
// and 1 of the result rows.
bool RazvMode::isNameCell(int row, int col) const
{
    const int S = ResultKindCount;
    return row >= 1 && row <= w_.HF1->rows() - S - 1 && col <= 2 && !isResultCell(row, col);
}

// The cell is read before LoadJournal, which may move it. setCell ignores a position that no
// longer fits the reloaded grid.
void RazvMode::reloadKeepingCell()
{
    const int r = w_.HF1->row();
    const int c = w_.HF1->col();
    w_.LoadJournal();
    w_.HF1->setFocus();
    w_.HF1->setCell(r, c);
}

// Two characters are dropped, the " *" that MarkModified appends.
void RazvMode::unmarkCaption()
{
    const QString caption = w_.windowTitle();
    if (caption.endsWith(QLatin1Char('*')))
        w_.setWindowTitle(caption.left(caption.size() - 2));
}

// " *" is appended unless the title already holds '*' and CaptionMarked is set. So a '*' without
// the flag still gets another mark.
void RazvMode::MarkModified()
{
    if (!(w_.windowTitle().contains(QLatin1Char('*')) && CaptionMarked))
        w_.setWindowTitle(w_.windowTitle() + QStringLiteral(" *"));
    CaptionMarked = true;
}

// --- The chosen cell -------------------------------------------------------------

void RazvMode::ResultCellAction()
{
    // When a cell with a result is left with a marked caption, the question is put only if the
    // title ends with '*'. Yes saves the box through Command3_Click; No drops the mark.
    core::CurrentKind = core::KindDevelopmentJournal;
    // This is set only on the question path. It stops the same left click from opening the editor
    // right after the question.
    SaveQuestionAsked = false;
    if (CellHasResult) {
        if (CaptionMarked) {
            SaveQuestionAsked = true;
            const bool save = w_.windowTitle().endsWith(QLatin1Char('*'))
                              && ui::messageBox(QStringLiteral("Сохранить изменения?"), ui::Buttons::YesNo,
                                                ui::Icon::Exclamation)
                                     == ui::Button::Yes;
            if (save) {
                Command3_Click();
            } else {
                CaptionMarked = false;
            }
            unmarkCaption();
        }
        CellHasResult = false;
    }
    const int r = w_.HF1->row();
    const int c = w_.HF1->col();
    if (isResultCell(r, c)) {
        // These globals carry the row's indicator and the direction to the shared popup and the
        // record editor.
        core::ListParamId = indicatorOf(r);
        core::DevPresetId = direction();
        Command3->setEnabled(true);
        Text3->setReadOnly(false);
        // A second left click on the same cell opens the record editor. Any other left click only
        // loads the cell's result into the box.
        if (w_.LastMouseButton == 1) {
            if (r == LastCellRow && c == LastCellColumn && !SaveQuestionAsked)
                openRecordEditor();
            else
                LoadCellResult();
        } else {
            // The flag is cleared first, so only a choice made in this popup stores a result. An
            // empty popup stores nothing.
            core::DialogResultFlag = false;
            LoadCellResult();
            frame::PopupSharedMenu(QCursor::pos());
            if (core::DialogResultFlag && !ResultPopupEmpty)
                AddBall(core::PopupChoiceId);
        }
    } else if (isNameCell(r, c)) {
        // A name cell's popup shows the name taken from column 1 of its row.
        if (QAction *entry = frame::TextPopupEntry()) {
            entry->setText(w_.HF1->text(r, 1));
            entry->setVisible(true);
            frame::PopupTextMenu(QCursor::pos());
        }
    }
    // The cell is read after the handlers have run, since they reload and restore it. The next
    // call compares against it for its same-cell test.
    LastCellRow = qint16(w_.HF1->row());
    LastCellColumn = qint16(w_.HF1->col());
}

// The child comes from the column and the indicator from the row. The group comes from the child.
RazvMode::CellOfChild RazvMode::currentCell() const
{
    CellOfChild cell;
    cell.row = w_.HF1->row();
    cell.col = w_.HF1->col();
    cell.child = childOf(cell.col);
    cell.indicator = indicatorOf(cell.row);
    cell.group = groupOfChild(cell.child);
    return cell;
}

// A group of 0 or below leaves the box as it was. A stored result that is null empties the box.
void RazvMode::LoadCellResult()
{
    const CellOfChild cell = currentCell();
    if (cell.group <= 0)
        return;
    const jet::Value text =
        core::LookupValue(QStringLiteral("select * from j_razv_point where IDJR=%1 and IDch=%2 and IDO=%3;")
                              .arg(headerOf(cell.group))
                              .arg(cell.child)
                              .arg(cell.indicator),
                          QStringLiteral("RezOsv"));
    Text3->setPlainText(text.isNull() ? QString() : text.toString());
}

void RazvMode::openRecordEditor()
{
    const CellOfChild cell = currentCell();
    // A child outside the shown groups has no journal to write into.
    if (cell.group <= 0)
        return;
    // The journal header for the month, year, age group and group is created when missing. A
    // failure shows the save message and opens no editor.
    qint32 header = 0;
    if (!inTransaction([&](jet::Database &db, jet::Error *e) {
            header = EnsureJournalHeader(db, month(), year(), ageGroup(), cell.group, e);
            return header > 0;
        }))
        return;
    // The box text, the ids and a record id of 0 reach the editor through the globals. Afterwards
    // the editor's returned text replaces the box, and that text is cleared so the next run does
    // not see it.
    core::DevJournalPreset = Text3->toPlainText().trimmed();
    core::DevEntryId = header;
    core::DevIndicatorId = cell.child;
    core::DevRowId = cell.indicator;
    core::RecordId = 0;
    core::CurrentKind = core::KindDevelopmentJournal;
    frame::RunService(frame::Service::RecordEditor);
    w_.LoadJournal();
    Text3->setPlainText(core::DevJournalText);
    core::DevJournalText.clear();
    w_.HF1->setFocus();
    w_.HF1->setCell(cell.row, cell.col);
}

// --- The result popup ----------------------------------------------------------------

void RazvMode::fillResultPopup()
{
    // "of" holds the shared FROM and WHERE: results of this age group for the indicator of the
    // current row. k counts those with a nonzero IDTEN, that is, those chosen before.
    const QString of = QStringLiteral(" from REZ_OSV where IDTG=%1 and IDO=%2").arg(ageGroup()).arg(indicatorOf(w_.HF1->row()));
    const int k = core::CountRows(QStringLiteral("select *") + of + QStringLiteral(" and IDTEN<>0;"));
    // All entries are hidden except entry 0, which is left blank. With no rows, the popup then
    // holds one empty entry.
    for (int i = 0; i < frame::kSharedPopupEntries; ++i) {
        if (QAction *entry = frame::SharedPopupEntry(i)) {
            entry->setVisible(i == 0);
            if (i == 0)
                entry->setText(QString());
        }
    }
    int i = 0;
    // Rows with a null IDTEN fail both comparisons and are left out. The ascending order puts
    // unranked rows (IDTEN 0) before ranked ones.
    auto rs = OpenSnapshot(QStringLiteral("select KRAT_NAIM, NAIM, IDTEN") + of
                           + QStringLiteral(" and (IDTEN<>0 or IDTEN=0) order by IDTEN;"));
    for (; rs && !rs->eof(); rs->moveNext()) {
        const bool chosenBefore = rs->field(QStringLiteral("IDTEN")).toInt() != 0;
        // i counts placed entries. With k of 3, unranked rows are placed while i is 0 to 6, so 7
        // of them, then the 3 ranked ones follow for 10 in all. With k of 10 or more, only ranked
        // rows are placed.
        const bool place = k < 10 ? (i <= 9 - k || chosenBefore) : chosenBefore;
        if (!place)
            continue;
        // Rows past the last popup entry are still counted but not shown.
        if (i < frame::kSharedPopupEntries) {
            const jet::Value shortName = rs->field(QStringLiteral("KRAT_NAIM"));
            // A result without a short name has no name at all.
            const QString name = shortName.isNull()
                                     ? QString()
                                     : shortName.toString() + QStringLiteral(" - ") + rs->field(QStringLiteral("NAIM")).toString();
            if (QAction *entry = frame::SharedPopupEntry(i)) {
                entry->setText(name);
                entry->setVisible(true);
            }
        }
        ++i;
    }
    core::CloseRecordset(rs);
    const QAction *first = frame::SharedPopupEntry(0);
    // The popup counts as empty when entry 0 is missing or has no name. ResultCellAction then
    // skips AddBall.
    ResultPopupEmpty = !first || first->text().isEmpty();
}

// --- Pointer and keys --------------------------------------------------------------

void RazvMode::mouseDown(int button)
{
    // Only buttons 1 and 2 are recorded, for ResultCellAction to read.
    if (button == 1 || button == 2)
        w_.LastMouseButton = button;
    // A result's short name may read like an absence mark; it is shown as
    // stored, so the right button flips nothing here.
    if (button == 2)
        fillResultPopup();
    ResultCellAction();
}

void RazvMode::keyDown(int keyCode)
{
    const int r = w_.HF1->row();
    const int c = w_.HF1->col();
    // Keys act only in key cells. Elsewhere nothing runs, and the last cell is not updated either.
    if (!isKeyCell(r, c))
        return;
    // "+" and "-" of either keyboard, "=" (the "+" key unshifted) too.
    const bool plusOrMinus = keyCode == ui::vk::Add || keyCode == ui::vk::OemPlus || keyCode == ui::vk::Subtract
                             || keyCode == ui::vk::OemMinus;
    // The strict ">" leaves out 0, so only 1 to 9 count, from either the digit row or the numpad.
    const bool digit = (keyCode > ui::vk::Digit0 && keyCode <= ui::vk::Digit0 + 9)
                       || (keyCode > ui::vk::Numpad0 && keyCode <= ui::vk::Numpad0 + 9);
    if (plusOrMinus) {
        w_.LastMouseButton = 1;
        ResultCellAction();
    } else if (digit) {
        // A digit n stores the n-th result that the popup of the cell offers.
        const int n = keyCode >= ui::vk::Numpad0 ? keyCode - ui::vk::Numpad0 : keyCode - ui::vk::Digit0;
        fillResultPopup();
        const QAction *entry = frame::SharedPopupEntry(n - 1);
        if (entry && entry->isVisible() && !entry->text().isEmpty()) {
            // The popup text "short - name" is matched against the same concatenation in REZ_OSV
            // for this indicator. An id of 0 or below is ignored by AddBall.
            const qint32 id = qint32(
                core::LookupValue(QStringLiteral("select * from REZ_OSV where (KRAT_NAIM & \" - \" & naim = \"")
                                      + core::SqlQuote(entry->text()) + QStringLiteral("\" And ido = ")
                                      + QString::number(indicatorOf(r)) + QStringLiteral(") order by KRAT_NAIM desc;"),
                                  QStringLiteral("IDREZ"))
                    .toInt());
            AddBall(id);
        }
    } else if (keyCode == ui::vk::Delete) {
        // The cell is cleared on screen first. The grid is reloaded only when a stored result was
        // really deleted.
        w_.HF1->setText(r, c, QString());
        if (deletePoint())
            reloadKeepingCell();
    } else if (keyCode == ui::vk::Insert) {
        // Insert and Space store nothing. They only set the button that the next ResultCellAction
        // reads, as left or right.
        w_.LastMouseButton = 1;
    } else if (keyCode == ui::vk::Space) {
        w_.LastMouseButton = 2;
    }
    LastCellRow = qint16(w_.HF1->row());
    LastCellColumn = qint16(w_.HF1->col());
}

// The child's result for the indicator in whichever journal of the month
// holds it; the journal goes too when it has no result left. False when
// there was nothing to delete or the deletion failed.
bool RazvMode::deletePoint()
{
    const int r = w_.HF1->row();
    const int c = w_.HF1->col();
    // The join searches every journal of the month, not just the group's own.
    auto point = OpenSnapshot(QStringLiteral("select * from j_razv_point as jp,j_razv as j where jmes=%1 and jyear=%2 "
                                             "and j.IDJR=jp.IDJR and IDCH=%3 and IDO=%4;")
                                  .arg(month())
                                  .arg(year())
                                  .arg(childOf(c))
                                  .arg(indicatorOf(r)));
    if (!point || point->eof())
        return false;
    const qint64 id = point->field(QStringLiteral("IDJRP")).toInt();
    const qint64 header = point->field(QStringLiteral("jp.IDJR")).toInt();
    // The id and header are read and the snapshot closed before the transaction starts.
    core::CloseRecordset(point);
    return inTransaction([&](jet::Database &db, jet::Error *e) {
        const auto run = [&](const QString &sql) {
            if (db.execute(sql))
                return true;
            *e = db.lastError();
            return false;
        };
        if (!run(QStringLiteral("DELETE * From j_razv_point WHERE IDJRP=%1;").arg(id)))
            return false;
        // The count runs on the same database as the transaction, so it sees the deletion just
        // made.
        if (core::CountRows(QStringLiteral("select * from j_razv_point where IDJR=%1;").arg(header), &db) > 0)
            return true;
        // With no result left, the journal header and its j_pers rows go too.
        return run(QStringLiteral("DELETE * From j_razv WHERE IDJR=%1;").arg(header))
               && run(QStringLiteral("DELETE * From j_pers WHERE IDJR=%1;").arg(header));
    });
}

// --- Storing a result ----------------------------------------------------------------

void RazvMode::AddBall(qint32 id)
{
    const CellOfChild cell = currentCell();
    const qint32 child = cell.child;
    const qint32 indicator = cell.indicator;
    const qint32 group = cell.group;
    // A missing indicator, group or result id stores nothing and shows no message.
    if (indicator <= 0 || group <= 0 || id <= 0)
        return;
    QString fullName;
    const bool stored = inTransaction([&](jet::Database &db, jet::Error *e) {
        const qint32 header = EnsureJournalHeader(db, month(), year(), ageGroup(), group, e);
        if (header <= 0)
            return false;
        auto point = db.openRecordset(QStringLiteral("select * from j_razv_point where IDJR=%1 and IDch=%2 and IDO=%3;")
                                          .arg(header)
                                          .arg(child)
                                          .arg(indicator));
        auto result = db.openRecordset(QStringLiteral("select * from REZ_OSV where IDREZ=%1;").arg(id),
                                       jet::RecordsetType::Snapshot);
        if (!point || !point->isOpen() || !result || !result->isOpen()) {
            *e = db.lastError();
            return false;
        }
        // A new point gets its key fields. An existing one is edited in place.
        bool ok = point->eof() ? point->addNew() && point->setField(QStringLiteral("IDJR"), header)
                                     && point->setField(QStringLiteral("IDCH"), child)
                                     && point->setField(QStringLiteral("IDO"), indicator)
                               : point->edit();
        fullName = result->eof() ? QString() : result->field(QStringLiteral("NAIM")).toString();
        // IDB and IDREZ both take the result id. The full and short names are copied from REZ_OSV.
        ok = ok && point->setField(QStringLiteral("IDB"), id) && point->setField(QStringLiteral("IDREZ"), id)
             && point->setField(QStringLiteral("RezOsv"), result->field(QStringLiteral("NAIM")))
             && point->setField(QStringLiteral("RezOsvKr"), result->field(QStringLiteral("KRAT_NAIM"))) && point->update();
        if (!ok) {
            *e = point->lastError();
            return false;
        }
        // The chosen result leads the order in which the popup offers results.
        const jet::Value rank = result->eof() ? jet::Value() : result->field(QStringLiteral("IDTEN"));
        // A result already ranked 1 keeps every rank as it is.
        if (rank.toInt() == 1)
            return true;
        // Every other ranked result moves down one and this one becomes 1. For example, ranks A 1,
        // B 2, C 3 with B chosen become A 2, C 4, B 1, so the order holds despite the gap.
        if (db.execute(QStringLiteral("UPDATE REZ_OSV SET IDTEN = IDTEN + 1 WHERE IDTEN <> 0 AND IDREZ <> %1;").arg(id))
            && db.execute(QStringLiteral("UPDATE REZ_OSV SET IDTEN = 1 WHERE IDREZ = %1;").arg(id)))
            return true;
        *e = db.lastError();
        return false;
    });
    // On failure the box and grid stay as they were. On success the box shows the full name and
    // the grid reloads on the same cell.
    if (!stored)
        return;
    Text3->setPlainText(fullName);
    reloadKeepingCell();
}

// --- The result box ----------------------------------------------------------------

void RazvMode::Command3_Click()
{
    // The trimmed box text is stored as the preset before anything else may reload the box.
    core::DevJournalPreset = Text3->toPlainText().trimmed();
    const int r = w_.HF1->row();
    const int c = w_.HF1->col();
    // An empty cell without a result first runs the left-click action with the preset flag on.
    // That action may open the record editor.
    if (w_.HF1->text(r, c).isEmpty() && !CellHasResult) {
        core::DevJournalPresetOn = true;
        w_.LastMouseButton = 1;
        ResultCellAction();
    }
    if (w_.windowTitle().endsWith(QLatin1Char('*'))) {
        CellHasResult = false;
        unmarkCaption();
    }
    // The text is read after the action, which may have replaced the box contents.
    const QString text = Text3->toPlainText();
    inTransaction([&](jet::Database &db, jet::Error *e) {
        // The point is addressed by the ids set on focus-in or by the record editor. When no point
        // exists, nothing is written and the transaction still commits.
        auto point = db.openRecordset(QStringLiteral("select * from j_razv_point where IDCH = %1 and ido = %2 and IDJR = %3;")
                                          .arg(core::DevIndicatorId)
                                          .arg(core::DevRowId)
                                          .arg(core::DevEntryId));
        if (!point || !point->isOpen()) {
            *e = db.lastError();
            return false;
        }
        if (point->eof())
            return true;
        if (point->edit() && point->setField(QStringLiteral("RezOsv"), text) && point->update())
            return true;
        *e = point->lastError();
        return false;
    });
}

void RazvMode::onText3Changed()
{
    // Changes made while the journal loads do not mark the window.
    if (w_.Loading)
        return;
    if (CellHasResult && !Text3->toPlainText().isEmpty())
        MarkModified();
}

void RazvMode::onText3FocusIn()
{
    const int r = w_.HF1->row();
    const int c = w_.HF1->col();
    // This records whether the cell had a result and sets the ids that Command3_Click writes to.
    CellHasResult = !w_.HF1->text(r, c).isEmpty();
    const qint32 child = childOf(c);
    core::DevEntryId = headerOf(groupOfChild(child));
    core::DevIndicatorId = child;
    core::DevRowId = indicatorOf(r);
}

void RazvMode::onText3FocusOut()
{
    // Leaving the box on a filled cell runs the cell action. That action puts the save question
    // when the caption is marked.
    if (!w_.HF1->text(w_.HF1->row(), w_.HF1->col()).isEmpty()) {
        CellHasResult = true;
        ResultCellAction();
    }
    ResultPopupEmpty = false;
}

// The box is left when the focus goes to another control of this window: a
// click on it, Tab or Shift+Tab, its mnemonic, or the window moving the
// focus itself. The box's own context menu, another window taking the
// focus (a dialog that the handler opens among them) and the window going
// away do not leave it.
bool RazvMode::leavesText3(const QFocusEvent &event) const
{
    switch (event.reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        break;
    default:
        return false;
    }
    // The new focus must be another widget inside this window.
    const QWidget *now = QApplication::focusWidget();
    return now && now != Text3 && w_.isAncestorOf(now);
}

bool RazvMode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text3) {
        if (event->type() == QEvent::FocusIn) {
            onText3FocusIn();
        } else if (event->type() == QEvent::FocusOut && !leavingText3_
                   && leavesText3(*static_cast<QFocusEvent *>(event))) {
            // What the handler opens or reloads does not leave the box again.
            leavingText3_ = true;
            onText3FocusOut();
            leavingText3_ = false;
        }
    }
    // The event is always passed on and never consumed here.
    return QObject::eventFilter(watched, event);
}

} // namespace journals
