// Jet/DAO compatibility layer on SQLite: the public interface.
//
// The rest of the program speaks DAO and Jet SQL; this layer makes that true
// on an SQLite file. SQL text in the Jet dialect is translated (see
// jettranslate.h) before SQLite sees it, Jet's functions are registered on
// every connection (jetfunctions.h), and table definitions keep their DAO
// field types, sizes, attributes and per-table index names.
//
// No exceptions cross this interface: every operation returns a success flag
// (or an empty pointer) and leaves its failure in lastError().
#pragma once

#include "platform/jet/jetvalue.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace jet {

// DAO error numbers used where the program shows or tests them.
enum ErrorNumber : int {
    ErrNone = 0,
    ErrGeneric = 3000,          // reserved error (anything without a DAO number)
    ErrNoCurrentRecord = 3021,
    ErrFileNotFound = 3024,     // could not find file
    ErrNotADatabase = 3343,     // unrecognized database format
    ErrDatabaseDamaged = 3049,  // the file is a database, but damaged
    ErrDiskFull = 3026,         // not enough space on disk
    ErrDiskIO = 3043,           // disk or network error
    ErrFileInUse = 3045,        // could not use; file already in use
    ErrOpenedElsewhere = 3356,  // opened exclusively by another copy of the program
    // Could not lock file: the open file is no longer the one its name leads
    // to (deleted, renamed or replaced meanwhile), so nothing reaches it.
    ErrFileMoved = 3050,
    ErrFileExists = 3204,       // database already exists
    ErrSyntax = 3075,           // syntax error in query expression
    ErrQueryTooComplex = 3360,  // query is too complex
    ErrTableNotFound = 3078,    // cannot find the input table or query
    ErrFieldNotFound = 3265,    // item not found in this collection
    ErrTypeMismatch = 3464,     // data type mismatch in criteria expression
    ErrNoUpdate = 3020,         // Update or CancelUpdate without AddNew or Edit
    ErrDuplicateKey = 3022,     // changes would create duplicate values in an index
    ErrUpdateNotSupported = 3027, // cannot update; database or object is read-only
    ErrObjectExists = 3010,     // table or query already exists
    ErrDataConversion = 3421,   // data type conversion error
    ErrRequired = 3314,         // the field cannot contain a Null value
    ErrFieldTooSmall = 3163,    // the field is too small to accept the data
    ErrNumericOverflow = 3349,  // numeric field overflow
};

struct Error {
    int number = ErrNone;
    QString description;
    // The system's own cause (an errno value) when a call to the system
    // failed; 0 when none did or it is not known.
    int systemError = 0;
    // The description already names the file or disk that failed, and why:
    // it is shown as it stands, never told again of another file.
    bool described = false;
    bool isError() const { return number != ErrNone; }
};

// DAO field type codes.
enum class FieldType : int {
    Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5,
    Single = 6, Double = 7, Date = 8, Text = 10, Memo = 12,
};

// DAO field attribute bits: a counter is AutoIncrField | FixedField (17).
enum FieldAttribute : int { FixedField = 1, VariableField = 2, AutoIncrField = 16 };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;          // as DAO reports it: Text its length, Long 4, Date 8, Memo 0, ...
    int attributes = 0;    // as DAO reports it: counter 17, other fixed-size 1, Text 2
};

struct IndexDef {
    QString name;          // per table, as in Jet: every table may have "PrimaryKey"
    QString fields;        // DAO text: "+IDTG", "-a;+b"
    bool primary = false;
    bool unique = false;
};

struct TableDef {
    QString name;
    QVector<FieldDef> fields;
    QVector<IndexDef> indexes;
    int fieldIndex(const QString &name) const;   // case-insensitive, -1 when absent
};

class Database;
class DamagedFileRestore;
class WorkFile;
namespace detail {
class FileLock;
}

