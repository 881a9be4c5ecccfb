// The individual development journal on paper: for one group and one
// development direction, each child's results per indicator (under its
// indicator group) against the group's assessment periods, with a count per
// period of the indicators that reached each result type.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

#include <QString>
#include <QVector>

namespace reports {

struct DevJournalChild {
    qint32 id = 0;       // child.IDCH
    QString name;        // as the journal's children list shows it
};

struct DevJournalRequest {
    qint32 group = 0;                   // groupp.IDG
    qint32 direction = 0;               // groupp_param.IDGP
    QVector<DevJournalChild> children;  // in the order they print
};

// One table per child that has at least one result in the direction; a
// journal without any leaves the document empty. The cells read as the
// journal window shows them: a period's column holds the child's mark of any
// assessment period with that month, the group's own period first. False with
// the database's error when a query fails.
bool BuildDevelopmentJournal(jet::Database &db, const DevJournalRequest &request, Document *doc, QString *error);

} // namespace reports
