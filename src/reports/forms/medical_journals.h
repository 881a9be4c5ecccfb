// The prints of two medical journals kept on paper by the nurse: the
// parasite examinations of the children and the disinfection measures.
#pragma once

#include "reports/engine/document.h"

#include <QDate>
#include <QString>

namespace reports {

// "Журнал регистрации обследуемых на возбудителей паразитарных
// заболеваний": the examinations of the children of one group (groupp.IDG)
// within the period: examination, treatment, control examination and
// repeated treatment.
Document ParasiteExaminationJournal(qint32 groupId, const QDate &begin, const QDate &end, QString *error);

// "Журнал дезинфекции, дезинсекции и дератизации": the measures done within
// the period.
Document DisinfectionJournal(const QDate &begin, const QDate &end, QString *error);

} // namespace reports