// A snapshot holds the rows of one query or table, read when it opens; a
// dynaset can change rows of the table each field comes from. A forward-only
// recordset reads each row as it moves onto it and keeps none: it only moves
// forward (recordCount() is the rows read so far), changes nothing, and
// holds the file's read lock until it reaches its end or closes, so a reader
// walks it through before changing the database. A failure to read a next
// row ends its rows and is told by lastError().
enum class RecordsetType { Snapshot, Dynaset, ForwardOnly };

class Recordset {
public:
    virtual ~Recordset() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    virtual bool bof() const = 0;
    virtual bool eof() const = 0;
    virtual void moveFirst() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    virtual void moveLast() = 0;
    virtual int recordCount() const = 0;
    virtual int absolutePosition() const = 0;   // -1 when there is no current row
    virtual bool setAbsolutePosition(int row) = 0;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // Case-insensitive; also accepts Jet's names for duplicated result
    // columns ("j2.jtgdate") and a bracketed name ("[CountID]"). -1 when absent.
    virtual int fieldIndex(const QString &name) const = 0;
    // The value of the current row; Null when there is no current row or no
    // such field (lastError() then tells which).
    virtual Value field(int index) const = 0;
    virtual Value field(const QString &name) const = 0;
    // For a reader of many rows: the field's text as field().toString()
    // gives it, written into `text`, reusing the string's memory; false, with
    // `text` left as it is, when the value is Null or cannot be read.
    virtual bool readText(int index, QString &text) const = 0;

    // Editing (dynasets only). After addNew() a counter field already holds
    // the new key; the number is used up even if the row is then cancelled.
    // After update() of an added row, that row is the current one (so its
    // key reads back); a failed update() writes nothing and stays in edit
    // mode. Moving to another row drops an unfinished edit.
    virtual bool addNew() = 0;
    virtual bool edit() = 0;
    virtual bool setField(const QString &name, const Value &value) = 0;
    virtual bool setField(int index, const Value &value) = 0;
    virtual bool update() = 0;
    virtual void cancelUpdate() = 0;
    virtual bool deleteRow() = 0;
    virtual bool isEditing() const = 0;   // between addNew()/edit() and update()/cancelUpdate()

    virtual Error lastError() const = 0;
};

// Whether every commit waits until its data is on the disk (on by default).
// It applies to connections opened afterwards. Only tests switch it off,
// for files they throw away: it makes each commit far cheaper.
void setDurableWrites(bool durable);

// Whether path names (under any name: a link, another folder's view) a file
// that a connection of this process holds. A file chosen by the user is
// checked first: opening and closing such a file once more would drop the
// locks SQLite keeps on it.
bool IsOpenDatabaseFile(const QString &path);
// What the page check of an opened file has found. Unchecked: the check
// could not run, even when tried again (no memory or no file descriptor
// was left for it); that is not damage, but nothing is written unchecked.
enum class PageCheck { Sound, Pending, Damaged, Unchecked };
// When Database::open checks a file's pages: before it returns, or behind
// the work.
enum class CheckMode { Now, Background };
// Told, on the waiting thread, when something has waited a moment for the
// check behind the work (waiting = true) and when that wait ends, so the
// program can say why it does not answer. The notifier must not use the
// database, nor run the event loop. Empty: nobody is told.
void setPageCheckWaitNotifier(std::function<void(bool waiting)> notifier);
// For tests: while paused, a check behind the work does not begin to read
// the file, so it is surely pending; resuming lets every one go on.
void pausePageChecks(bool paused);
// Stops every check behind the work still running and waits until their
// threads have let go of SQLite. The program calls it before it returns
// from main: what a check uses (SQLite, the collation of the indexes) must
// not be torn down under it by the process's end.
void endPageChecks();

