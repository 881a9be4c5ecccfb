#include "journals/journalsql.h"
#include "core/dbaccess.h"
#include "core/globals.h"
#include "reports/analytics/analytics.h"

namespace journals {

QString JetDate(const QDate &date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QDate ParseJetText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char('/'));
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank > 0)
        t.truncate(blank);
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
}

double CellNumber(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    int i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t.at(i).isDigit())
            ++i;
    }
    return t.left(i).toDouble();
}

QString IllnessPeriodsSql(const QDate &first, const QDate &last, bool distinct)
{
    const QString F = JetDate(first);
    const QString L = JetDate(last);
    return QStringLiteral(" select * from (SELECT ") + (distinct ? QStringLiteral("distinct ") : QString())
           + QStringLiteral("child.IDCH, iif(j_ill.date2 >= #") + L + QStringLiteral("# and j_ill.date1<=#") + L
           + QStringLiteral("# ") + QStringLiteral(",  #") + L + QStringLiteral("#,j_ill.date2) As jdate2,siname,iif(j_ill.date1<=#")
           + F + QStringLiteral("# and j_ill.date2>=#") + F + QStringLiteral("# ,#") + F
           + QStringLiteral("#,j_ill.date1) as jdate , ")
           + QStringLiteral(" j_ill.idji,groupp.gname, groupp.IDG FROM (j_ill INNER JOIN ((allchild1 inner join child on "
                            "allchild1.IDCH=child.IDCH)INNER JOIN groupp ON groupp.IDG = allchild1.IDG2) ON j_ill.IDCH = "
                            "child.IDCH)INNER JOIN ill on j_ill.IDI=ill.IDI where ")
           + reports::analytics::OnRollSql(QStringLiteral("child."), first, last)
           + QStringLiteral(" and iif(j_ill.date1<=#") + F + QStringLiteral("# and j_ill.date2>=#") + F
           + QStringLiteral("# ,#") + F + QStringLiteral("#,j_ill.date1) >= #") + F + QStringLiteral("# ")
           + QStringLiteral(" and iif(j_ill.date2 >= #") + L + QStringLiteral("# and j_ill.date1<=#") + L
           + QStringLiteral("# ") + QStringLiteral(",  #") + L + QStringLiteral("#,j_ill.date2) <= #") + L
           + QStringLiteral("#  ) where jdate2 between #") + L + QStringLiteral("# and #") + F
           + QStringLiteral("# and jdate between #") + L + QStringLiteral("# and #") + F + QStringLiteral("#");
}

std::unique_ptr<jet::Recordset> OpenSnapshot(const QString &sql)
{
    if (!core::Db)
        return {};
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (rs && !rs->isOpen())
        rs.reset();
    return rs;
}

QString SaveErrorText(int number, const QString &description)
{
    return QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в журнале. Ошибка: ")
           + QString::number(number) + QLatin1Char(' ') + description;
}

} // namespace journals
