#include "support/tempdatabase.h"

TempDatabase::TempDatabase(const QString &fileName)
{
    // The file is thrown away afterwards: no need to wait for the disk.
    jet::setDurableWrites(false);
    m_path = m_dir.filePath(fileName);
    if (m_dir.isValid())
        m_db = jet::Database::create(m_path);
}

void TempDatabase::close()
{
    if (m_db)
        m_db->close();
    m_db.reset();
}

bool TempDatabase::reopen()
{
    close();
    m_db = jet::Database::open(m_path);
    return isValid();
}

bool TempDatabase::execute(const QStringList &jetStatements)
{
    for (const QString &sql : jetStatements)
        if (!isValid() || !m_db->execute(sql))
            return false;
    return true;
}

QList<QStringList> TempDatabase::rows(const QString &jetSql)
{
    QList<QStringList> out;
    if (!isValid())
        return out;
    auto rs = m_db->openRecordset(jetSql, jet::RecordsetType::Snapshot);
    if (!rs)
        return out;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList row;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const jet::Value v = rs->field(i);
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << row;
    }
    return out;
}

QStringList TempDatabase::column(const QString &jetSql)
{
    QStringList out;
    for (const QStringList &row : rows(jetSql))
        out << row.value(0);
    return out;
}
