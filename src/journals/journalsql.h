// Small pieces of the month journals' SQL and cell texts.
#pragma once

#include <QDate>
#include <QString>
#include <memory>

namespace jet {
class Recordset;
}

namespace journals {

// A date as the month journals write it into Jet SQL, between "#" signs:
// month/day/year. The year has four digits, so that no engine has to guess
// the century of a two-digit year.
QString JetDate(const QDate &date);

// The leaving date that counts for someone not released or dismissed in
// iif(status=-1, leaving date, ...): later than any month the journals show.
inline const QString kStillPresent = QStringLiteral("#01/01/2101#");

// A date that Jet's Format gave back as text: "dd/MM/yyyy" or "dd.MM.yyyy".
QDate ParseJetText(const QString &text);

// The value of a grid cell: the number at the start of its text, 0 when
// there is none.
double CellNumber(const QString &text);

// The rows of a query on the shared connection, read-only; null when the
// query cannot be opened.
std::unique_ptr<jet::Recordset> OpenSnapshot(const QString &sql);

// "Возникла ошибка при сохранении данных. ... журнале. Ошибка: " + number + " " + description
QString SaveErrorText(int number, const QString &description);

} // namespace journals
