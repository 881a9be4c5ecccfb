#include "reports/analytics/params.h"

#include "core/frame.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "platform/ui/clock.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"

namespace reports::params {

namespace {

// Shows the prepared dialog in the mode and puts the caller's kind back.
bool show(qint16 mode)
{
    const qint16 own = core::CurrentKind;
    core::CurrentKind = mode;
    core::DialogResultFlag = true;
    const bool shown = frame::RunService(frame::Service::ParameterDialog);
    core::CurrentKind = own;
    return shown && !core::DialogResultFlag;
}

} // namespace

bool AskPeriod(const QString &caption, QDate *from, QDate *to)
{
    const QDate today = ui::today();
    core::InputPrep = {};
    core::InputPrep.caption = caption;
    core::InputPrep.date1 = QDate(today.year(), today.month(), 1);
    core::InputPrep.date2 = core::InputPrep.date1.addMonths(1).addDays(-1);
    if (!show(0))
        return false;
    *from = qMin(core::InputDate1, core::ResultDate);
    *to = qMax(core::InputDate1, core::ResultDate);
    return from->isValid() && to->isValid();
}

bool AskYear(const QString &caption, int *year)
{
    core::InputPrep = {};
    core::InputPrep.caption = caption;
    if (!show(8))
        return false;
    bool ok = false;
    *year = core::InputYear1.trimmed().toInt(&ok);
    return ok && *year > 1900 && *year < 2200;
}

bool AskImmuneDates(QDate *from, QDate *to)
{
    core::InputPrep = {};
    core::InputPrep.caption = QStringLiteral("Отчет по иммунной прослойке");
    // The layer is counted as of a day, today unless the user picks another;
    // the first date only starts the column of the recent vaccinations: the
    // one the user left when it lies before today, else the year's first day.
    const QDate today = ui::today();
    QDate first = ui::parseDate(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTI1_57")));
    if (!first.isValid() || first.year() == 1899 || first >= today)
        first = QDate(today.year(), 1, 1);
    core::InputPrep.date1 = first;
    core::InputPrep.date2 = today;
    if (!show(57))
        return false;
    *from = core::InputDate1;
    *to = core::ResultDate;
    // The dialog refuses a first date after the layer's date.
    return from->isValid() && to->isValid() && *from <= *to;
}

bool AskChoice(const QString &caption, const QString &listCaption, const QVector<core::ListItem> &items,
               qint32 *key)
{
    if (items.isEmpty())
        return false;
    core::InputPrep = {};
    core::InputPrep.caption = caption;
    core::InputPrep.listCaption = listCaption;
    core::InputPrep.showList = true;
    core::InputPrep.Cm1.items = items;
    core::InputChoiceId = -1;
    if (!show(4) || core::InputChoiceId == -1)
        return false;
    *key = core::InputChoiceId;
    return true;
}

bool AskChild(int mode, qint32 *child, bool *full, bool *onlyMarked)
{
    core::InputPrep = {};
    core::InputPrep.Combo1.items = core::ListItemsOf(core::LsGroups);
    core::JournalPrintChildId = 0;
    core::JournalPrintCheck1 = false;
    if (!show(qint16(mode)) || core::JournalPrintChildId == 0)
        return false;
    *child = core::JournalPrintChildId;
    *full = mode == 50 && core::JournalPrintCheck1;
    *onlyMarked = core::JournalPrintCheck2;
    return true;
}

} // namespace reports::params
