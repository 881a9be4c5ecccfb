// The two result fills of the monthly development journal: every indicator
// of the direction for the child of the current column, or the indicator of
// the current row for every child of the grid.
#include "journals/razvmode.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/registry.h"
#include "journals/frmhpos.h"
#include "journals/journalsql.h"
#include "journals/monthgrid.h"
#include "platform/ui/messagebox.h"

#include <optional>

namespace journals {

namespace {

// One execution of a fill command.
struct FillRun {
    RazvMode &mode;
    QString question;
    // 0 until the first successful store finds or creates a j_razv header; every later cell of the
    // same run is then written under that header.
    qint32 header = 0;       // the journal the run writes into, once known
    // Set when the user answers "No" to the question; from then on stored results are replaced
    // without asking again.
    bool replaceAll = false;

    // The result of mastering chosen for the indicator: 0 for none;
    // nullopt when the command must end at once.
    std::optional<qint32> chooseResult(qint32 indicator) const
    {
        // The shared tail of both lookups: the rez_osv rows for this indicator and the mode's age
        // group.
        const QString of = QStringLiteral(" from rez_osv where ido=%1 and IDTG=%2;").arg(indicator).arg(mode.ageGroup());
        const qint64 n = core::LookupValue(QStringLiteral("select count(idrez) as d") + of, QStringLiteral("d")).toInt();
        // With at most one candidate, the lookup's idrez is used directly and no dialog is shown.
        if (n <= 1)
            return qint32(core::LookupValue(QStringLiteral("select idrez") + of, QStringLiteral("idrez")).toInt());
        // The parameter dialog talks through shared globals, so they are reset before each prompt;
        // an InputChoiceId of -1 marks "nothing picked".
        core::InputPrep = {};
        core::InputPrep.Combo5.items = core::ListItemsOf(core::LsTargetGuidelines, false, indicator, mode.ageGroup());
        core::InputChoiceId = -1;
        // An empty choice list returns nullopt, and fillCells then ends the whole command without
        // reloading the grid.
        if (core::InputPrep.Combo5.items.isEmpty()) {
            ui::messageBox(QStringLiteral("Нет результатов освоения. Выбор невозможен."), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
            return std::nullopt;
        }
        core::InputPrep.Combo5.chosen = 0;
        core::InputPrep.caption = QStringLiteral("Выберите результат освоения");
        core::InputPrep.okCaption = QStringLiteral("OK");
        // The flag is set before the dialog runs. CurrentKind is switched to 10 only while the
        // dialog runs, and is put back to the journal kind right after it.
        core::DialogResultFlag = true;
        core::CurrentKind = 10;
        frame::RunService(frame::Service::ParameterDialog);
        core::CurrentKind = core::KindDevelopmentJournal;
        // If the flag is still set after the dialog, this cell is skipped (0) and the run goes on
        // to the next cell.
        if (core::DialogResultFlag)
            return 0;
        if (core::InputChoiceId == -1) {
            ui::messageBox(QStringLiteral("Не выбран результат освоения."), ui::Buttons::Ok, ui::Icon::Exclamation);
            return 0;
        }
        return core::InputChoiceId;
    }

    // Stores the result for the child and the indicator under the run's
    // journal, asking before it replaces a stored one. False when the
    // storing failed (the message is shown).
    bool store(qint32 result, qint32 child, qint32 indicator)
    {
        // Without a database this returns false, which stops the loop in fillCells.
        jet::Database *db = core::Db.get();
        if (!db)
            return false;
        jet::Error error;
        // Keeps an error already set by an earlier step, otherwise takes the database's last one.
        // It rolls back the whole transaction, shows the message and returns false, so each call
        // site can end with return fail().
        const auto fail = [&] {
            if (!error.isError())
                error = db->lastError();
            db->rollback();
            ui::messageBox(SaveErrorText(error.number, error.description), ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        };
        if (!db->beginTrans())
            return fail();
        // On the first store of the run, the header is found or created for the child's group and
        // the selected month, year and age group. A result of 0 or less counts as a failure.
        if (header == 0) {
            const qint32 group = RazvMode::groupOfChild(child);
            const qint32 made = EnsureJournalHeader(*db, mode.month(), mode.year(), mode.ageGroup(), group, &error);
            if (made <= 0)
                return fail();
            header = made;
        }
        auto point = db->openRecordset(QStringLiteral("select * from j_razv_point where idch=%1 and ido = %2 and idjr=%3;")
                                           .arg(child)
                                           .arg(indicator)
                                           .arg(header));
        if (!point || !point->isOpen())
            return fail();
        bool ok = true;
        // No stored row yet: a new one is added with its three keys, and no question is asked.
        if (point->eof()) {
            ok = point->addNew() && point->setField(QStringLiteral("IDO"), indicator)
                 && point->setField(QStringLiteral("IDJR"), header) && point->setField(QStringLiteral("IDCH"), child);
        } else {
            // "Cancel" writes nothing, commits the empty transaction and returns true, so the loop
            // moves on. "Yes" replaces only this cell. "No" replaces this cell and every later
            // one.
            if (!replaceAll) {
                const ui::Button answer =
                    ui::messageBox(question, ui::Buttons::YesNoCancel, ui::Icon::Exclamation, ui::Button::No);
                if (answer == ui::Button::Cancel) {
                    core::CloseRecordset(point);
                    return db->commitTrans() || fail();
                }
                replaceAll = answer == ui::Button::No;
            }
            ok = point->edit();
        }
        // The result's name and short name are copied from rez_osv into the point row.
        // LoadDevelopmentPoints shows RezOsvKr.
        const QString of = QStringLiteral(" from rez_osv where idrez=%1;").arg(result);
        ok = ok && point->setField(QStringLiteral("RezOsv"), core::LookupValue(QStringLiteral("select naim") + of, QStringLiteral("naim"), db))
             && point->setField(QStringLiteral("IDREZ"), result)
             && point->setField(QStringLiteral("RezOsvKr"),
                                core::LookupValue(QStringLiteral("select krat_naim") + of, QStringLiteral("krat_naim"), db))
             && point->update();
        // A failing field step takes the recordset's own error, so fail() reports that error and
        // not the database's.
        if (!ok) {
            error = point->lastError();
            return fail();
        }
        core::CloseRecordset(point);
        return db->commitTrans() || fail();
    }
};

} // namespace

void RazvMode::FillChildResults()
{
    if (w_.JournalKind != core::KindDevelopmentJournal)
        return;
    // A column that holds no child gives 0 from childOf, and nothing is done.
    const qint32 child = childOf(w_.HF1->col());
    if (child < 1)
        return;
    // Pairs this one child with every indicator of the chosen direction and age group, in IDPAR
    // order.
    std::vector<std::pair<qint32, qint32>> cells;
    auto rs = OpenSnapshot(
        QStringLiteral("select * from ozenka as o,param as p where o.IDPAR=p.IDPAR and p.IDGP=%1 and IDTG=%2 order by p.IDPAR;")
            .arg(direction())
            .arg(ageGroup()));
    for (; rs && !rs->eof(); rs->moveNext())
        cells.emplace_back(child, qint32(rs->field(QStringLiteral("IDO")).toInt()));
    core::CloseRecordset(rs);
    fillCells(cells, QStringLiteral("Целевой ориентир уже заполнен. \"Да\" - заменить только в данном случае, \"Нет\" - "
                                    "заменять у всех показателей, \"Отмена\" - не заменять."));
}

void RazvMode::FillIndicatorResults()
{
    if (w_.JournalKind != core::KindDevelopmentJournal)
        return;
    // Rows outside IndicatorIds give 0, so a click on the header row fills nothing.
    const qint32 indicator = indicatorOf(w_.HF1->row());
    if (indicator < 1)
        return;
    std::vector<std::pair<qint32, qint32>> cells;
    // Columns 0 and 1 are the fixed description columns. A column whose RowIds entry is 0 is
    // skipped.
    for (int c = 2; c < w_.HF1->cols(); ++c) {
        if (childOf(c) >= 1)
            cells.emplace_back(childOf(c), indicator);
    }
    fillCells(cells, QStringLiteral("Целевой ориентир уже заполнен. \"Да\" - заменить только в данном случае, \"Нет\" - "
                                    "заменять у всех детей, \"Отмена\" - не заменять."));
}

// One run of a fill: a result for each (child, indicator) in turn, then the
// grid anew. An empty choice list ends the run at once, without a reload.
void RazvMode::fillCells(const std::vector<std::pair<qint32, qint32>> &cells, const QString &question)
{
    // One FillRun serves the whole command, so the header and the replaceAll answer carry over
    // from cell to cell.
    FillRun run{*this, question};
    for (const auto &[child, indicator] : cells) {
        const std::optional<qint32> result = run.chooseResult(indicator);
        if (!result)
            return;
        // A result of 0 skips the cell. A failed store stops the loop, but the grid is still
        // reloaded.
        if (*result != 0 && !run.store(*result, child, indicator))
            break;
    }
    w_.LoadJournal();
}

} // namespace journals
