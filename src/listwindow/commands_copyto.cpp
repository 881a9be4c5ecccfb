// Copying the rows of the current filter of a development directory into
// another programme, direction and age group, indicator group or group.
#include "listwindow/rowcommands.h"

#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "listwindow/frmsprav.h"
#include "platform/ui/messagebox.h"

#include <optional>
#include <vector>

namespace listwindow {

namespace {

// The list code handed to ListItemsOf, with the dialog's caption and the caption over its list.
struct ChooserText {
    int code;
    const char16_t *caption;
    const char16_t *frame;
};

// Asks for one target in the parameter dialog frmInput (its single-list
// mode 4); nothing when the user cancels or chooses nothing.
std::optional<qint32> chooseTarget(const frmSprav &w, const ChooserText &text)
{
    // Reset first so nothing a previous dialog set carries into this one.
    core::InputPrep = {};
    core::InputPrep.caption = QString::fromUtf16(text.caption);
    core::InputPrep.listCaption = QString::fromUtf16(text.frame);
    core::InputPrep.okCaption = QStringLiteral("OK");
    core::InputPrep.showList = true;
    // For assessment periods, CurrentKind is set to that kind before the list is built, and the
    // list is built with the extra flag.
    if (w.kind() == core::KindAssessmentPeriods) {
        // "Все" (key 0) first: every other group; the dialog fitted to its list.
        core::CurrentKind = core::KindAssessmentPeriods;
        core::InputPrep.Cm1.items = core::ListItemsOf(text.code, true);
        core::InputPrep.fitToList = true;
    } else {
        core::InputPrep.Cm1.items = core::ListItemsOf(text.code);
    }
    // Both are set before the dialog runs. The flag still true afterwards is taken as a cancel,
    // and the choice still -1 as OK pressed with nothing chosen.
    core::InputChoiceId = -1;
    core::DialogResultFlag = true;
    // Mode 4 is the dialog's single-list mode; the window's own kind is put back right after,
    // whatever the user did.
    core::CurrentKind = 4;
    frame::RunService(frame::Service::ParameterDialog);
    core::CurrentKind = qint16(w.kind());
    if (core::DialogResultFlag)
        return std::nullopt;
    if (core::InputChoiceId == -1) {
        ui::messageBox(QStringLiteral("Не было выбрано значение куда копировать. Копирование невозможно."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return std::nullopt;
    }
    // For assessment periods this can be 0, the "Все" entry, which copy() reads as every other
    // group.
    return core::InputChoiceId;
}

using Row = std::vector<jet::Value>;

// The named fields of every row of the query; nothing when it cannot run.
std::optional<std::vector<Row>> readRows(const QString &sql, const QStringList &fields)
{
    // All rows are read and the recordset is closed before returning, so rows added later do not
    // show in what was read. An empty result gives an empty vector, not nothing. The fields keep
    // the given order, so field 0 is the first name passed.
    std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen())
        return std::nullopt;
    std::vector<Row> rows;
    for (; !rs->eof(); rs->moveNext()) {
        Row row;
        for (const QString &f : fields)
            row.push_back(rs->field(f));
        rows.push_back(row);
    }
    rs->close();
    return rows;
}

// Equal as the copy compares names: exactly, case included; an empty value
// never equals anything.
bool sameText(const jet::Value &a, const jet::Value &b)
{
    // Compared as text with case, so "Игра" and "игра" are different names for the copy.
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
}

// True when the given field of any row equals the value; an empty list gives false.
bool anySame(const std::vector<Row> &rows, std::size_t field, const jet::Value &value)
{
    for (const Row &r : rows) {
        if (sameText(r.at(field), value))
            return true;
    }
    return false;
}

// A Null key goes into the SQL as the word Null rather than as a number.
QString sqlNumber(const jet::Value &v)
{
    return v.isNull() ? QStringLiteral("Null") : QString::number(v.toInt());
}

// One copy run: the window and its kind fix the table and the filter keys, adding_ takes the new
// rows, and copied_ counts those stored.
class CopyRun {
public:
    explicit CopyRun(const frmSprav &w) : w_(w), kind_(w.kind()), table_(core::KindTables(w.kind())) {}

    void run();

private:
    bool copy(qint32 target, qint32 targetAgeGroup);
    bool addRow(const QList<std::pair<QString, jet::Value>> &fields);

    const frmSprav &w_;
    int kind_;
    QString table_;
    std::unique_ptr<jet::Recordset> adding_;
    int copied_ = 0;
};

// A field that cannot be set drops the pending row with cancelUpdate before returning. copied_
// rises only after update succeeds, so the count is of rows actually written.
bool CopyRun::addRow(const QList<std::pair<QString, jet::Value>> &fields)
{
    if (!adding_->addNew())
        return false;
    for (const auto &[name, value] : fields) {
        if (!adding_->setField(name, value)) {
            adding_->cancelUpdate();
            return false;
        }
    }
    if (!adding_->update())
        return false;
    ++copied_;
    return true;
}

bool CopyRun::copy(qint32 target, qint32 targetAgeGroup)
{
    const QString t = QString::number(target);
    const QString from = QStringLiteral("SELECT * FROM ") + table_ + QStringLiteral(" WHERE ");
    // The window's two filter keys give the source: k0 is the programme, direction or group and k1
    // the age group or indicator group, as each branch below uses them.
    const qint32 k0 = FilterKey(w_, 0);
    const qint32 k1 = FilterKey(w_, 1);
    // With the key field equal to -1 the table opens with no rows; the recordset is used only for
    // adding.
    adding_ = core::Db->openRecordset(from + core::KindKeyFields(kind_) + QStringLiteral("=-1;"));
    if (!adding_ || !adding_->isOpen())
        return false;
    // Directions of the source programme k0 go to the target programme unless a direction with the
    // same name is already there. Example: the source has "Речь" and "Игра" and the target already
    // has "Игра", so only "Речь" is added, with idProg set to the target.
    if (kind_ == core::KindDevelopmentAreas) {
        const auto source = readRows(from + QStringLiteral("idprog=") + QString::number(k0) + QLatin1Char(';'),
                                     {QStringLiteral("gpname")});
        const auto compared = readRows(from + QStringLiteral("idprog=") + t + QLatin1Char(';'), {QStringLiteral("gpname")});
        if (!source || !compared)
            return false;
        for (const Row &r : *source) {
            if (!anySame(*compared, 0, r[0])
                && !addRow({{QStringLiteral("gpname"), r[0]}, {QStringLiteral("idProg"), jet::Value(int(target))}}))
                return false;
        }
    } else if (kind_ == core::KindIndicatorGroups) {
        const QStringList fields{QStringLiteral("parname"), QStringLiteral("KratOp")};
        // The programme of the target direction.
        const QString programme = QStringLiteral("(SELECT top 1 idprog FROM groupp_param WHERE  idgp =") + t
                                  + QStringLiteral(")");
        const auto source = readRows(from + QStringLiteral("idgp=") + QString::number(k0) + QStringLiteral(" and idtg=")
                                         + QString::number(k1) + QLatin1Char(';'),
                                     fields);
        // The indicator groups of the target's whole programme, found as those whose idgp lies
        // between the smallest and the largest idgp of the programme's directions.
        const auto sameProgramme = readRows(
            QStringLiteral("SELECT * FROM param WHERE idgp>=(SELECT top 1 min(idgp) FROM groupp_param WHERE IDPROG = ")
                + programme
                + QStringLiteral(") and idgp <= (SELECT top 1 max(idgp) FROM groupp_param WHERE IDPROG = ") + programme
                + QStringLiteral(");"),
            fields);
        const auto sameTarget = readRows(from + QStringLiteral("idgp=") + t + QStringLiteral(" and idtg=")
                                             + QString::number(targetAgeGroup) + QLatin1Char(';'),
                                         fields);
        if (!source || !sameProgramme || !sameTarget)
            return false;
        // A row is skipped when its short name KratOp is used anywhere in the target programme, or
        // when its name parname is already in the target direction and age group; the rest are
        // added with the target's keys.
        for (const Row &r : *source) {
            if (anySame(*sameProgramme, 1, r[1]) || anySame(*sameTarget, 0, r[0]))
                continue;
            if (!addRow({{QStringLiteral("parname"), r[0]},
                         {QStringLiteral("KratOp"), r[1]},
                         {QStringLiteral("idtg"), jet::Value(int(targetAgeGroup))},
                         {QStringLiteral("idgp"), jet::Value(int(target))}}))
                return false;
        }
    } else if (kind_ == core::KindIndicators) {
        // Indicators of indicator group k1 go to the target indicator group, skipping names
        // already there.
        const auto source = readRows(from + QStringLiteral("idpar=") + QString::number(k1) + QLatin1Char(';'),
                                     {QStringLiteral("oname")});
        const auto compared = readRows(from + QStringLiteral("idpar=") + t + QLatin1Char(';'), {QStringLiteral("oname")});
        if (!source || !compared)
            return false;
        for (const Row &r : *source) {
            if (!anySame(*compared, 0, r[0])
                && !addRow({{QStringLiteral("oname"), r[0]}, {QStringLiteral("idpar"), jet::Value(int(target))}}))
                return false;
        }
    } else {
        // The remaining kind copies assessment months. The months of group k0 go to every group
        // except k0 when the target is 0 ("Все"), and otherwise only to the target group.
        const auto source = readRows(from + QStringLiteral("idg=") + QString::number(k0) + QLatin1Char(';'),
                                     {QStringLiteral("mes")});
        const auto groups = readRows(QStringLiteral("select * from groupp where idg<>") + QString::number(k0)
                                         + QLatin1Char(' ')
                                         + (target == 0 ? QString() : QStringLiteral(" and idg=") + t + QLatin1Char(';')),
                                     {QStringLiteral("idg")});
        if (!source || !groups)
            return false;
        for (const Row &g : *groups) {
            for (const Row &r : *source) {
                // Asked each time: a month twice in the source is added once.
                const auto present = readRows(QStringLiteral("select count(IDPEROZ) as s from period_ozenki where idg =")
                                                  + sqlNumber(g[0]) + QStringLiteral(" and mes=") + sqlNumber(r[0]),
                                              {QStringLiteral("s")});
                if (!present)
                    return false;
                // A month the group already has is skipped. Example: with target 0, three other
                // groups and source months 9 and 10, at most six rows are added, one fewer for
                // each month a group already has.
                if (!present->empty() && present->front()[0].toInt() != 0)
                    continue;
                if (!addRow({{QStringLiteral("idg"), g[0]}, {QStringLiteral("mes"), r[0]}}))
                    return false;
            }
        }
    }
    return true;
}

void CopyRun::run()
{
    // One entry per copied kind, in the order 36, 37, 38, 66 that the index below follows; the
    // first field is the list code.
    static const ChooserText kChoosers[] = {
        {29, u"Выберите программу КУДА копировать", u"Выберите программу развития:"},
        {28, u"Выберите направление КУДА копировать", u"Выберите направление:"},
        {49, u"Выберите группу показателей КУДА копировать", u"Выберите группу показателей:"},
        {34, u"Выберите группу КУДА копировать", u"Выберите группу:"},
    };
    static const ChooserText kAgeGroupChooser = {2, u"Выберите возрастную группу КУДА копировать",
                                                 u"Выберите возрастную группу:"};
    // Any other kind, or no open database, does nothing.
    const int index = kind_ == 36 ? 0 : kind_ == 37 ? 1 : kind_ == 38 ? 2 : kind_ == 66 ? 3 : -1;
    if (index < 0 || !core::Db || !core::Db->isOpen())
        return;
    // One chooser, or two for indicator groups (the direction, then the age group).
    qint32 targets[2] = {0, 0};
    // For indicator groups the second choice is an age group; a cancel at either dialog stops
    // before anything is written.
    const int choosers = kind_ == core::KindIndicatorGroups ? 2 : 1;
    for (int i = 0; i < choosers; ++i) {
        const std::optional<qint32> chosen = chooseTarget(w_, i == 0 ? kChoosers[index] : kAgeGroupChooser);
        if (!chosen)
            return;
        targets[i] = *chosen;
    }
    const qint32 target = targets[0];
    // Stays 0 unless two choices were made.
    const qint32 ageGroup = targets[1];
    // All rows or none.
    const bool ok = WriteAllOrNothing([&](jet::Error *error) {
        // On failure the adding recordset's error is handed back. The recordset is closed in both
        // cases so it is not left open when the write ends.
        const bool copied = copy(target, ageGroup);
        if (!copied && adding_)
            *error = adding_->lastError();
        if (adding_)
            adding_->close();
        return copied;
    });
    if (!ok)
        return;
    // When no row was copied nothing is said, except for assessment periods, where every chosen
    // group already had each month.
    if (copied_ > 0) {
        ShowStatus(QStringLiteral("Скопировано строк ") + QString::number(copied_));
        ui::messageBox(QStringLiteral("Копирование выполнено. Всего скопировано строк ") + QString::number(copied_),
                       ui::Buttons::Ok, ui::Icon::Information);
    } else if (kind_ == core::KindAssessmentPeriods) {
        ShowStatus(QStringLiteral("Данные во всех группах уже заполнены. Копирование не выполнено."));
    }
}

} // namespace

void CopyToOther(frmSprav &w)
{
    // A new CopyRun per call, so the count and the adding recordset start fresh.
    CopyRun(w).run();
}

} // namespace listwindow
