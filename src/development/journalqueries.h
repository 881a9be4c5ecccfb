// The SQL texts and small helpers the parts of the development journal share.
#pragma once

#include "platform/jet/jet.h"

#include <QString>

namespace development {

// The indicators of a direction for an age group, in the grid's order: by
// the indicator group's short code, its name and the beginning of the text.
QString IndicatorQuery(qint32 directionId, qint32 ageGroupId);
// The number of those indicators (field "d").
QString IndicatorCountQuery(qint32 directionId, qint32 ageGroupId);
// The group's age group (field "idtg") and programme (field "idprog").
QString GroupQuery(qint32 groupId);

// A stored value as a whole number; 0 for Null, the empty text and text
// that is no number.
qint32 NumberOf(const jet::Value &value);

// The first status panel of the main window.
void ShowStatus(const QString &text);
// "Не удалось открыть окно "<caption>"." in the status panel: a window the
// step needs did not open, so the step did nothing.
void ShowNotOpened(const QString &caption);

// Says why a change of the journal failed ("Возникла ошибка при сохранении
// данных. ..." with the last error of Db), after rolling back the
// transaction the change had begun when inTransaction is true.
void AbandonChanges(bool inTransaction);

// A whole number stored in section "User" of the settings; the default when
// it is missing or no whole number.
int UserSettingNumber(const QString &key, int defaultValue);

} // namespace development
