/*
 * Converts the layer's field and index definitions to SQLite column text and object names, and
 * reads them back. A definition passes through normalizedField, which checks it and fixes its size
 * and attributes; columnDefinition then builds the column text from it. fieldFromColumn goes the
 * other way: it parses a declared type back into a definition. Index and Yes/No trigger names use
 * one scheme that carries the table name's length, so indexFromSqliteName can find where the table
 * name ends. The index field text uses DAO's "+A;-B" form in both directions.
 */
#include "platform/jet/jetschema.h"

#include <QRegularExpression>

namespace jet::schema {

namespace {

// Largest Text size: normalizedField rejects anything larger, and a size of 0 or an unreadable
// size becomes this.
constexpr int MaxTextSize = 255;

// A size of 0 here means the size does not come from the table: a Text field keeps its own size,
// and a Memo field reports 0.
struct TypeWord {
    FieldType type;
    const char *word;
    int size;
};

// The word each type is stored under, and the size DAO reports for it.
constexpr TypeWord StoredWords[] = {
    {FieldType::Boolean, "BIT", 1},       {FieldType::Byte, "BYTE", 1},
    {FieldType::Integer, "SMALLINT", 2},  {FieldType::Long, "INTEGER", 4},
    {FieldType::Currency, "CURRENCY", 8}, {FieldType::Single, "SINGLE", 4},
    {FieldType::Double, "DOUBLE", 8},     {FieldType::Date, "DATETIME", 8},
    {FieldType::Text, "VARCHAR", 0},      {FieldType::Memo, "LONGTEXT", 0},
};

// Searched one entry at a time; a null result makes normalizedField reject the field and makes
// declaredType write LONGTEXT.
const TypeWord *storedWord(FieldType type)
{
    for (const TypeWord &w : StoredWords)
        if (w.type == type)
            return &w;
    return nullptr;
}

// Other spellings a column may carry (Jet's synonyms and SQLite's usual
// words), so that a table not made by this layer still reads sensibly.
FieldType typeFromWord(const QString &word)
{
    // Keys are upper case, matching the upper-cased word that fieldFromColumn passes in. COUNTER
    // gives only Long here: a counter is known by the flag the caller passes, not by this word.
    static const QHash<QString, FieldType> synonyms = {
        {"BIT", FieldType::Boolean},      {"BOOLEAN", FieldType::Boolean},
        {"YESNO", FieldType::Boolean},    {"LOGICAL", FieldType::Boolean},
        {"BYTE", FieldType::Byte},        {"TINYINT", FieldType::Byte},
        {"SMALLINT", FieldType::Integer}, {"SHORT", FieldType::Integer},
        {"INTEGER", FieldType::Long},     {"INT", FieldType::Long},
        {"LONG", FieldType::Long},        {"COUNTER", FieldType::Long},
        {"BIGINT", FieldType::Long},      {"CURRENCY", FieldType::Currency},
        {"MONEY", FieldType::Currency},   {"SINGLE", FieldType::Single},
        {"REAL", FieldType::Single},      {"FLOAT4", FieldType::Single},
        {"DOUBLE", FieldType::Double},    {"FLOAT", FieldType::Double},
        {"NUMERIC", FieldType::Double},   {"NUMBER", FieldType::Double},
        {"DATETIME", FieldType::Date},    {"DATE", FieldType::Date},
        {"TIME", FieldType::Date},        {"TIMESTAMP", FieldType::Date},
        {"VARCHAR", FieldType::Text},     {"CHAR", FieldType::Text},
        {"STRING", FieldType::Text},      {"LONGTEXT", FieldType::Memo},
        {"MEMO", FieldType::Memo},        {"TEXT", FieldType::Memo},
        {"CLOB", FieldType::Memo},        {"NOTE", FieldType::Memo},
    };
    // A word that is not listed reads as Memo.
    return synonyms.value(word, FieldType::Memo);
}

bool isTextual(FieldType type) { return type == FieldType::Text || type == FieldType::Memo; }

} // namespace

// Embedded quotes are doubled, so a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool isCounter(const FieldDef &field) { return (field.attributes & AutoIncrField) != 0; }

// Fails on a blank name, a type with no stored word, a counter that is not Long, or a Text size
// outside 0..255. A Text field of size 0 comes back with size 255 and VariableField set.
std::optional<FieldDef> normalizedField(const FieldDef &field)
{
    if (field.name.trimmed().isEmpty())
        return std::nullopt;
    const TypeWord *word = storedWord(field.type);
    if (!word)
        return std::nullopt;
    FieldDef out = field;
    // A counter's attributes are replaced outright, so any other bits it carried are dropped.
    if (isCounter(field)) {
        if (field.type != FieldType::Long)
            return std::nullopt;
        out.size = 4;
        out.attributes = AutoIncrField | FixedField;
        return out;
    }
    if (field.type == FieldType::Text) {
        if (field.size < 0 || field.size > MaxTextSize)
            return std::nullopt;
        out.size = field.size == 0 ? MaxTextSize : field.size;
    } else {
        out.size = word->size;
    }
    out.attributes = isTextual(field.type) ? VariableField : FixedField;
    return out;
}

QString declaredType(const FieldDef &field)
{
    const TypeWord *word = storedWord(field.type);
    const QString w = QLatin1String(word ? word->word : "LONGTEXT");
    // For example, a Text size of 50 gives VARCHAR(50), and a size of 0 gives VARCHAR(255).
    if (field.type == FieldType::Text)
        return w + QLatin1Char('(') + QString::number(field.size > 0 ? field.size : MaxTextSize)
               + QLatin1Char(')');
    return w;
}

QString columnDefinition(const FieldDef &field)
{
    const QString name = quoteIdentifier(field.name);
    // The counter column becomes the table's rowid alias, and it gets no type word of its own.
    if (isCounter(field))
        return name + QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT");
    QString def = name + QLatin1Char(' ') + declaredType(field);
    switch (field.type) {
    case FieldType::Boolean:
        // Jet's Yes/No is never Null: a Null written into it becomes No.
        def += QLatin1String(" NOT NULL ON CONFLICT REPLACE DEFAULT 0");
        break;
    case FieldType::Text:
        // The declared size is enforced in the database. For example, size 50 gives "x"
        // VARCHAR(50) COLLATE JETTEXT CHECK(length("x")<=50).
        def += QLatin1String(" COLLATE JETTEXT CHECK(length(") + name + QLatin1String(")<=")
               + QString::number(field.size > 0 ? field.size : MaxTextSize) + QLatin1Char(')');
        break;
    case FieldType::Memo:
        def += QLatin1String(" COLLATE JETTEXT");
        break;
    default:
        break;
    }
    return def;
}

FieldDef fieldFromColumn(const QString &name, const QString &declared, bool counter)
{
    FieldDef f;
    f.name = name;
    if (counter) {
        f.type = FieldType::Long;
        f.attributes = AutoIncrField;
        return *normalizedField(f);
    }
    // Captures the leading word and the first number in any parentheses. "varchar(50)" gives
    // VARCHAR with size 50. "DECIMAL(10,2)" gives DECIMAL with size 10, which reads as Memo.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z0-9_]+)\s*(?:\(\s*(\d+)[^)]*\))?)"));
    const QRegularExpressionMatch m = re.match(declared);
    const QString word = m.hasMatch() ? m.captured(1).toUpper() : QString();
    f.type = word.isEmpty() ? FieldType::Memo : typeFromWord(word);
    f.size = m.captured(2).toInt();
    // Clamping the size here keeps normalizedField from rejecting a wide or unsized VARCHAR.
    if (f.type == FieldType::Text && (f.size <= 0 || f.size > MaxTextSize))
        f.size = MaxTextSize;
    return *normalizedField(f);
}

QVector<IndexColumn> parseIndexFields(const QString &daoText)
{
    QVector<IndexColumn> columns;
    // "+A;-[B C];;" gives A, then "B C" descending; the empty parts are skipped. A part with no
    // sign keeps IndexColumn's default order.
    for (QString part : daoText.split(QLatin1Char(';'))) {
        part = part.trimmed();
        IndexColumn c;
        if (part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-'))) {
            c.descending = part.startsWith(QLatin1Char('-'));
            part = part.mid(1).trimmed();
        }
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']')))
            part = part.mid(1, part.size() - 2);
        if (part.isEmpty())
            continue;
        c.name = part;
        columns.append(c);
    }
    return columns;
}

