/*
 * Implements the temporary Jet database. The constructor creates the file in its own temporary
 * folder, and the query helpers return empty results or false while no database is open. close and
 * reopen let a test reconnect to the same path. damagePage closes the file before overwriting one
 * page with seeded noise, so a later reopen meets the damage.
 */
#include "support/tempdatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <filesystem>

void TouchFile(const QString &path)
{
    std::error_code ignored;
    // Errors are dropped, so a missing file is left as it is.
    std::filesystem::last_write_time(QFile::encodeName(path).toStdString(),
                                     std::filesystem::file_time_type::clock::now(), ignored);
}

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
            // Null becomes "<null>", which keeps it apart from an empty text.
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

bool TempDatabase::fillWithMemos()
{
    if (!execute({QStringLiteral("CREATE TABLE s (id COUNTER PRIMARY KEY, [nm] TEXT(50), [note] MEMO);")}))
        return false;
    // Row i's memo is 3000 copies of the letter i places after 'а', so 20 rows of 3000 characters
    // each spread over many pages.
    for (int i = 0; i < 20; ++i)
        if (!m_db->execute(QStringLiteral("INSERT INTO s (nm, note) VALUES ('ребёнок %1', '%2');")
                               .arg(i)
                               .arg(QString(3000, QChar(u'а' + i % 20)))))
            return false;
    return true;
}

QByteArray TempDatabase::damagePage(int page)
{
    close();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = file.readAll();
    // The page size is read as a big-endian 16-bit value from bytes 16 and 17. A file shorter than
    // 18 bytes gives 0 and is refused.
    const int pageSize = bytes.size() >= 18 ? (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17)) : 0;
    const int pages = pageSize >= 512 ? int(bytes.size() / pageSize) : 0;
    if (pages <= 4 || bytes.size() % pageSize != 0)
        return {};
    // Page 0 picks the last page. With 4096-byte pages, page 3 starts at byte 8192.
    const int at = (page == 0 ? pages - 1 : page - 1) * pageSize;
    // The generator is seeded from the page number, so the same page gets the same noise in every
    // run.
    QRandomGenerator gen(page + 11);
    for (int i = 0; i < pageSize; ++i)
        bytes[at + i] = char(gen.bounded(256));
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return {};
    return bytes;
}
