// Times the group-history repair that runs at every start, on a database of
// thousands of children: the first run (many rows to add and re-date) and
// the ordinary start (nothing to do).
#include "database/grouphistory.h"
#include "database/opencheck.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool fill(jet::Database &db, int children, int groups)
{
    db.beginTrans();
    auto g = db.openRecordset(QStringLiteral("groupp"), jet::RecordsetType::Dynaset);
    for (int i = 0; i < groups; ++i) {
        g->addNew();
        g->setField(QStringLiteral("gname"), QStringLiteral("Группа %1").arg(i + 1));
        g->setField(QStringLiteral("IDTG"), i % 6 + 1);
        if (!g->update())
            return false;
    }
    auto c = db.openRecordset(QStringLiteral("child"), jet::RecordsetType::Dynaset);
    auto h = db.openRecordset(QStringLiteral("j_gchild"), jet::RecordsetType::Dynaset);
    const QDate first(2015, 1, 1);
    for (int i = 0; i < children; ++i) {
        const QDate arrival = first.addDays(i % 2000);
        c->addNew();
        c->setField(QStringLiteral("fam"), QStringLiteral("Ребёнок %1").arg(i + 1));
        c->setField(QStringLiteral("IDG"), i % groups + 1);
        c->setField(QStringLiteral("date_arrival"), arrival);
        if (!c->update())
            return false;
        // A third have no history, a third an entry row dated the 1st of
        // the month, a third an entry row already right and a later move.
        if (i % 3 == 0)
            continue;
        h->addNew();
        h->setField(QStringLiteral("IDCH"), i + 1);
        h->setField(QStringLiteral("IDG1"), 0);
        h->setField(QStringLiteral("IDG2"), i % groups + 1);
        h->setField(QStringLiteral("jgcdate"), i % 3 == 1 ? QDate(arrival.year(), arrival.month(), 1) : arrival);
        h->update();
        if (i % 3 == 2) {
            h->addNew();
            h->setField(QStringLiteral("IDCH"), i + 1);
            h->setField(QStringLiteral("IDG1"), i % groups + 1);
            h->setField(QStringLiteral("IDG2"), (i + 1) % groups + 1);
            h->setField(QStringLiteral("jgcdate"), arrival.addYears(1));
            h->update();
        }
    }
    return db.commitTrans();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int children = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    ui::setMessageHandler([&](const ui::Message &m) {
        out << "message: " << m.text << Qt::endl;
        return ui::Button::Ok;
    });
    if (!database::OpenCheckUpgradeDatabase(path, true) || !database::OpenCheckUpgradeDatabase(path, false))
        return 1;
    auto db = jet::Database::open(path);
    if (!db || !fill(*db, children, 100)) {
        out << "cannot fill the database" << Qt::endl;
        return 1;
    }
    for (const char *run : {"first start (rows to add and re-date)", "next start (nothing to do)"}) {
        QElapsedTimer timer;
        timer.start();
        database::RepairHistoryTables(*db);
        out << "RepairHistoryTables, " << children << " children, " << run << ": " << timer.elapsed() << " ms"
            << Qt::endl;
    }
    return 0;
}
