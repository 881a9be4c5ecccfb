// A temporary folder holding a fresh database file made by the Jet layer,
// opened for the test and removed with the folder afterwards.
#pragma once

#include "platform/jet/jet.h"

#include <QTemporaryDir>
#include <memory>

// Gives the file a new time of change, as another process's start finds a
// file this process closed: the layer checks its pages again.
void TouchFile(const QString &path);

class TempDatabase {
public:
    explicit TempDatabase(const QString &fileName = QStringLiteral("test.mdb"));

    bool isValid() const { return m_db && m_db->isOpen(); }
    jet::Database &db() { return *m_db; }
    jet::Database *operator->() { return m_db.get(); }

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Closes the file (so another connection may open it) and opens it again.
    void close();
    bool reopen();

    // Runs Jet statements one after another; false at the first that fails
    // (its error is then in db().lastError()).
    bool execute(const QStringList &jetStatements);
    // The rows of a query, each value as Jet shows it as text (Null as "<null>").
    QList<QStringList> rows(const QString &jetSql);
    // The first field of every row as text.
    QStringList column(const QString &jetSql);

    // Table s (id, nm, note) with 20 rows of long memo texts, over many pages.
    bool fillWithMemos();
    // Closes the file and overwrites one page (counted from 1; 0 = the last
    // page) with noise; the damaged file's bytes, empty when the file has
    // too few pages for it.
    QByteArray damagePage(int page);

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<jet::Database> m_db;
};
