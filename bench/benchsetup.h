// What the benchmarks on a generated database share: a new database made by
// the program's own create routine in a temporary folder, opened as the
// program's database, with one age group and one group to put children in.
#pragma once

#include "core/globals.h"
#include "core/registry.h"
#include "database/opencheck.h"
#include "listwindow/frmsprav.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <memory>

namespace bench {

// The settings kept in the folder; message boxes are written to `out` and
// answered OK.
inline void UseFolderAndQuietMessages(const QTemporaryDir &dir, QTextStream &out)
{
    ui::setSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    ui::setMessageHandler([&out](const ui::Message &m) {
        out << "message: " << m.text << Qt::endl;
        return ui::Button::Ok;
    });
}

// Creates and opens "bench.mdb" in the folder; message boxes are written to
// `out` and answered OK. False when the database could not be made.
inline bool OpenNewDatabase(const QTemporaryDir &dir, QTextStream &out)
{
    UseFolderAndQuietMessages(dir, out);
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    if (!database::OpenCheckUpgradeDatabase(path, true) || !database::OpenCheckUpgradeDatabase(path, false))
        return false;
    core::Db = jet::Database::open(path);
    return bool(core::Db);
}

// The age group "Старшая группа" and its group "Большая" (both key 1).
inline bool AddGroup(jet::Database &db)
{
    auto t = db.openRecordset(QStringLiteral("type_group"), jet::RecordsetType::Dynaset);
    t->addNew();
    t->setField(QStringLiteral("tgname"), QStringLiteral("Старшая группа"));
    t->setField(QStringLiteral("yj"), 6);
    t->setField(QStringLiteral("status"), 0);
    if (!t->update())
        return false;
    auto g = db.openRecordset(QStringLiteral("groupp"), jet::RecordsetType::Dynaset);
    g->addNew();
    g->setField(QStringLiteral("gname"), QStringLiteral("Большая"));
    g->setField(QStringLiteral("IDTG"), 1);
    g->setField(QStringLiteral("num"), 1);
    return g->update();
}

// The group of AddGroup and `count` children in it, child i's fields set by
// `fields(child, i)`, in one transaction; false when any write fails.
inline bool AddChildren(jet::Database &db, int count, const std::function<void(jet::Recordset &, int)> &fields)
{
    db.beginTrans();
    if (!AddGroup(db))
        return false;
    auto c = db.openRecordset(QStringLiteral("child"), jet::RecordsetType::Dynaset);
    for (int i = 0; i < count; ++i) {
        c->addNew();
        fields(*c, i);
        if (!c->update())
            return false;
    }
    return db.commitTrans();
}

// The count given as the first argument, else `fallback`.
inline int CountArgument(int argc, char **argv, int fallback)
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : fallback;
}

// OpenNewDatabase, then `fill(db, count)`; false, with the reason written
// to `out`, when either fails.
inline bool OpenFilledDatabase(const QTemporaryDir &dir, QTextStream &out,
                               const std::function<bool(jet::Database &, int)> &fill, int count)
{
    if (!OpenNewDatabase(dir, out))
        return false;
    if (!core::Db || !fill(*core::Db, count)) {
        out << "cannot fill the database" << Qt::endl;
        return false;
    }
    return true;
}

// The children list window as a user opens it, at the size the benchmarks
// time it at; nothing, with the reason written to `out`, when it does not
// show `children` rows.
inline std::unique_ptr<listwindow::frmSprav> OpenChildrenList(int children, QTextStream &out)
{
    core::CurrentKind = core::KindChildren;
    auto window = std::make_unique<listwindow::frmSprav>();
    window->resize(1200, 700);
    window->show();
    if (window->Спр->rowCount() != children || window->lastLoadError().isError()) {
        out << "the list shows " << window->Спр->rowCount() << " rows: " << window->lastLoadError().description
            << Qt::endl;
        return nullptr;
    }
    return window;
}

} // namespace bench
