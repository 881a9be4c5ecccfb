// Times opening a database that holds five years of journals: the open
// checks every page of the file quickly, so a damaged file is refused before
// anything is read from it. Prints the whole open and the check alone.
#include "database/opencheck.h"
#include "platform/jet/jet.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <filesystem>
#include <sqlite3.h>

namespace {

constexpr int Years = 5;

// A kindergarten of `children` children: a row of attendance for each of
// them on every working day, a room's work every day, an illness now and then.
bool fillJournals(jet::Database &db, int children)
{
    if (!db.beginTrans())
        return false;
    auto child = db.openRecordset(QStringLiteral("child"), jet::RecordsetType::Dynaset);
    for (int i = 0; i < children; ++i) {
        if (!child->addNew() || !child->setField(QStringLiteral("fam"), QStringLiteral("Ребёнок %1").arg(i + 1))
            || !child->update())
            return false;
    }
    auto attend = db.openRecordset(QStringLiteral("j_attend"), jet::RecordsetType::Dynaset);
    auto room = db.openRecordset(QStringLiteral("j_room_work"), jet::RecordsetType::Dynaset);
    auto ill = db.openRecordset(QStringLiteral("j_ill"), jet::RecordsetType::Dynaset);
    const QDate first(2019, 9, 1);
    const QDate last = first.addYears(Years);
    for (QDate day = first; day < last; day = day.addDays(1)) {
        room->addNew();
        room->setField(QStringLiteral("IDR"), 1);
        room->setField(QStringLiteral("jdate"), day);
        room->setField(QStringLiteral("comment"), QStringLiteral("Проветривание, влажная уборка"));
        if (!room->update())
            return false;
        if (day.dayOfWeek() > 5)
            continue;
        for (int i = 0; i < children; ++i) {
            attend->addNew();
            attend->setField(QStringLiteral("IDCH"), i + 1);
            attend->setField(QStringLiteral("jdate"), day);
            attend->setField(QStringLiteral("t"), 36.6);
            attend->setField(QStringLiteral("status"), (i + day.day()) % 9 == 0 ? 2 : 1);
            if (!attend->update())
                return false;
            if ((i * 31 + day.dayOfYear()) % 400 == 0) {
                ill->addNew();
                ill->setField(QStringLiteral("IDI"), 1);
                ill->setField(QStringLiteral("IDCH"), i + 1);
                ill->setField(QStringLiteral("date1"), day);
                ill->setField(QStringLiteral("date2"), day.addDays(7));
                if (!ill->update())
                    return false;
            }
        }
    }
    return db.commitTrans();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int children = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 150;
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    ui::setMessageHandler([&](const ui::Message &m) {
        out << "message: " << m.text << Qt::endl;
        return ui::Button::Ok;
    });
    if (!database::OpenCheckUpgradeDatabase(path, true) || !database::OpenCheckUpgradeDatabase(path, false))
        return 1;
    {
        auto db = jet::Database::open(path);
        if (!db || !fillJournals(*db, children)) {
            out << "cannot fill the database" << Qt::endl;
            return 1;
        }
    }
    out << "five years of journals, " << children << " children: " << QFileInfo(path).size() / 1024 << " KB"
        << Qt::endl;
    qint64 best = -1;
    qint64 bestCheck = -1;
    for (int round = 0; round < 5; ++round) {
        // As a new process finds it: the layer skips the check of a file it
        // closed sound itself and finds unchanged.
        std::filesystem::last_write_time(QFile::encodeName(path).toStdString(),
                                         std::filesystem::file_time_type::clock::now());
        QElapsedTimer timer;
        timer.start();
        auto db = jet::Database::open(path);
        const qint64 open = timer.nsecsElapsed();
        if (!db)
            return 1;
        timer.restart();
        sqlite3_exec(db->handle(), "PRAGMA quick_check", nullptr, nullptr, nullptr);
        const qint64 check = timer.nsecsElapsed();
        best = best < 0 ? open : std::min(best, open);
        bestCheck = bestCheck < 0 ? check : std::min(bestCheck, check);
    }
    // The start's own pass over the file: open, structure check, upgrade.
    qint64 bestStart = -1;
    for (int round = 0; round < 5; ++round) {
        std::filesystem::last_write_time(QFile::encodeName(path).toStdString(),
                                         std::filesystem::file_time_type::clock::now());
        QElapsedTimer timer;
        timer.start();
        if (!database::OpenCheckUpgradeDatabase(path, false))
            return 1;
        const qint64 start = timer.nsecsElapsed();
        bestStart = bestStart < 0 ? start : std::min(bestStart, start);
    }
    out << "Database::open (with its quick check): " << best / 1000000.0 << " ms" << Qt::endl;
    out << "the start's open, structure check and upgrade: " << bestStart / 1000000.0 << " ms" << Qt::endl;
    out << "PRAGMA quick_check alone, file already read once: " << bestCheck / 1000000.0 << " ms" << Qt::endl;
    return 0;
}