QString indexFieldsText(const QVector<IndexColumn> &columns)
{
    QStringList parts;
    for (const IndexColumn &c : columns)
        parts << (c.descending ? QLatin1Char('-') : QLatin1Char('+')) + c.name;
    return parts.join(QLatin1Char(';'));
}

namespace {
// The table name's length makes the name parseable even when the table name contains underscores.
// For example, jxU, "Order_Items" and "ByDate" give "jxU_11_Order_Items_ByDate".
QString qualifiedName(const QString &prefix, const QString &table, const QString &name)
{
    return prefix + QLatin1Char('_') + QString::number(table.size()) + QLatin1Char('_') + table + QLatin1Char('_')
           + name;
}
} // namespace

QStringList yesNoTriggerNames(const QString &table, const QString &column)
{
    return {qualifiedName(QStringLiteral("jbI"), table, column), qualifiedName(QStringLiteral("jbU"), table, column)};
}

QStringList yesNoTriggers(const QString &table, const QString &column)
{
    const QString t = quoteIdentifier(table);
    const QString c = quoteIdentifier(column);
    // %1 is the table and %2 the column. A value other than 0 or -1 is rewritten in the same row:
    // -1 if it reads as 'TRUE' or as a nonzero number, otherwise 0.
    const QString fix = QStringLiteral(" FOR EACH ROW WHEN NEW.%2 NOT IN (0,-1) BEGIN UPDATE %1 SET %2 = "
                                       "CASE WHEN upper(trim(NEW.%2))='TRUE' OR CAST(NEW.%2 AS REAL)<>0 THEN -1 ELSE 0 END "
                                       "WHERE rowid = NEW.rowid; END")
                            .arg(t, c);
    const QStringList names = yesNoTriggerNames(table, column);
    // One trigger fires after an insert; the other fires only after an update that names this
    // column.
    return {QStringLiteral("CREATE TRIGGER ") + quoteIdentifier(names.at(0)) + QStringLiteral(" AFTER INSERT ON ") + t + fix,
            QStringLiteral("CREATE TRIGGER ") + quoteIdentifier(names.at(1)) + QStringLiteral(" AFTER UPDATE OF ") + c
                + QStringLiteral(" ON ") + t + fix};
}

