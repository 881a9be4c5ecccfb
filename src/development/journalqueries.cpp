/*
 * Builds the SQL text the journal window uses for a direction's indicators, their count and one
 * group's row, and supplies small shared helpers: turning a database value into a whole number,
 * writing the status bar, reporting a failed save, and reading a stored numeric user setting.
 */
#include "development/journalqueries.h"

#include "core/frame.h"
#include "core/globals.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <cmath>

namespace development {

// The ids go into the text as decimals; rows are sorted by kratop, then parname, then at most the
// first 200 characters of oname.
QString IndicatorQuery(qint32 directionId, qint32 ageGroupId)
{
    return QStringLiteral("select ido, p.idpar,oname, idtg, kratop,parname , idgp from ozenka as o,param as p "
                          "where o.IDPAR=p.IDPAR and p.IDGP=%1 and IDTG=%2  "
                          "order by kratop, parname,left(oname,iif(len(oname)<200,len(oname),200));")
        .arg(directionId)
        .arg(ageGroupId);
}

// Uses the same filter as IndicatorQuery, so its count column d matches the rows that query
// returns.
QString IndicatorCountQuery(qint32 directionId, qint32 ageGroupId)
{
    return QStringLiteral("select count(ido) as d from ozenka as o,param as p where o.IDPAR=p.IDPAR and p.IDGP=%1 "
                          "and IDTG=%2;")
        .arg(directionId)
        .arg(ageGroupId);
}

QString GroupQuery(qint32 groupId)
{
    return QStringLiteral("select * from groupp where idg=%1;").arg(groupId);
}

qint32 NumberOf(const jet::Value &value)
{
    if (value.isNull())
        return 0;
    if (value.isText()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // Text is trimmed and rounded to the nearest whole number, so " 12.6 " gives 13;
        // unparsable or infinite text gives 0.
        return ok && std::isfinite(d) ? qint32(std::nearbyint(d)) : 0;
    }
    return qint32(value.toInt());
}

void ShowStatus(const QString &text)
{
    frame::SetStatusText(text);
}

void ShowNotOpened(const QString &caption)
{
    ShowStatus(frame::NotOpenedText(caption));
}

void AbandonChanges(bool inTransaction)
{
    if (!core::Db)
        return;
    // Read before the rollback, so the message shows the error that stopped the save.
    const jet::Error error = core::Db->lastError();
    if (inTransaction)
        core::Db->rollback();
    ui::messageBox(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в журнале. "
                                  "Ошибка: ")
                       + QString::number(error.number) + QLatin1Char(' ') + error.description,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

int UserSettingNumber(const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = ui::getSetting(QStringLiteral("User"), key, QString::number(defaultValue)).trimmed().toInt(&ok);
    // A missing or non-numeric setting yields the default.
    return ok ? value : defaultValue;
}

} // namespace development
