/*
 * Small helpers the month journals share: they write dates into Jet SQL, read back dates Jet
 * formatted as text, take the leading number from a grid cell's text, open read-only recordsets on
 * the shared connection, and word the save-error message.
 */
#include "journals/journalsql.h"
#include "core/dbaccess.h"
#include "core/globals.h"

namespace journals {

QString JetDate(const QDate &date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QDate ParseJetText(const QString &text)
{
    QString t = text.trimmed();
    // Dots become slashes, so "dd.MM.yyyy" and "dd/MM/yyyy" both parse with the one format below.
    t.replace(QLatin1Char('.'), QLatin1Char('/'));
    const int blank = t.indexOf(QLatin1Char(' '));
    // Drops a time part that follows the date after a blank.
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
    // Example: "12.5°С/70%" keeps "12.5" and gives 12.5; text with no leading digits gives an
    // empty string, read as 0.
    return t.left(i).toDouble();
}

std::unique_ptr<jet::Recordset> OpenSnapshot(const QString &sql)
{
    if (!core::Db)
        return {};
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    // A recordset that exists but did not open is returned as null, so callers test only the
    // pointer.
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