QString sqliteIndexName(const QString &table, const IndexDef &index)
{
    // Primary takes precedence over unique, so a primary index is always named with P.
    const QChar flag = index.primary ? QLatin1Char('P') : index.unique ? QLatin1Char('U') : QLatin1Char('N');
    return qualifiedName(QLatin1String("jx") + flag, table, index.name);
}

std::optional<IndexDef> indexFromSqliteName(const QString &sqliteName)
{
    if (sqliteName.size() < 6 || !sqliteName.startsWith(QLatin1String("jx"))
        || sqliteName.at(3) != QLatin1Char('_'))
        return std::nullopt;
    const QChar flag = sqliteName.at(2);
    if (flag != QLatin1Char('P') && flag != QLatin1Char('U') && flag != QLatin1Char('N'))
        return std::nullopt;
    // Worked through on "jxU_11_Order_Items_ByDate": lengthEnd is 6 and tableLength is 11, so
    // nameStart is 19. The character at 18 must be '_', and the name read is "ByDate". The table
    // name itself is skipped, not returned.
    const int lengthEnd = sqliteName.indexOf(QLatin1Char('_'), 4);
    bool ok = false;
    const int tableLength = sqliteName.mid(4, lengthEnd - 4).toInt(&ok);
    const int nameStart = lengthEnd + 1 + tableLength + 1;
    if (lengthEnd < 0 || !ok || tableLength < 0 || nameStart > sqliteName.size()
        || sqliteName.at(nameStart - 1) != QLatin1Char('_'))
        return std::nullopt;
    IndexDef index;
    index.name = sqliteName.mid(nameStart);
    index.primary = flag == QLatin1Char('P');
    // A primary index is also reported as unique.
    index.unique = index.primary || flag == QLatin1Char('U');
    return index;
}

} // namespace jet::schema
