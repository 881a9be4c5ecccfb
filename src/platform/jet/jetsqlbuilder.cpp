/*
 * Turns one parsed Jet SQL statement into SQLite SQL, plus what the caller needs to read the
 * result back: Jet column names, their origins, their field types and the tables whose rowids were
 * added. A Builder walks the statement. FROM clauses become Scopes of Sources whose column types
 * come from the schema lookup. Each expression becomes a Built: SQL text plus a rough value type
 * and flags. Those flags decide whether SQLite's own operators, collation and values are enough,
 * or whether a registered jet_ function, COLLATE JETTEXT, a date mark or a -1 for True must be
 * added. Only the first error is kept, and most steps return early once one is set; build() then
 * returns a Translation that holds nothing but that error. An INSERT hands its field types to the
 * next SELECT built through m_itemTargets, and that SELECT takes and clears them.
 */
#include "platform/jet/jetsqlbuilder.h"

#include "platform/jet/jetdate.h"
#include "platform/jet/jetformat.h"

#include <QHash>
#include <utility>

namespace jet::sql {

namespace {

// Added to computed text so that it compares the way Jet does. A plain column needs none: by the
// schema rules above, Text and Memo columns already carry JETTEXT.
const QString Collate = QStringLiteral(" COLLATE JETTEXT");

// What the builder knows of an expression's value, enough to choose
// between SQLite's own + and - and Jet's.
enum class VType { Unknown, Number, Text, Date };

// Boolean counts as a number because Jet's Yes/No values are -1 and 0. Any FieldType value not
// listed in the switch falls through to Unknown.
VType vtypeOf(FieldType t)
{
    switch (t) {
    case FieldType::Boolean: case FieldType::Byte: case FieldType::Integer: case FieldType::Long:
    case FieldType::Currency: case FieldType::Single: case FieldType::Double:
        return VType::Number;
    case FieldType::Date:
        return VType::Date;
    case FieldType::Text: case FieldType::Memo:
        return VType::Text;
    }
    return VType::Unknown;
}

// Used only for a derived table's column that traces to no table field. Number widens to Double,
// and both Text and Unknown become Text.
FieldType fieldTypeOf(VType t)
{
    switch (t) {
    case VType::Number: return FieldType::Double;
    case VType::Date: return FieldType::Date;
    default: return FieldType::Text;
    }
}

// The translation of one expression. Later steps test these flags to choose a native operator or a
// jet_ function, to decide whether a COLLATE or a date mark is added, and to decide whether a -1
// for True is applied.
struct Built {
    QString sql;
    VType type = VType::Unknown;
    // Set only by column(). A plain column compares through its own declared collation, so the
    // callers add no COLLATE next to it.
    bool plainColumn = false;
    bool boolean = false;      // a comparison or logical result (SQLite gives 1/0)
    bool nonNull = false;      // never Null (a text literal, a text joined to one)
    bool nullLiteral = false;  // the literal Null, which takes any type
    // A date whose value already carries the date subtype at run time (the
    // result of a date function), so it need not be wrapped in jet_asdate.
    bool marked = false;
    // Points into the parsed tree so that compared() can re-read a text literal. compared() clears
    // it once the literal is rewritten, so the same literal is never converted twice.
    const Expr *literal = nullptr;   // a number or text literal as written
    // Lets between() put two constant bounds in order while building, instead of at run time.
    std::optional<double> constant;  // the value of a number or date constant
    ColumnOrigin origin;       // for a plain column
    // Stays -1 when the column was found in an enclosing query's scope, or not found at all.
    int sourceIndex = -1;      // for a plain column of the current FROM clause
};

// type is the DAO field type, used when values are stored and reported; vtype drives how
// expressions are translated. The two can differ: a saved query's computed column keeps its field
// type but has an Unknown vtype.
struct SourceColumn {
    QString name;
    FieldType type = FieldType::Text;
    VType vtype = VType::Unknown;
    ColumnOrigin origin;
};

// One entry of a FROM clause. Joins are flattened into their leaves, so a scope holds one Source
// per table or derived table, in left-to-right order.
struct Source {
    QString tableName;     // as written; empty for a derived table
    QString alias;
    bool base = false;     // a table or saved query (has a rowid when a table)
    bool known = false;    // columns known
    QVector<SourceColumn> columns;
    QString refName() const { return alias.isEmpty() ? tableName : alias; }
    // Case-insensitive linear search; the first match wins. It returns -1 when the name is absent,
    // and always -1 for a source whose columns are unknown.
    int columnIndex(const QString &name) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

// One level of query. The outer chain lets a correlated subquery resolve names against enclosing
// queries; inner scopes are searched first.
struct Scope {
    QVector<Source> sources;
    const Scope *outer = nullptr;
};

// baseName is the name before it is made unique. jetName is the final name set by nameColumns():
// it is both the SQL alias of the column and the name reported to the caller.
struct OutputColumn {
    QString sql;
    QString baseName;
    QString qualifier;
    bool named = false;       // given by AS
    bool plain = false;
    bool boolean = false;
    bool marked = false;
    VType type = VType::Unknown;
    ColumnOrigin origin;
    int sourceIndex = -1;
    QString jetName;
};

// rowIdTables lists, in order, the tables whose rowid was appended as __rowid_0, __rowid_1, and so
// on.
struct SelectResult {
    QString sql;
    QVector<OutputColumn> columns;
    QStringList rowIdTables;
};

// Maps a Jet function to the SQLite function that implements it. minArgs and maxArgs bound the
// argument count, and result is the value type the call produces.
struct FunctionInfo {
    const char *jet;
    const char *sqlite;
    int minArgs;
    int maxArgs;
    VType result;
    bool aggregate;
};

// Every Jet function the translator accepts; keep in step with the list at
// the top of jettranslate.h. VType::Unknown marks results that follow the
// arguments (iif, nz, min, max, first, last).
const FunctionInfo functions[] = {
    {"iif", "jet_iif", 3, 3, VType::Unknown, false},
    {"isnull", "jet_isnull", 1, 1, VType::Number, false},
    {"nz", "jet_nz", 1, 2, VType::Unknown, false},
    {"year", "jet_year", 1, 1, VType::Number, false},
    {"month", "jet_month", 1, 1, VType::Number, false},
    {"day", "jet_day", 1, 1, VType::Number, false},
    {"hour", "jet_hour", 1, 1, VType::Number, false},
    {"minute", "jet_minute", 1, 1, VType::Number, false},
    {"second", "jet_second", 1, 1, VType::Number, false},
    {"weekday", "jet_weekday", 1, 2, VType::Number, false},
    {"dateserial", "jet_dateserial", 3, 3, VType::Date, false},
    {"timeserial", "jet_timeserial", 3, 3, VType::Date, false},
    {"date", "jet_date", 0, 0, VType::Date, false},
    {"now", "jet_now", 0, 0, VType::Date, false},
    {"time", "jet_time", 0, 0, VType::Date, false},
    {"timevalue", "jet_timevalue", 1, 1, VType::Date, false},
    {"datevalue", "jet_datevalue", 1, 1, VType::Date, false},
    {"cdate", "jet_cdate", 1, 1, VType::Date, false},
    {"dateadd", "jet_dateadd", 3, 3, VType::Date, false},
    {"datediff", "jet_datediff", 3, 5, VType::Number, false},
    {"datepart", "jet_datepart", 2, 4, VType::Number, false},
    {"format", "jet_format", 1, 4, VType::Text, false},
    {"left", "jet_left", 2, 2, VType::Text, false},
    {"right", "jet_right", 2, 2, VType::Text, false},
    {"mid", "jet_mid", 2, 3, VType::Text, false},
    {"len", "jet_len", 1, 1, VType::Number, false},
    {"instr", "jet_instr", 2, 4, VType::Number, false},
    {"lcase", "jet_lcase", 1, 1, VType::Text, false},
    {"ucase", "jet_ucase", 1, 1, VType::Text, false},
    {"trim", "jet_trim", 1, 1, VType::Text, false},
    {"ltrim", "jet_ltrim", 1, 1, VType::Text, false},
    {"rtrim", "jet_rtrim", 1, 1, VType::Text, false},
    {"space", "jet_space", 1, 1, VType::Text, false},
    {"string", "jet_string", 2, 2, VType::Text, false},
    {"replace", "jet_replace", 3, 6, VType::Text, false},
    {"strcomp", "jet_strcomp", 2, 3, VType::Number, false},
    {"chr", "jet_chr", 1, 1, VType::Text, false},
    {"asc", "jet_asc", 1, 1, VType::Number, false},
    {"val", "jet_val", 1, 1, VType::Number, false},
    {"cstr", "jet_cstr", 1, 1, VType::Text, false},
    {"cint", "jet_cint", 1, 1, VType::Number, false},
    {"clng", "jet_clng", 1, 1, VType::Number, false},
    {"cdbl", "jet_cdbl", 1, 1, VType::Number, false},
    {"csng", "jet_csng", 1, 1, VType::Number, false},
    {"cbool", "jet_cbool", 1, 1, VType::Number, false},
    {"cbyte", "jet_cbyte", 1, 1, VType::Number, false},
    {"int", "jet_int", 1, 1, VType::Number, false},
    {"fix", "jet_fix", 1, 1, VType::Number, false},
    {"abs", "jet_abs", 1, 1, VType::Number, false},
    {"sgn", "jet_sgn", 1, 1, VType::Number, false},
    {"round", "jet_round", 1, 2, VType::Number, false},
    {"isnumeric", "jet_isnumeric", 1, 1, VType::Number, false},
    {"isdate", "jet_isdate", 1, 1, VType::Number, false},
    {"sum", "sum", 1, 1, VType::Number, true},
    {"count", "count", 1, 1, VType::Number, true},
    {"avg", "avg", 1, 1, VType::Number, true},
    {"min", "min", 1, 1, VType::Unknown, true},
    {"max", "max", 1, 1, VType::Unknown, true},
    {"first", "jet_first", 1, 1, VType::Unknown, true},
    {"last", "jet_last", 1, 1, VType::Unknown, true},
};

// The map is built once, on the first call. Names are looked up in lower case, so Jet function
// names match whatever their case ("IIf" finds "iif"). An unknown name gives nullptr.
const FunctionInfo *findFunction(const QString &name)
{
    static const QHash<QString, const FunctionInfo *> byName = [] {
        QHash<QString, const FunctionInfo *> h;
        for (const FunctionInfo &f : functions)
            h.insert(QString::fromLatin1(f.jet), &f);
        return h;
    }();
    return byName.value(name.toLower(), nullptr);
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A serial number as an SQLite literal that reads back as the same double.
QString serialLiteral(double serial)
{
    // Seventeen significant digits are enough for any double to round-trip through its decimal
    // text. For example, 45366.5 is written as "45366.5" and reads back as the same value.
    return QString::number(serial, 'g', 17);
}

// The value as a date that the registered functions recognise.
QString markedDate(const Built &b)
{
    // Only a date that is not already marked gets wrapped. Numbers, text, Unknown values and
    // marked dates all pass through unchanged.
    return b.type == VType::Date && !b.marked ? QStringLiteral("jet_asdate(") + b.sql + QLatin1Char(')') : b.sql;
}

// Jet functions that read any number as a date's serial anyway, so a date
// argument needs no mark.
bool readsSerials(const char *sqlite)
{
    // Checked with qstrcmp against the SQLite function name. Any function not on this list gets
    // its date arguments wrapped in jet_asdate by function().
    static const char *const names[] = {
        "jet_year", "jet_month", "jet_day", "jet_hour", "jet_minute", "jet_second", "jet_weekday",
        "jet_timevalue", "jet_datevalue", "jet_cdate", "jet_dateadd", "jet_datediff", "jet_datepart",
        "jet_isnull", "sum", "count", "avg", "min", "max",
    };
    for (const char *n : names)
        if (qstrcmp(n, sqlite) == 0)
            return true;
    return false;
}

// What INSERT or UPDATE writes into a field: a value not known to have the
// number or date type of its field goes through Jet's conversion, as it
// would through a recordset ("7,5", "15.03.2024"). Yes/No fields convert in
// their triggers, text fields keep any value.
// A target of 0 is a field of unknown type.
// A date written into a text field becomes Jet's text of it; a Single is
// always rounded to single precision.
QString storedValue(const Built &b, int target)
{
    // The target is a DAO type code passed as an int, so it is cast back to FieldType here.
    const auto field = FieldType(target);
    // This test matches the literal Null by its SQL text. Null, an unknown field and a Yes/No
    // field are all written unchanged; a Yes/No field leaves its conversion to its triggers.
    if (b.sql == QLatin1String("NULL") || target == 0 || field == FieldType::Boolean)
        return b.sql;
    // In a Text or Memo field, only a date needs converting, so that it is stored as Jet's text of
    // the date. Everything else is stored as it is.
    if (field == FieldType::Text || field == FieldType::Memo) {
        if (b.type != VType::Date)
            return b.sql;
    } else if (b.type == vtypeOf(field) && field != FieldType::Single) {
        return b.sql;
    }
    // The date mark lets jet_store tell a date from a plain serial number.
    return QStringLiteral("jet_store(%1, %2)").arg(markedDate(b)).arg(target);
}

// One Builder translates one statement. It keeps references to the schema lookup and the options,
// so both must outlive it.
class Builder {
public:
    Builder(const SchemaLookup &schema, const TranslateOptions &options)
        : m_schema(schema), m_options(options) {}

    Translation build(const Statement &st);

private:
    const SchemaLookup &m_schema;
    const TranslateOptions &m_options;
    // Keyed by the lower-case table name. Misses (nullopt) are cached too, so the schema callback
    // runs at most once per table name, whatever its case.
    QHash<QString, std::optional<QVector<SchemaColumn>>> m_schemaCache;
    // The field types that the next SELECT's result columns are written
    // into (INSERT ... SELECT); taken by that SELECT alone.
    QVector<int> m_itemTargets;   // DAO type codes, 0 when unknown
    bool m_failed = false;
    Error m_error;

    // Keeps the earliest error: once one is recorded, later calls do nothing. This lets callers
    // keep going after a failure without overwriting the first message.
    void fail(int number, const QString &description)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_error = Error{number, description};
    }
    // pos counts from zero, while the message counts from one. For example, pos 0 is reported as
    // "position 1".
    void failAt(const QString &description, int pos)
    {
        fail(ErrSyntax, QStringLiteral("%1 (at position %2).").arg(description).arg(pos + 1));
    }

    std::optional<QVector<SchemaColumn>> lookup(const QString &table)
    {
        const QString key = table.toLower();
        auto it = m_schemaCache.constFind(key);
        if (it != m_schemaCache.constEnd())
            return it.value();
        std::optional<QVector<SchemaColumn>> cols;
        // With an empty lookup, every table stays unknown. Its names are then passed through
        // unchecked, and its fields get no conversion.
        if (m_schema)
            cols = m_schema(table);
        m_schemaCache.insert(key, cols);
        return cols;
    }

    // FROM clause
    void collectSources(const TableRef &ref, Scope *scope, QHash<const TableRef *, QString> *derivedSql);
    QString fromText(const TableRef &ref, const Scope &scope,
                     const QHash<const TableRef *, QString> &derivedSql, bool nested);
    QString fromListText(const QVector<TableRefPtr> &from, Scope *scope);

    // SELECT
    SelectResult buildSelect(const Select &s, const Scope *outer, bool topLevel);
    SelectResult buildSelectCore(const Select &s, const Scope *outer, bool topLevel, bool withOrderAndTop);
    void nameColumns(QVector<OutputColumn> *columns);

    // Expressions
    Built expr(const ExprPtr &e, const Scope &scope);
    Built value(const ExprPtr &e, const Scope &scope);
    Built column(const Expr &e, const Scope &scope);
    Built function(const Expr &e, const Scope &scope);
    Built binaryExpr(const Expr &e, const Scope &scope);
    Built between(const Expr &e, const Scope &scope);
    const Source *findSource(const QString &qualifier, const Scope &scope, int *index = nullptr) const;
    void compared(Built *literal, const Built &other);
    QString orderTerm(const OrderItem &item, const Scope &scope, const QVector<OutputColumn> &columns);
    bool isAggregate(const ExprPtr &e) const;

    // Statements
    void buildUpdate(const Statement &st, Translation *t);
    void buildDelete(const Statement &st, Translation *t);
};

// ---- FROM ---------------------------------------------------------------

void Builder::collectSources(const TableRef &ref, Scope *scope, QHash<const TableRef *, QString> *derivedSql)
{
    // Registers each table or derived-table leaf in scope, in left-to-right order. Derived tables
    // are built here, and their SQL is kept by node pointer for fromText(). Every source must be
    // collected before any ON condition is translated, because ON may name tables on either side.
    if (m_failed)
        return;
    switch (ref.kind) {
    case TableRef::Kind::Table: {
        Source src;
        src.tableName = ref.name;
        src.alias = ref.alias;
        src.base = true;
        // A table the lookup does not know is still added, with known left false. Column names
        // against it then pass through without an "Unknown field" error.
        if (const auto cols = lookup(ref.name)) {
            src.known = true;
            for (const SchemaColumn &c : *cols) {
                SourceColumn sc;
                sc.name = c.name;
                sc.type = c.type;
                // A saved query's computed column is an expression: its values
                // are read as they come, not as text.
                sc.vtype = c.computed ? VType::Unknown : vtypeOf(c.type);
                // Only a stored column gets an origin, so a saved query's computed column reports
                // no table field.
                if (!c.computed)
                    sc.origin = ColumnOrigin{ref.name, c.name, c.type};
                src.columns.append(sc);
            }
        }
        scope->sources.append(src);
        break;
    }
    case TableRef::Kind::Derived: {
        // Jet's derived tables cannot see the enclosing query.
        const SelectResult inner = buildSelect(*ref.select, nullptr, false);
        if (m_failed)
            return;
        derivedSql->insert(&ref, inner.sql);
        Source src;
        src.alias = ref.alias;
        src.known = true;
        for (const OutputColumn &c : inner.columns) {
            SourceColumn sc;
            sc.name = c.jetName;
            sc.vtype = c.type;
            // A column traced to a table field keeps that field's type. Any other column gets one
            // from its value kind: a Number becomes Double, a Date stays Date, and the rest become
            // Text.
            sc.type = c.origin.table.isEmpty() ? fieldTypeOf(c.type) : c.origin.type;
            sc.origin = c.origin;
            src.columns.append(sc);
        }
        scope->sources.append(src);
        break;
    }
    case TableRef::Kind::Join:
        collectSources(*ref.left, scope, derivedSql);
        collectSources(*ref.right, scope, derivedSql);
        break;
    }
}

QString Builder::fromText(const TableRef &ref, const Scope &scope,
                          const QHash<const TableRef *, QString> &derivedSql, bool nested)
{
    if (m_failed)
        return {};
    switch (ref.kind) {
    case TableRef::Kind::Table: {
        // The table name is written exactly as given; only quoting is added.
        QString s = sqliteIdentifier(ref.name);
        if (!ref.alias.isEmpty())
            s += QStringLiteral(" AS ") + sqliteIdentifier(ref.alias);
        return s;
    }
    case TableRef::Kind::Derived: {
        QString s = QLatin1Char('(') + derivedSql.value(&ref) + QLatin1Char(')');
        if (!ref.alias.isEmpty())
            s += QStringLiteral(" AS ") + sqliteIdentifier(ref.alias);
        return s;
    }
    case TableRef::Kind::Join: {
        // Indexed by joinType, so the enum's order must stay Inner, Left, Right.
        static const char *const words[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
        // Only a join on the right side is wrapped in parentheses; a left-deep chain stays flat.
        // For example, (a JOIN b) JOIN c gives a INNER JOIN b ON .. INNER JOIN c ON .., whereas a
        // JOIN (b JOIN c) gives a INNER JOIN (b INNER JOIN c ON ..) ON ...
        QString s = fromText(*ref.left, scope, derivedSql, false)
                  + QLatin1String(words[int(ref.joinType)])
                  + fromText(*ref.right, scope, derivedSql, true)
                  + QStringLiteral(" ON ") + expr(ref.on, scope).sql;
        return nested ? QLatin1Char('(') + s + QLatin1Char(')') : s;
    }
    }
    return {};
}

QString Builder::fromListText(const QVector<TableRefPtr> &from, Scope *scope)
{
    // Two passes: the first collects every source of the comma list into scope, and the second
    // writes the text. This way, an ON condition in an early item can already see every table of
    // the clause.
    QHash<const TableRef *, QString> derivedSql;
    for (const TableRefPtr &ref : from)
        collectSources(*ref, scope, &derivedSql);
    QStringList parts;
    for (const TableRefPtr &ref : from)
        parts.append(fromText(*ref, *scope, derivedSql, false));
    return parts.join(QStringLiteral(", "));
}

// A qualifier names an alias or table of the FROM clause, or of an
// enclosing query; a table's own name also finds it where it has a single
// alias (Jet accepts j_tgroup.IDG with "j_tgroup as j").
const Source *Builder::findSource(const QString &qualifier, const Scope &scope, int *index) const
{
    // Scopes are searched from the innermost outward. In each scope an exact alias or table-name
    // match comes first, then the table name of an aliased source.
    for (const Scope *s = &scope; s; s = s->outer) {
        for (int i = 0; i < s->sources.size(); ++i) {
            if (sameName(s->sources.at(i).refName(), qualifier)) {
                if (index)
                    *index = s == &scope ? i : -1;
                return &s->sources.at(i);
            }
        }
        const Source *aliased = nullptr;
        int aliasedIndex = -1, count = 0;
        for (int i = 0; i < s->sources.size(); ++i) {
            const Source &src = s->sources.at(i);
            if (!src.alias.isEmpty() && sameName(src.tableName, qualifier)) {
                aliased = &src;
                aliasedIndex = i;
                ++count;
            }
        }
        // Two aliases of the same table make the bare table name ambiguous, so a count above one
        // tries the next outer scope instead.
        if (count == 1) {
            if (index)
                *index = s == &scope ? aliasedIndex : -1;
            return aliased;
        }
    }
    return nullptr;
}

// ---- expressions --------------------------------------------------------

// A text literal compared with a number or a date is read as one, as Jet
// reads it ("5" = 5, "15.03.2024" a date); one that cannot be read is Jet's
// type mismatch, not a comparison that is never true.
void Builder::compared(Built *literal, const Built &other)
{
    // Only text literals are touched. Number literals, columns and computed values keep their own
    // type.
    if (!literal->literal || literal->literal->kind != Expr::Kind::String)
        return;
    const QString &text = literal->literal->text;
    std::optional<double> value;
    // Example: "5" compared with a Number column is read as 5. It is rewritten as the SQL literal
    // 5 of type Number, so it compares numerically.
    if (other.type == VType::Number) {
        value = parseNumberText(text);
    } else if (other.type == VType::Date) {
        if (const auto dt = parseDateText(text))
            value = serialFromDateTime(*dt);
    } else {
        // When the other side is text or of unknown type, the literal stays text and nothing can
        // fail.
        return;
    }
    if (!value) {
        fail(ErrTypeMismatch, QStringLiteral("Data type mismatch in criteria expression."));
        return;
    }
    // Once rewritten, the literal behaves like a constant: between() can order it, and clearing
    // literal stops a second compared() from converting it again.
    literal->sql = serialLiteral(*value);
    literal->type = other.type;
    literal->constant = value;
    literal->literal = nullptr;
}

Built Builder::column(const Expr &e, const Scope &scope)
{
    Built b;
    b.plainColumn = true;
    // A qualified name is resolved against that one source only, and is always emitted with a
    // qualifier.
    if (!e.qualifier.isEmpty()) {
        int index = -1;
        const Source *src = findSource(e.qualifier, scope, &index);
        QString name = e.text;
        if (src) {
            const int c = src->columnIndex(e.text);
            if (c >= 0) {
                const SourceColumn &col = src->columns.at(c);
                name = col.name;
                b.type = col.vtype;
                b.origin = col.origin;
                b.sourceIndex = index;
            } else if (src->known) {
                failAt(QStringLiteral("Unknown field '%1.%2'").arg(e.qualifier, e.text), e.pos);
            }
            // The source's alias replaces the qualifier as written. For example, j_tgroup.IDG with
            // "j_tgroup as j" becomes "j"."IDG".
            b.sql = sqliteIdentifier(src->refName()) + QLatin1Char('.') + sqliteIdentifier(name);
        } else {
            // A qualifier that names no source is written as it stands, so SQLite decides what it
            // means.
            b.sql = sqliteIdentifier(e.qualifier) + QLatin1Char('.') + sqliteIdentifier(name);
        }
        return b;
    }
    // An unqualified name takes the first source, innermost scope first, that has the column. It
    // is emitted without a qualifier, so any remaining ambiguity is left to SQLite.
    QString name = e.text;
    for (const Scope *s = &scope; s; s = s->outer) {
        for (int i = 0; i < s->sources.size(); ++i) {
            const Source &src = s->sources.at(i);
            const int c = src.columnIndex(e.text);
            if (c >= 0) {
                const SourceColumn &col = src.columns.at(c);
                name = col.name;
                b.type = col.vtype;
                b.origin = col.origin;
                b.sourceIndex = s == &scope ? i : -1;
                b.sql = sqliteIdentifier(name);
                return b;
            }
        }
    }
    // A name found in no source keeps its written text and an Unknown type. It still counts as a
    // plain column, so no collation is added to it.
    b.sql = sqliteIdentifier(name);
    return b;
}

Built Builder::function(const Expr &e, const Scope &scope)
{
    Built b;
    const FunctionInfo *f = findFunction(e.text);
    if (!f) {
        failAt(QStringLiteral("Undefined function '%1' in expression").arg(e.text), e.pos);
        return b;
    }
    // The parser's star flag is accepted only for Count, which maps straight onto SQLite's
    // count(*).
    if (e.star) {
        if (!sameName(e.text, QStringLiteral("count"))) {
            failAt(QStringLiteral("'*' is only allowed in Count(*)"), e.pos);
            return b;
        }
        b.sql = QStringLiteral("count(*)");
        b.type = VType::Number;
        return b;
    }
    const int n = int(e.args.size());
    // The bounds come from the function table. For example, Mid accepts two or three arguments,
    // and Date() accepts none.
    if (n < f->minArgs || n > f->maxArgs) {
        failAt(QStringLiteral("Wrong number of arguments used with function '%1'").arg(e.text), e.pos);
        return b;
    }
    QStringList args;
    // Min and Max order texts by the collation of their argument.
    const bool ordering = qstrcmp(f->jet, "min") == 0 || qstrcmp(f->jet, "max") == 0;
    // Functions that read any number as a serial take dates as they are. All others get each date
    // argument wrapped in jet_asdate.
    const bool marking = !readsSerials(f->sqlite);
    QVector<Built> built;
    for (const ExprPtr &a : e.args) {
        const Built arg = value(a, scope);
        const QString sql = marking ? markedDate(arg) : arg.sql;
        // In Min and Max, a computed argument gets JETTEXT so that text minimums and maximums
        // follow Jet's order. A plain column orders by its own collation.
        args.append(ordering && !arg.plainColumn ? sql + Collate : sql);
        built.append(arg);
    }
    b.sql = QLatin1String(f->sqlite) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The Date-valued functions are taken to return a value that already carries the date mark, so
    // it is never wrapped again.
    b.type = f->result;
    // A date function's result carries the date mark.
    b.marked = f->result == VType::Date;
    // For iif, nz, min, max, first and last, the result type is worked out from the arguments.
    if (f->result == VType::Unknown) {
        // The literal Null takes the type of the other branch.
        auto common = [](const Built &x, const Built &y) {
            if (x.nullLiteral)
                return y.type;
            if (y.nullLiteral)
                return x.type;
            return x.type == y.type ? x.type : VType::Unknown;
        };
        const QString name = QString::fromLatin1(f->jet);
        // Iif takes its type from its two branches and ignores the condition. For example, Iif(x,
        // Null, #2024-01-01#) is a Date. Nz with one argument stays Unknown, because its value and
        // its "" fallback can differ in type.
        if (name == QLatin1String("iif"))
            b.type = common(built.at(1), built.at(2));
        else if (name == QLatin1String("nz"))
            b.type = n == 2 ? common(built.at(0), built.at(1)) : VType::Unknown;
        else
            b.type = built.at(0).type;
        // Iif, Nz, First and Last hand on their marked arguments.
        b.marked = marking && b.type == VType::Date && !f->aggregate;
    }
    return b;
}

Built Builder::between(const Expr &e, const Scope &scope)
{
    Built b;
    b.boolean = true;
    b.type = VType::Number;
    const Built x = value(e.args.at(0), scope);
    Built lo = value(e.args.at(1), scope);
    Built hi = value(e.args.at(2), scope);
    // Each bound is read in the type of the tested value. For example, x Between "1" And "9" with
    // a numeric x uses the numbers 1 and 9.
    compared(&lo, x);
    compared(&hi, x);
    const Expr &l = *e.args.at(1);
    const Expr &h = *e.args.at(2);
    // A plain tested column orders by its own collation. Any other tested value gets JETTEXT after
    // each bound.
    const QString collate = x.plainColumn ? QString() : Collate;
    QString range;
    // Jet's Between holds whatever the order of its bounds: constant bounds
    // are put in order here, others at run time through min() and max().
    if ((lo.constant && hi.constant) || (l.kind == Expr::Kind::String && h.kind == Expr::Kind::String)) {
        // Examples: Between 10 And 1 has constants 10 > 1, so the bounds are swapped, giving "x
        // BETWEEN 1 AND 10". Two text literals such as "b" And "A" are compared without regard to
        // case and swapped as well.
        const bool swap = lo.constant && hi.constant ? *lo.constant > *hi.constant
                                                     : l.text.compare(h.text, Qt::CaseInsensitive) > 0;
        if (swap)
            std::swap(lo, hi);
        range = lo.sql + collate + QStringLiteral(" AND ") + hi.sql + collate;
    } else {
        // When either bound is not a number, the COLLATE on the first argument sets the collation
        // that SQLite's min() and max() order by.
        const bool text = lo.type != VType::Number || hi.type != VType::Number;
        const QString first = text ? lo.sql + Collate : lo.sql;
        range = QStringLiteral("min(%1, %2)").arg(first, hi.sql) + collate + QStringLiteral(" AND ")
              + QStringLiteral("max(%1, %2)").arg(first, hi.sql) + collate;
    }
    b.sql = QLatin1Char('(') + x.sql + QStringLiteral(" BETWEEN ") + range + QLatin1Char(')');
    // NOT is placed around the whole BETWEEN, after the bounds have been ordered.
    if (e.negated)
        b.sql = QStringLiteral("(NOT ") + b.sql + QLatin1Char(')');
    return b;
}

Built Builder::binaryExpr(const Expr &e, const Scope &scope)
{
    // The operands of logical operators are read as conditions (1/0). All other operands are read
    // as values, with True as -1.
    const bool logical = e.op == Op::And || e.op == Op::Or || e.op == Op::Xor || e.op == Op::Eqv || e.op == Op::Imp;
    Built a = logical ? expr(e.args.at(0), scope) : value(e.args.at(0), scope);
    Built c = logical ? expr(e.args.at(1), scope) : value(e.args.at(1), scope);
    // This range test relies on the comparison operators being consecutive in Op, from Equal to
    // GreaterEqual. Each side re-reads a text literal in the type of the other side.
    if (e.op >= Op::Equal && e.op <= Op::GreaterEqual) {
        compared(&a, c);
        compared(&c, a);
    }
    Built b;
    // Builds a jet_ function call. Both operands are date-marked so that the function can tell a
    // date from a number.
    auto call = [&](const char *name) {
        return QLatin1String(name) + QLatin1Char('(') + markedDate(a) + QStringLiteral(", ") + markedDate(c)
               + QLatin1Char(')');
    };
    // Builds a native operator. The operands are not marked, because SQLite's own operators see
    // dates as plain serial numbers.
    auto infix = [&](const char *op) {
        return QLatin1Char('(') + a.sql + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + c.sql + QLatin1Char(')');
    };
    const bool numeric = a.type == VType::Number && c.type == VType::Number;
    // Dates are numbers of days: they add and subtract as numbers.
    auto serial = [](const Built &x) { return x.type == VType::Number || x.type == VType::Date; };
    const bool serials = serial(a) && serial(c);
    const bool anyDate = a.type == VType::Date || c.type == VType::Date;
    switch (e.op) {
    case Op::Power:
        b.sql = call("jet_pow");
        b.type = VType::Number;
        break;
    case Op::Multiply:
        b.sql = infix("*");
        b.type = VType::Number;
        break;
    case Op::Divide: {
        // Jet's / always divides as floating point, and a division by zero
        // is an error, never SQLite's Null: only a divisor known not to be
        // zero divides natively.
        const bool nonZero = c.literal && c.literal->kind == Expr::Kind::Number && c.literal->text.toDouble() != 0.0;
        b.sql = numeric && nonZero ? QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(a.sql, c.sql) : call("jet_div");
        b.type = VType::Number;
        break;
    }
    case Op::IntDivide:
        b.sql = call("jet_intdiv");
        b.type = VType::Number;
        break;
    case Op::Mod:
        b.sql = call("jet_mod");
        b.type = VType::Number;
        break;
    case Op::Add:
        // A date plus a number or a time is a date.
        if (serials) {
            b.sql = infix("+");
            b.type = anyDate ? VType::Date : VType::Number;
        } else {
            // Otherwise jet_add decides at run time. Text + Text is Text, and a date plus a Number
            // is a Date. A date plus a value of Unknown type, such as a parameter, stays Unknown
            // and unmarked.
            b.sql = call("jet_add");
            if (a.type == VType::Text && c.type == VType::Text)
                b.type = VType::Text;
            else if (anyDate && (a.type == VType::Number || c.type == VType::Number))
                b.type = VType::Date;
            // A Date produced by jet_add is taken to carry the date mark already.
            b.marked = b.type == VType::Date;
        }
        break;
    case Op::Subtract:
        // Date minus date is a number of days, a date minus a number a date.
        if (serials) {
            b.sql = infix("-");
            // Examples: date − date gives a number of days; date − 1 gives a Date; a number minus
            // a date also gives a Date, because anyDate is true.
            b.type = a.type == VType::Date && c.type == VType::Date ? VType::Number
                     : anyDate                                      ? VType::Date
                                                                    : VType::Number;
        } else {
            // Through jet_sub, only Date − Number and Date − Date get a known type. Every other
            // combination stays Unknown.
            b.sql = call("jet_sub");
            if (a.type == VType::Date && c.type == VType::Number)
                b.type = VType::Date;
            else if (a.type == VType::Date && c.type == VType::Date)
                b.type = VType::Number;
            b.marked = b.type == VType::Date;
        }
        break;
    case Op::Concat:
        // Two texts, one of which is never Null, join natively (Null counts
        // as ""); anything else (numbers and dates become Jet's text, and
        // Null & Null is Null) goes through jet_concat.
        if (a.type == VType::Text && c.type == VType::Text && (a.nonNull || c.nonNull)) {
            auto side = [](const Built &x) {
                return x.nonNull ? x.sql : QStringLiteral("ifnull(%1, '')").arg(x.sql);
            };
            b.sql = QLatin1Char('(') + side(a) + QStringLiteral(" || ") + side(c) + QLatin1Char(')');
            b.nonNull = true;
        } else {
            b.sql = call("jet_concat");
            // Jet's Null & "x" is "x", so the result can never be Null if either side never is.
            b.nonNull = a.nonNull || c.nonNull;
        }
        b.type = VType::Text;
        break;
    case Op::Equal: case Op::NotEqual: case Op::Less: case Op::LessEqual:
    case Op::Greater: case Op::GreaterEqual: {
        static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
        // The offset relies on the same Op order as the range test above, matched against this
        // table of six operators.
        const char *op = ops[int(e.op) - int(Op::Equal)];
        // A column compares through its own collation; otherwise text
        // compares as Jet does, without regard to case.
        const QString right = a.plainColumn || c.plainColumn ? c.sql : c.sql + Collate;
        b.sql = QLatin1Char('(') + a.sql + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + right + QLatin1Char(')');
        b.type = VType::Number;
        b.boolean = true;
        break;
    }
    case Op::And:
        b.sql = infix("AND");
        b.type = VType::Number;
        b.boolean = true;
        break;
    case Op::Or:
        b.sql = infix("OR");
        b.type = VType::Number;
        b.boolean = true;
        break;
    case Op::Xor:
        // Each operand is reduced to true or false by "<> 0", so that -1 and 1 both count as True
        // before they are compared.
        b.sql = QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(a.sql, c.sql);
        b.type = VType::Number;
        b.boolean = true;
        break;
    case Op::Eqv:
        b.sql = QStringLiteral("((%1 <> 0) = (%2 <> 0))").arg(a.sql, c.sql);
        b.type = VType::Number;
        b.boolean = true;
        break;
    case Op::Imp:
        b.sql = QStringLiteral("((NOT %1) OR %2)").arg(a.sql, c.sql);
        b.type = VType::Number;
        b.boolean = true;
        break;
    // Unary operators are translated in expr(), so these cases leave an empty result here.
    case Op::Negate: case Op::Not:
        break;
    }
    return b;
}

Built Builder::expr(const ExprPtr &ep, const Scope &scope)
{
    Built b;
    // An empty Built is returned once an error is recorded, or for a null pointer such as an
    // absent optional part.
    if (m_failed || !ep)
        return b;
    const Expr &e = *ep;
    switch (e.kind) {
    case Expr::Kind::Number:
        // The number is kept exactly as written, for example "1.5". Its value is also kept as a
        // constant for between().
        b.sql = e.text;
        b.type = VType::Number;
        b.literal = &e;
        b.constant = e.text.toDouble();
        break;
    case Expr::Kind::String:
        // nonNull lets a concatenation with this literal use SQLite's || directly.
        b.sql = sqliteTextLiteral(e.text);
        b.type = VType::Text;
        b.nonNull = true;
        b.literal = &e;
        break;
    case Expr::Kind::Date: {
        // Stored and compared as its serial number.
        const auto dt = parseIsoText(e.text);
        if (!dt) {
            failAt(QStringLiteral("Invalid date '%1'").arg(e.text), e.pos);
            break;
        }
        b.constant = serialFromDateTime(*dt);
        b.sql = serialLiteral(*b.constant);
        b.type = VType::Date;
        b.nonNull = true;
        break;
    }
    case Expr::Kind::Boolean:
        // Written as its number, and not flagged boolean, so value() does not negate it a second
        // time.
        b.sql = QString::number(e.number);
        b.type = VType::Number;
        break;
    case Expr::Kind::Null:
        b.sql = QStringLiteral("NULL");
        // Has no type. nullLiteral lets Iif and Nz take the type of their other branch.
        b.nullLiteral = true;
        break;
    case Expr::Kind::Parameter:
        // A positional parameter of Unknown type. Any value written through one into a number or
        // date field goes through jet_store.
        b.sql = QStringLiteral("?");
        break;
    case Expr::Kind::Column:
        return column(e, scope);
    case Expr::Kind::Star:
        failAt(QStringLiteral("'*' is not allowed here"), e.pos);
        break;
    case Expr::Kind::Unary: {
        // Not takes its operand as a condition, so Not (a = b) stays 1/0 logic. Negation takes a
        // value, so -(a = b) negates the -1.
        const Built a = e.op == Op::Not ? expr(e.args.at(0), scope) : value(e.args.at(0), scope);
        if (e.op == Op::Not) {
            b.sql = QStringLiteral("(NOT ") + a.sql + QLatin1Char(')');
            b.type = VType::Number;
            b.boolean = true;
        } else {
            // The blank keeps "- -1" from reading as a comment.
            b.sql = QStringLiteral("(- ") + a.sql + QLatin1Char(')');
            // Negating a date or a text gives a value of unknown type.
            b.type = a.type == VType::Number ? VType::Number : VType::Unknown;
        }
        break;
    }
    case Expr::Kind::Binary:
        return binaryExpr(e, scope);
    case Expr::Kind::IsNull: {
        // IS NULL does not depend on the -1 form, so the operand is read as a condition.
        const Built a = expr(e.args.at(0), scope);
        b.sql = QLatin1Char('(') + a.sql + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        b.type = VType::Number;
        b.boolean = true;
        break;
    }
    case Expr::Kind::Between:
        return between(e, scope);
    case Expr::Kind::InList: {
        const Built x = value(e.args.at(0), scope);
        QStringList items;
        for (int i = 1; i < e.args.size(); ++i) {
            Built item = value(e.args.at(i), scope);
            // Each list item is read in the type of the tested value, as in a comparison. For
            // example, numcol In ("1", "2") becomes numcol IN (1, 2).
            compared(&item, x);
            items.append(item.sql);
        }
        b.sql = QLatin1Char('(') + x.sql + (x.plainColumn ? QString() : Collate)
              + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
              + items.join(QStringLiteral(", ")) + QStringLiteral("))");
        b.type = VType::Number;
        b.boolean = true;
        break;
    }
    case Expr::Kind::InSelect: {
        const Built x = value(e.args.at(0), scope);
        // The subquery gets the current scope as its outer scope, so correlated names resolve to
        // this query's tables.
        const SelectResult sub = buildSelect(*e.select, &scope, false);
        if (!m_failed && sub.columns.size() != 1)
            failAt(QStringLiteral("The subquery of IN must return one field"), e.pos);
        b.sql = QLatin1Char('(') + x.sql + (x.plainColumn ? QString() : Collate)
              + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + sub.sql + QStringLiteral("))");
        b.type = VType::Number;
        b.boolean = true;
        break;
    }
    case Expr::Kind::Like: {
        // Both operands are read with expr(), so a comparison inside them stays 1/0. The pattern
        // is passed to LIKE unchanged.
        const Built x = expr(e.args.at(0), scope);
        const Built p = expr(e.args.at(1), scope);
        // A date is matched as Jet's text of it.
        b.sql = QLatin1Char('(') + markedDate(x) + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
              + p.sql + QLatin1Char(')');
        b.type = VType::Number;
        b.boolean = true;
        break;
    }
    case Expr::Kind::Exists: {
        // The subquery may have any number of columns, because EXISTS only tests for rows.
        const SelectResult sub = buildSelect(*e.select, &scope, false);
        b.sql = QStringLiteral("(EXISTS (") + sub.sql + QStringLiteral("))");
        b.type = VType::Number;
        b.boolean = true;
        break;
    }
    case Expr::Kind::Subquery: {
        const SelectResult sub = buildSelect(*e.select, &scope, false);
        if (!m_failed && sub.columns.size() != 1)
            failAt(QStringLiteral("A subquery used as a value must return one field"), e.pos);
        b.sql = QLatin1Char('(') + sub.sql + QLatin1Char(')');
        // A scalar subquery takes the type of its single column, and stays Unknown if it has none.
        if (!sub.columns.isEmpty())
            b.type = sub.columns.constFirst().type;
        break;
    }
    case Expr::Kind::Function:
        return function(e, scope);
    }
    return b;
}

// An expression used as a value: a comparison or logical result becomes
// Jet's -1 for True (SQLite gives 1), so that it adds, sums, sorts and
// compares as in Jet. Conditions (WHERE, ON, And, Or, Not) take expr().
Built Builder::value(const ExprPtr &e, const Scope &scope)
{
    // Example: a = b used as a value becomes (- (a = b)). SQLite's 1 becomes -1, 0 stays 0 and
    // Null stays Null.
    Built b = expr(e, scope);
    if (b.boolean) {
        b.sql = QStringLiteral("(- ") + b.sql + QLatin1Char(')');
        b.boolean = false;
    }
    return b;
}

bool Builder::isAggregate(const ExprPtr &e) const
{
    // Searches the function arguments recursively. A nested select is not searched, so an
    // aggregate inside a subquery does not make the outer query aggregate.
    if (!e)
        return false;
    if (e->kind == Expr::Kind::Function) {
        const FunctionInfo *f = findFunction(e->text);
        if (f && f->aggregate)
            return true;
    }
    for (const ExprPtr &a : e->args)
        if (isAggregate(a))
            return true;
    return false;
}

// ---- SELECT -------------------------------------------------------------

void Builder::nameColumns(QVector<OutputColumn> *columns)
{
    // Jet names a column by its bare name unless another result column has
    // the same name; then a qualified column is called "alias.column".
    QHash<QString, int> counts;
    for (const OutputColumn &c : *columns)
        ++counts[c.baseName.toLower()];
    // Example: SELECT a.ID, b.ID gives "a.ID" and "b.ID", but SELECT a.ID, b.Name gives "ID" and
    // "Name". A column with AS, or one without a qualifier, keeps its base name even when that
    // name repeats.
    for (OutputColumn &c : *columns) {
        c.jetName = c.baseName;
        if (!c.named && !c.qualifier.isEmpty() && counts.value(c.baseName.toLower()) > 1)
            c.jetName = c.qualifier + QLatin1Char('.') + c.baseName;
    }
}

QString Builder::orderTerm(const OrderItem &item, const Scope &scope, const QVector<OutputColumn> &columns)
{
    const Expr &e = *item.expr;
    QString sql;
    if (e.kind == Expr::Kind::Number) {
        // A number is a 1-based result position and is kept as SQLite's ordinal. For example,
        // ORDER BY 2 over three columns gives "2", with JETTEXT added if that column is computed.
        const int n = e.text.toInt();
        if (n < 1 || n > columns.size()) {
            failAt(QStringLiteral("ORDER BY %1 names no result column").arg(e.text), e.pos);
            return {};
        }
        sql = e.text + (columns.at(n - 1).plain ? QString() : Collate);
    } else {
        // A name that no source has may be an alias of the select list.
        if (e.kind == Expr::Kind::Column && e.qualifier.isEmpty()) {
            // A source with unknown columns counts as having the name, because it might. In that
            // case the select-list aliases are not searched.
            bool inSources = false;
            for (const Source &src : scope.sources)
                inSources = inSources || !src.known || src.columnIndex(e.text) >= 0;
            if (!inSources) {
                for (const OutputColumn &c : columns) {
                    if (sameName(c.jetName, e.text)) {
                        // Ordered by the result alias, which SQLite accepts in ORDER BY.
                        sql = sqliteIdentifier(c.jetName) + (c.plain ? QString() : Collate);
                        break;
                    }
                }
            }
        }
        if (sql.isEmpty()) {
            // Read with value(), so a condition sorts as -1 for True, as in Jet.
            const Built b = value(item.expr, scope);
            sql = b.sql + (b.plainColumn ? QString() : Collate);
        }
    }
    return item.descending ? sql + QStringLiteral(" DESC") : sql;
}

SelectResult Builder::buildSelect(const Select &s, const Scope *outer, bool topLevel)
{
    // A plain SELECT keeps its own ORDER BY and TOP.
    if (s.unions.isEmpty())
        return buildSelectCore(s, outer, topLevel, true);

    // A compound SELECT: every member alone, then the ORDER BY of the whole,
    // which SQLite takes by result column number.
    SelectResult result = buildSelectCore(s, outer, false, false);
    // SQLite allows LIMIT only at the end of a compound query, so a member's TOP is applied inside
    // a subquery that wraps that member alone.
    if (s.hasTop)
        result.sql = QStringLiteral("SELECT * FROM (") + result.sql + QStringLiteral(" LIMIT ") + s.top + QLatin1Char(')');
    for (const Select::UnionPart &p : s.unions) {
        if (m_failed)
            return result;
        SelectResult part = buildSelectCore(*p.select, outer, false, false);
        // The m_failed check keeps an earlier error from being replaced by this column-count
        // message.
        if (!m_failed && part.columns.size() != result.columns.size()) {
            fail(ErrSyntax, QStringLiteral("The number of columns in the two selected tables or queries of a union query do not match."));
            return result;
        }
        if (p.select->hasTop)
            part.sql = QStringLiteral("SELECT * FROM (") + part.sql + QStringLiteral(" LIMIT ") + p.select->top + QLatin1Char(')');
        result.sql += (p.all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) + part.sql;
    }
    QStringList order;
    for (const OrderItem &item : s.orderBy) {
        const Expr &e = *item.expr;
        int index = -1;
        if (e.kind == Expr::Kind::Number) {
            // A number is a 1-based position; index becomes -1 for 0 and is rejected below.
            index = e.text.toInt() - 1;
        } else if (e.kind == Expr::Kind::Column) {
            const QString full = e.qualifier.isEmpty() ? e.text : e.qualifier + QLatin1Char('.') + e.text;
            // A name is matched first against the final names, including "alias.col", and then
            // against bare names. With columns "a.ID" and "b.ID", ORDER BY a.ID finds the first
            // loop's match, while ORDER BY ID takes the first column whose base name is ID.
            for (int i = 0; i < result.columns.size() && index < 0; ++i)
                if (sameName(result.columns.at(i).jetName, full))
                    index = i;
            for (int i = 0; i < result.columns.size() && index < 0; ++i)
                if (sameName(result.columns.at(i).baseName, e.text))
                    index = i;
        }
        if (index < 0 || index >= result.columns.size()) {
            failAt(QStringLiteral("ORDER BY of a union query must name one of its result columns"), e.pos);
            return result;
        }
        // The term is written as an ordinal, because a compound ORDER BY must name result columns.
        // A computed column also gets JETTEXT.
        order.append(QString::number(index + 1) + (result.columns.at(index).plain ? QString() : Collate)
                     + (item.descending ? QStringLiteral(" DESC") : QString()));
    }
    if (!order.isEmpty())
        result.sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return result;
}

SelectResult Builder::buildSelectCore(const Select &s, const Scope *outer, bool topLevel, bool withOrderAndTop)
{
    SelectResult r;
    if (m_failed)
        return r;
    Scope scope;
    scope.outer = outer;
    // FROM is translated first, because the select list, WHERE, GROUP BY and HAVING resolve their
    // names against the scope it fills.
    const QString from = fromListText(s.from, &scope);
    if (m_failed)
        return r;

    // Unnamed expressions are called Expr1000, Expr1001, and so on, numbered in select-list order.
    int exprCounter = 1000;
    for (const SelectItem &item : s.items) {
        const Expr &e = *item.expr;
        // A star expands into every column of the named source, or of all sources, each qualified
        // by the source's reference name when it has one.
        if (e.kind == Expr::Kind::Star) {
            QVector<int> sourceIndexes;
            if (e.qualifier.isEmpty()) {
                for (int i = 0; i < scope.sources.size(); ++i)
                    sourceIndexes.append(i);
                if (sourceIndexes.isEmpty())
                    failAt(QStringLiteral("'*' without a FROM clause"), e.pos);
            } else {
                int index = -1;
                // findSource() gives -1 for a table that only an enclosing query has, so t.* must
                // name a table of this FROM clause.
                findSource(e.qualifier, scope, &index);
                if (index < 0)
                    fail(ErrTableNotFound, QStringLiteral("The table '%1' of '%1.*' is not in the FROM clause.").arg(e.qualifier));
                sourceIndexes.append(index);
            }
            for (int i : sourceIndexes) {
                if (m_failed)
                    return r;
                const Source &src = scope.sources.at(i);
                // A star over a table the lookup does not know cannot be expanded into columns.
                if (!src.known) {
                    fail(ErrTableNotFound, QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '%1'.").arg(src.tableName));
                    return r;
                }
                for (const SourceColumn &col : src.columns) {
                    OutputColumn oc;
                    oc.sql = src.refName().isEmpty()
                                 ? sqliteIdentifier(col.name)
                                 : sqliteIdentifier(src.refName()) + QLatin1Char('.') + sqliteIdentifier(col.name);
                    oc.baseName = col.name;
                    oc.qualifier = src.refName();
                    oc.plain = true;
                    oc.type = col.vtype;
                    oc.origin = col.origin;
                    oc.sourceIndex = i;
                    r.columns.append(oc);
                }
            }
            continue;
        }
        // Read with expr(), not value(), so a condition is still 1/0 here. It is negated to -1
        // below, after any conversion for storage.
        const Built b = expr(item.expr, scope);
        OutputColumn oc;
        oc.sql = b.sql;
        oc.plain = b.plainColumn;
        oc.boolean = b.boolean;
        oc.marked = b.marked;
        oc.type = b.type;
        if (b.plainColumn) {
            oc.origin = b.origin;
            oc.sourceIndex = b.sourceIndex;
        }
        if (!item.alias.isEmpty()) {
            oc.baseName = item.alias;
            oc.named = true;
        } else if (e.kind == Expr::Kind::Column) {
            oc.baseName = e.text;
            oc.qualifier = e.qualifier;
        } else {
            oc.baseName = QStringLiteral("Expr%1").arg(exprCounter++);
        }
        r.columns.append(oc);
    }
    if (m_failed)
        return r;
    nameColumns(&r.columns);

    // The targets are taken and cleared at this point, so any SELECT built later, such as a
    // subquery in WHERE, sees none. The i-th result column gets the i-th target, and a missing
    // entry gives 0, which means no conversion.
    const QVector<int> targets = std::exchange(m_itemTargets, {});
    QStringList items;
    for (const OutputColumn &c : r.columns) {
        Built stored;
        stored.sql = c.sql;
        stored.type = c.type;
        stored.marked = c.marked;
        QString sql = storedValue(stored, targets.value(int(items.size())));
        // Jet's True is -1, also in a derived table, a subquery or a union member.
        if (c.boolean)
            sql = QStringLiteral("(- ") + sql + QLatin1Char(')');
        // A computed text keeps Jet's compare wherever it is used next: under
        // DISTINCT or UNION, and in the query that reads a derived table or
        // a saved query.
        if (!c.plain && c.type != VType::Number && c.type != VType::Date)
            sql += Collate;
        items.append(sql + QStringLiteral(" AS ") + sqliteIdentifier(c.jetName));
    }

    // A query with GROUP BY, HAVING or any aggregate in its select list counts as aggregate. Such
    // a query gets no rowids, because its rows map to no single table row.
    bool aggregate = !s.groupBy.isEmpty() || s.having;
    for (const SelectItem &item : s.items)
        aggregate = aggregate || isAggregate(item.expr);
    // Rowids are added only to a top-level, non-aggregate, non-DISTINCT query, and only when the
    // options ask for them. Each base source gets one, numbered from 0 in source order; derived
    // tables are skipped. Example: FROM a INNER JOIN b adds "a".rowid AS "__rowid_0" and "b".rowid
    // AS "__rowid_1", and sets rowIdTables to a and b.
    if (topLevel && m_options.withRowIds && !aggregate && s.quantifier == Select::Quantifier::All) {
        for (int i = 0; i < scope.sources.size(); ++i) {
            const Source &src = scope.sources.at(i);
            if (!src.base)
                continue;
            const int rowIdIndex = int(r.rowIdTables.size());
            items.append(sqliteIdentifier(src.refName()) + QStringLiteral(".rowid AS ")
                         + sqliteIdentifier(QStringLiteral("__rowid_%1").arg(rowIdIndex)));
            r.rowIdTables.append(src.tableName);
            // Each plain column taken from source i is linked to that source's rowid column, so
            // the caller can locate the row the value came from.
            for (OutputColumn &c : r.columns)
                if (c.plain && c.sourceIndex == i)
                    c.origin.rowIdIndex = rowIdIndex;
        }
    }

    QString sql = QStringLiteral("SELECT ");
    if (s.quantifier == Select::Quantifier::Distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += items.join(QStringLiteral(", "));
    if (!from.isEmpty())
        sql += QStringLiteral(" FROM ") + from;
    if (s.where)
        sql += QStringLiteral(" WHERE ") + expr(s.where, scope).sql;
    if (!s.groupBy.isEmpty()) {
        QStringList terms;
        for (const ExprPtr &g : s.groupBy) {
            const Built b = value(g, scope);
            terms.append(b.plainColumn ? b.sql : b.sql + Collate);
        }
        sql += QStringLiteral(" GROUP BY ") + terms.join(QStringLiteral(", "));
    }
    if (s.having)
        sql += QStringLiteral(" HAVING ") + expr(s.having, scope).sql;
    if (withOrderAndTop) {
        // The query without ORDER BY or LIMIT, used to count the rows that TOP n PERCENT is taken
        // from.
        const QString core = sql;
        if (!s.orderBy.isEmpty()) {
            QStringList terms;
            for (const OrderItem &o : s.orderBy)
                terms.append(orderTerm(o, scope, r.columns));
            sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        if (s.hasTop) {
            if (s.topPercent) {
                // Jet rounds the share of rows up.
                sql += QStringLiteral(" LIMIT (SELECT CAST((count(*) * %1 + 99) / 100 AS INTEGER) FROM (%2))")
                           .arg(s.top, core);
            } else {
                sql += QStringLiteral(" LIMIT ") + s.top;
            }
        }
    }
    r.sql = sql;
    return r;
}

// ---- statements ---------------------------------------------------------

void Builder::buildUpdate(const Statement &st, Translation *t)
{
    // The sources are collected, but no FROM text is written: the target table goes into UPDATE,
    // and the other tables into FROM through flatten below.
    Scope scope;
    QHash<const TableRef *, QString> derivedSql;
    for (const TableRefPtr &ref : st.from)
        collectSources(*ref, &scope, &derivedSql);
    if (m_failed)
        return;
    // The table that is changed: the one the SET targets name.
    int target = -1;
    // Every SET target must fall in the same table. A qualified target names a source of this
    // scope; an unqualified one takes the first source that has the column, or whose columns are
    // unknown.
    for (const Assignment &a : st.assignments) {
        int index = -1;
        if (!a.qualifier.isEmpty()) {
            findSource(a.qualifier, scope, &index);
            if (index < 0) {
                fail(ErrSyntax, QStringLiteral("The target '%1.%2' of UPDATE names no table of the statement.").arg(a.qualifier, a.column));
                return;
            }
        } else {
            for (int i = 0; i < scope.sources.size() && index < 0; ++i)
                if (!scope.sources.at(i).known || scope.sources.at(i).columnIndex(a.column) >= 0)
                    index = i;
        }
        // A column found in no source is assigned to the first source.
        if (index < 0)
            index = 0;
        if (target >= 0 && index != target) {
            fail(ErrSyntax, QStringLiteral("UPDATE can change one table only."));
            return;
        }
        target = index;
    }
    // The table changed must be a base source, not a derived table.
    if (target < 0 || target >= scope.sources.size() || !scope.sources.at(target).base) {
        fail(ErrSyntax, QStringLiteral("UPDATE must change a table."));
        return;
    }
    const Source &tsrc = scope.sources.at(target);
    QStringList sets;
    for (const Assignment &a : st.assignments) {
        const int c = tsrc.columnIndex(a.column);
        const QString name = c >= 0 ? tsrc.columns.at(c).name : a.column;
        const Built v = value(a.value, scope);
        // The column's field type decides how storedValue() converts the new value. A column the
        // table does not have gives 0, so its value is written unconverted.
        const int target = c >= 0 ? int(tsrc.columns.at(c).type) : 0;
        sets.append(sqliteIdentifier(name) + QStringLiteral(" = ") + storedValue(v, target));
    }
    // Written as UPDATE target [AS alias] SET ... FROM others, which is SQLite's UPDATE-FROM form.
    QString sql = QStringLiteral("UPDATE ") + sqliteIdentifier(tsrc.tableName);
    if (!tsrc.alias.isEmpty())
        sql += QStringLiteral(" AS ") + sqliteIdentifier(tsrc.alias);
    sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));

    QStringList conditions;
    if (scope.sources.size() > 1) {
        // UPDATE over joined tables: the other tables go to FROM, inner join
        // conditions to WHERE.
        QStringList others;
        // Walks the join tree. Any outer join makes it return false. The ON condition of an inner
        // join goes to WHERE, and every leaf except the target goes to FROM. The target is
        // recognised by its table name and alias, both compared without regard to case.
        std::function<bool(const TableRef &)> flatten = [&](const TableRef &ref) -> bool {
            if (ref.kind == TableRef::Kind::Join) {
                if (ref.joinType != TableRef::JoinType::Inner)
                    return false;
                if (!flatten(*ref.left) || !flatten(*ref.right))
                    return false;
                // Appended after both sides have been flattened, so the conditions of inner joins
                // come before the conditions of the joins around them.
                conditions.append(expr(ref.on, scope).sql);
                return true;
            }
            const bool isTarget = ref.kind == TableRef::Kind::Table && sameName(ref.name, tsrc.tableName)
                                  && sameName(ref.alias, tsrc.alias);
            if (!isTarget) {
                QString s = ref.kind == TableRef::Kind::Table
                                ? sqliteIdentifier(ref.name)
                                : QLatin1Char('(') + derivedSql.value(&ref) + QLatin1Char(')');
                if (!ref.alias.isEmpty())
                    s += QStringLiteral(" AS ") + sqliteIdentifier(ref.alias);
                others.append(s);
            }
            return true;
        };
        for (const TableRefPtr &ref : st.from) {
            if (!flatten(*ref)) {
                fail(ErrSyntax, QStringLiteral("UPDATE over an outer join is not supported."));
                return;
            }
        }
        if (!others.isEmpty())
            sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
    }
    // The statement's own WHERE comes after the join conditions, and all of them are joined with
    // AND.
    if (st.where)
        conditions.append(expr(st.where, scope).sql);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    t->kind = Translation::Kind::Update;
    t->table = tsrc.tableName;
    t->sql = sql;
}

void Builder::buildDelete(const Statement &st, Translation *t)
{
    Scope scope;
    const QString from = fromListText(st.from, &scope);
    if (m_failed)
        return;
    int target = -1;
    // DELETE t.* FROM ... names the target table. Without that, only a single-source FROM clause
    // is allowed.
    if (!st.table.isEmpty()) {
        findSource(st.table, scope, &target);
        if (target < 0) {
            fail(ErrSyntax, QStringLiteral("DELETE %1.* names no table of the FROM clause.").arg(st.table));
            return;
        }
    } else if (scope.sources.size() == 1) {
        target = 0;
    } else {
        fail(ErrSyntax, QStringLiteral("Name the table whose records are to be deleted (DELETE t.* FROM ...)."));
        return;
    }
    const Source &tsrc = scope.sources.at(target);
    if (!tsrc.base) {
        fail(ErrSyntax, QStringLiteral("DELETE must name a table."));
        return;
    }
    QString sql;
    const QString where = st.where ? expr(st.where, scope).sql : QString();
    // A single plain table becomes a plain DELETE that reuses the FROM text, alias included.
    if (st.from.size() == 1 && st.from.constFirst()->kind == TableRef::Kind::Table) {
        sql = QStringLiteral("DELETE FROM ") + from;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
    } else {
        // Rows of one table chosen through a join.
        sql = QStringLiteral("DELETE FROM ") + sqliteIdentifier(tsrc.tableName)
            + QStringLiteral(" WHERE rowid IN (SELECT ") + sqliteIdentifier(tsrc.refName())
            + QStringLiteral(".rowid FROM ") + from;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        sql += QLatin1Char(')');
    }
    t->kind = Translation::Kind::Delete;
    t->table = tsrc.tableName;
    t->sql = sql;
}

Translation Builder::build(const Statement &st)
{
    Translation t;
    switch (st.kind) {
    case Statement::Kind::Select: {
        // Built as top level, so rowid columns may be added when the options ask for them.
        const SelectResult r = buildSelect(*st.select, nullptr, true);
        t.kind = st.select->intoTable.isEmpty() ? Translation::Kind::Select : Translation::Kind::SelectInto;
        t.table = st.select->intoTable;
        t.sql = r.sql;
        for (const OutputColumn &c : r.columns) {
            t.columnNames.append(c.jetName);
            t.origins.append(c.plain ? c.origin : ColumnOrigin{});
            // A plain column traced to a table reports that field's type, and a computed date
            // reports Date. Every other column reports nullopt, leaving its type to the caller.
            if (c.plain && !c.origin.table.isEmpty())
                t.columnTypes.append(c.origin.type);
            else if (c.type == VType::Date)
                t.columnTypes.append(FieldType::Date);
            else
                t.columnTypes.append(std::nullopt);
        }
        t.rowIdTables = r.rowIdTables;
        break;
    }
    case Statement::Kind::Insert: {
        QStringList cols;
        // The column names are written as given; they are not matched to the schema's spelling.
        for (const QString &c : st.columns)
            cols.append(sqliteIdentifier(c));
        QString sql = QStringLiteral("INSERT INTO ") + sqliteIdentifier(st.table);
        if (!cols.isEmpty())
            sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        // The type of each field written, in the order of the values.
        QVector<int> targets;
        // When the table is unknown, targets stays empty, and every value is written unconverted.
        if (const auto tableColumns = lookup(st.table)) {
            if (st.columns.isEmpty()) {
                for (const SchemaColumn &c : *tableColumns)
                    targets.append(int(c.type));
            } else {
                // Each named column gets its field type, or 0 when the table has no such column.
                // If the schema lists a name twice, the last match wins.
                for (const QString &name : st.columns) {
                    int type = 0;
                    for (const SchemaColumn &c : *tableColumns)
                        if (sameName(c.name, name))
                            type = int(c.type);
                    targets.append(type);
                }
            }
        }
        if (st.select) {
            // Field types are handed over only to a single SELECT; the members of a union get
            // none.
            if (st.select->unions.isEmpty())
                m_itemTargets = targets;
            sql += QLatin1Char(' ') + buildSelect(*st.select, nullptr, false).sql;
        } else {
            // VALUES has no FROM clause, so the scope is empty, and any column name in it passes
            // through unresolved.
            const Scope empty;
            QStringList values;
            for (const ExprPtr &v : st.values) {
                const Built b = value(v, empty);
                values.append(storedValue(b, targets.value(int(values.size()))));
            }
            sql += QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        t.kind = Translation::Kind::Insert;
        t.table = st.table;
        t.sql = sql;
        break;
    }
    case Statement::Kind::Update:
        buildUpdate(st, &t);
        break;
    case Statement::Kind::Delete:
        buildDelete(st, &t);
        break;
    case Statement::Kind::CreateTable:
        // DDL statements are passed on as parsed definitions; this builder writes no SQL for them.
        t.kind = Translation::Kind::CreateTable;
        t.table = st.table;
        t.tableDef = st.tableDef;
        break;
    case Statement::Kind::CreateIndex:
        t.kind = Translation::Kind::CreateIndex;
        t.table = st.table;
        t.index = st.index;
        break;
    case Statement::Kind::AlterAddColumn:
        t.kind = Translation::Kind::AlterAddColumn;
        t.table = st.table;
        t.field = st.field;
        break;
    case Statement::Kind::AlterColumn:
        t.kind = Translation::Kind::AlterColumn;
        t.table = st.table;
        t.field = st.field;
        break;
    case Statement::Kind::AlterDropColumn:
        t.kind = Translation::Kind::AlterDropColumn;
        t.table = st.table;
        t.columnName = st.columnName;
        break;
    case Statement::Kind::DropTable:
        t.kind = Translation::Kind::DropTable;
        t.table = st.table;
        break;
    case Statement::Kind::DropIndex:
        t.kind = Translation::Kind::DropIndex;
        t.table = st.table;
        t.index = st.index;
        break;
    }
    // On failure, a fresh Translation carries only the error, so no partial SQL or column data is
    // returned.
    if (m_failed) {
        Translation invalid;
        invalid.error = m_error;
        return invalid;
    }
    return t;
}

} // namespace

QString sqliteIdentifier(const QString &name)
{
    QString s = name;
    // Example: a"b becomes "a""b", which SQLite reads back as the name a"b.
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

Translation buildTranslation(const Statement &statement, const SchemaLookup &schema,
                             const TranslateOptions &options)
{
    // A new Builder for each statement, so the schema cache, the error and the INSERT targets
    // never carry over from one statement to the next.
    Builder builder(schema, options);
    return builder.build(statement);
}

} // namespace jet::sql