// One database file, opened for exclusive use.
class Database {
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Creates a new empty file; fails with ErrFileExists (file left untouched)
    // when something is already at the path.
    static std::unique_ptr<Database> create(const QString &path, Error *error = nullptr);
    // Creates a new database in the empty work file made for it, which
    // keeps its name of a work file until the caller renames it; fails with
    // ErrFileExists when the file holds anything or its name leads elsewhere.
    static std::unique_ptr<Database> create(const WorkFile &work, Error *error = nullptr);
    // Opens an existing file for exclusive use. A file held by another
    // connection or process fails with ErrFileInUse; a file that is not a
    // database fails with ErrNotADatabase and is never written to.
    // A file whose pages are damaged fails with ErrDatabaseDamaged; with
    // CheckMode::Background the file opens first and is checked by a
    // thread of its own: its damage is told by pageCheck(), not by a failed
    // open.
    static std::unique_ptr<Database> open(const QString &path, Error *error = nullptr,
                                          CheckMode check = CheckMode::Now);

    QString path() const;
    bool isOpen() const;
    void close();

    // Puts the whole content of the database file at sourcePath in place of
    // this one's, through the open connection: the file is never released,
    // and the change is one transaction, so a failure or a kill leaves the
    // previous content whole. The source is read on a read-only connection
    // of its own. Refused inside a transaction. A check of the previous
    // content still running is dropped, and the content the file holds
    // afterwards is checked behind the work.
    bool replaceContent(const QString &sourcePath);
    // Rebuilds the file without its unused pages (VACUUM), in one
    // transaction of its own. Waits for the check behind the work; refused
    // on a damaged file and inside a transaction.
    bool compact();
    // Pending while the check behind the work runs. Meanwhile nothing is
    // written to the file, whatever the route: every write waits for the
    // answer, and on a damaged file none of the layer's goes through (each
    // fails with ErrDatabaseDamaged), so damage never spreads. The answer
    // stands for the content the check read: once the file has changed
    // after a damaged answer, it is checked again.
    PageCheck pageCheck() const;
    // Waits at most timeoutMs milliseconds (-1: as long as it takes).
    PageCheck waitForPageCheck(int timeoutMs = -1) const;

    // Runs one Jet statement (INSERT, UPDATE, DELETE, DDL, SELECT ... INTO).
    bool execute(const QString &jetSql, int *rowsAffected = nullptr);

    // Opens a SELECT (Jet text) or a bare table or saved-query name.
    std::unique_ptr<Recordset> openRecordset(const QString &jetSqlOrName,
                                             RecordsetType type = RecordsetType::Dynaset);

    // Transactions (DAO's BeginTrans/CommitTrans/Rollback); they nest.
    bool beginTrans();
    bool commitTrans();
    bool rollback();

    // Table definitions as DAO shows them.
    QStringList tableNames() const;                   // user tables only, in creation order
    std::optional<TableDef> tableDef(const QString &name) const;   // case-insensitive
    bool createTable(const TableDef &def);            // fields and indexes at once
    bool appendField(const QString &table, const FieldDef &field);
    bool createIndex(const QString &table, const IndexDef &index);
    bool deleteTable(const QString &table);

    // Saved queries: views whose text is translated too; names ignore case.
    bool createQueryDef(const QString &name, const QString &jetSql);   // fails when it exists
    bool deleteQueryDef(const QString &name);                           // fails when absent
    // Creates the saved query or gives it this text; one that has the text
    // already is left alone, so nothing built on the schema is reset.
    bool setQueryDef(const QString &name, const QString &jetSql);
    bool hasQueryDef(const QString &name) const;
    QStringList queryDefNames() const;

    Error lastError() const;
    void clearError();

    // For the layer's own parts and its benchmark; the rest of the program never needs it.
    sqlite3 *handle() const;

    struct Impl;
private:
    friend class DamagedFileRestore;
    explicit Database(std::unique_ptr<Impl> impl);
    // Closes as close() does, but the hold on the file goes to the caller
    // instead of being let go; null when the connection was not open.
    std::unique_ptr<detail::FileLock> closeKeepingHold();
    std::unique_ptr<Impl> d;
};

} // namespace jet
