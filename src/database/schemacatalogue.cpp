/*
 * Holds the 43 base tables as compact name and field-notation text and expands them on demand.
 * TableSchema parses a table's notation through fieldFromNotation into parallel name, type, size
 * and attribute lists, plus a primary-key index on its first field. createTableStatement and
 * createIndexStatement turn such lists back into Jet DDL text. Tables are numbered by array
 * position, so table 1 is type_group and table 43 is j_pers, and the notation parser is shared
 * with the upgrade passes.
 */
#include "database/schemacatalogue.h"

#include <array>

namespace database {

namespace {

// One catalogue row; its position in baseTables plus one is the table number that TableSchema
// accepts.
struct BaseTable {
    const char *name;
    const char *fields;   // field notations separated by blanks
};

// The base tables in number order. Every table's first field is its counter
// key; every table but INF has one primary index on that key.
const std::array<BaseTable, BaseTableCount> baseTables = {{
    {"type_group", "IDTG:C tgname:T255 status:B"},
    {"groupp", "IDG:C num:L gname:T255 IDTG:L IDPROG:L"},
    {"child", "IDCH:C fam:T255 name_sh:T255 otch:T255 date_ofbirth:D IDG:L adress:M pfone:T255 "
              "pol:B parents:M IDC:L date_arrival:D IDI1:L IDI2:L IDI3:L comment:M status:B "
              "direction:M date_direction:D"},
    {"type_ill", "IDTI:C tiname:T255 comment:M"},
    {"ill", "IDI:C IDTI:L iname:T255 siname:T10 AVGIL:S comment:M"},
    {"room", "IDR:C rname:T255 comment:M"},
    {"room_work", "IDRW:C rwname:T255 comment:M"},
    {"j_room_work", "IDJRW:C IDR:L IDRW:L jdate:D time1:D comment:M"},
    {"clinic", "IDC:C cname:T255 chname:T20 address:M pfone:T255"},
    {"j_ill", "IDJI:C IDI:L IDCH:L date1:D date2:D"},
    {"j_attend", "IDJA:C IDCH:L jdate:D t:S ped:B koga:B comment:M status:L"},
    {"work", "IDW:C wname:T255"},
    {"personal", "IDP:C pname:T255 pdate:D pdate2:D status:B pfone:T100 address:M IDW:L IDG:L born:D"},
    {"personal_med", "IDPM:C pmdate:D IDP:L comment:M"},
    {"category_prof_work", "IDCPW:C cpwname:T255"},
    {"prof_work", "IDPW:C pwname:T255 IDCPW:L"},
    {"j_prof_work", "IDJPW:C jpdate:D jptime:D quantity:L comment:M IDPW:L"},
    {"sj_prof_work", "IDSPW:C IDJPW:L IDCH:L"},
    {"priviv", "IDPR:C pname:T255 comment:M IDM:L"},
    {"j_priviv", "IDJPR:C jpdate1:D jpdate2:D IDPR:L IDCH:L id_storage:L comment:M"},
    {"j_priviv_reaction", "IDJPRR:C IDCH:L date_pri:D doza:S id_storage:L rezultat:T255 comment:M kontrol:D"},
    {"orders", "id:C odate:D №docum:T20 sum:S IDS:L status:B status1:B comment:M"},
    {"supplier", "IDS:C sname:T255 phone:T50 contact:T255 address:M director:T255 notes:M"},
    {"order_point", "id:C IDM:L id_orders:L quantity:S cost:S"},
    {"spisanie_point", "id:C id_spisanie:L id_storage:L quantity:S why:T255"},
    {"expense", "id:C id_storage:L quantity:S id_expence_docum:L whom:T255"},
    {"receipt", "id:C №docum:T20 IDS:L rdate:D sum:S comment:M status:B"},
    {"spisanie", "id:C №docum:T20 wdate:D sum:S status:B comment:M"},
    {"expence_docum", "id:C №docum:T20 ddate:D sum:S status:B comment:M"},
    {"INF", "IDLU:C Naim:M FamDir:T100 ImDir:T100 OtchDir:T100 REF:L appMajor:L appMinor:L "
            "appRevision:L AREF:B ASEC:I mes:L 5week:B"},
    {"meds", "IDM:C mname:T255 time_storage:L time_period:L"},
    {"storage", "id:C IDM:L quantity:S date_realization:D id_receipt:L cost:S status:B seria:T255 IDZ:L"},
    {"USERS", "IDU:C NAIM:T50 ROLE:Y PSSW:T15 MEMO:M"},
    {"zavod", "IDZ:C zname:T255 zshname:T50 comment:M"},
    {"vih", "IDV:C vdate:D"},
    {"groupp_param", "IDGP:C gpname:T255 IDPROG:L"},
    {"param", "IDPAR:C IDGP:L IDTG:L"},
    {"ozenka", "IDO:C IDPAR:L oname:M"},
    {"j_razv", "IDJR:C jmes:L jyear:L IDG:L IDTG:L"},
    {"j_razv_point", "IDJRP:C IDB:L IDO:L IDJR:L IDCH:L RezOsv:M"},
    {"balls", "IDB:C bname:M shname:T255"},
    {"prog", "IDPROG:C progname:T100"},
    {"j_pers", "IDJP:C IDP:L IDJR:L"},
}};

// The blank that stands in both index lists for a table without an index; createIndexStatement
// skips blank parts and so returns empty text for it.
const QString noIndex = QStringLiteral(" ");

} // namespace

// Text and memo fields get the variable-length bit and every other type the fixed-size bit;
// fieldFromNotation and convertField both rely on this.
int defaultAttributes(jet::FieldType type)
{
    return (type == jet::FieldType::Text || type == jet::FieldType::Memo)
        ? jet::VariableField : jet::FixedField;
}

// Parses one "name:W[/a]" word. "IDTG:C" gives a 4-byte Long with the auto-increment and fixed
// bits, "tgname:T255" a 255-character text with default bits, and "quantity:L/3" a Long whose
// attributes are exactly 3.
jet::FieldDef fieldFromNotation(const QString &notation)
{
    jet::FieldDef f;
    // The last colon splits the name from the type word, so a colon inside the name stays part of
    // the name.
    const int colon = notation.lastIndexOf(QLatin1Char(':'));
    f.name = notation.left(colon);
    QString word = notation.mid(colon + 1);
    int attributes = -1;
    const int slash = word.indexOf(QLatin1Char('/'));
    // The attribute suffix is cut off before the type letter is read, so "T10/2" still yields size
    // 10.
    if (slash >= 0) {
        attributes = word.mid(slash + 1).toInt();
        word.truncate(slash);
    }
    // An empty type word becomes a null character, which falls to the default branch.
    const QChar kind = word.isEmpty() ? QChar() : word.at(0);
    switch (kind.toLatin1()) {
    case 'C': f.type = jet::FieldType::Long; f.size = 4; break;
    case 'L': f.type = jet::FieldType::Long; f.size = 4; break;
    case 'I': f.type = jet::FieldType::Integer; f.size = 2; break;
    case 'Y': f.type = jet::FieldType::Byte; f.size = 1; break;
    case 'B': f.type = jet::FieldType::Boolean; f.size = 1; break;
    case 'S': f.type = jet::FieldType::Single; f.size = 4; break;
    case 'F': f.type = jet::FieldType::Double; f.size = 8; break;
    case 'D': f.type = jet::FieldType::Date; f.size = 8; break;
    // The digits after T give the size; a bare "T" gives size 0.
    case 'T': f.type = jet::FieldType::Text; f.size = word.mid(1).toInt(); break;
    case 'M': f.type = jet::FieldType::Memo; f.size = 0; break;
    // Asserts in debug builds; otherwise the field keeps the type and size that FieldDef starts
    // with.
    default: Q_ASSERT_X(false, "fieldFromNotation", qPrintable(notation)); break;
    }
    // An explicit suffix wins even over a counter's auto-increment bits.
    if (attributes >= 0)
        f.attributes = attributes;
    else if (kind == QLatin1Char('C'))
        f.attributes = jet::AutoIncrField | jet::FixedField;
    else
        f.attributes = defaultAttributes(f.type);
    return f;
}

QVector<jet::FieldDef> fieldsFromNotation(const QStringList &notations)
{
    QVector<jet::FieldDef> fields;
    fields.reserve(notations.size());
    for (const QString &n : notations)
        fields.append(fieldFromNotation(n));
    return fields;
}

// Example: number 1 yields "type_group" with fields IDTG, tgname and status, types Long, Text and
// Boolean, sizes 4, 255 and 1, and one index "PrimaryKey" on "+IDTG".
QString TableSchema(int number,
                    QStringList &FieldNames, QVector<qint16> &FieldTypes,
                    QVector<qint16> &FieldSizes, QVector<qint16> &FieldAttributes,
                    QStringList &IndexNames, QStringList &IndexFields)
{
    // Checked before any list is cleared, so a bad number leaves the caller's lists untouched.
    if (number < 1 || number > BaseTableCount)
        return QString();
    const BaseTable &table = baseTables[number - 1];
    // SkipEmptyParts drops the empty pieces that repeated or trailing blanks would produce.
    const QVector<jet::FieldDef> fields = fieldsFromNotation(
        QString::fromUtf8(table.fields).split(QLatin1Char(' '), Qt::SkipEmptyParts));

    FieldNames.clear();
    FieldTypes.clear();
    FieldSizes.clear();
    FieldAttributes.clear();
    for (const jet::FieldDef &f : fields) {
        FieldNames.append(f.name);
        FieldTypes.append(qint16(f.type));
        FieldSizes.append(qint16(f.size));
        FieldAttributes.append(qint16(f.attributes));
    }
    const QString name = QString::fromUtf8(table.name);
    if (name == QLatin1String("INF")) {
        IndexNames = QStringList{noIndex};
        IndexFields = QStringList{noIndex};
    } else {
        IndexNames = QStringList{QStringLiteral("PrimaryKey")};
        // The '+' marks ascending order for createIndexStatement; every catalogue table starts
        // with its counter field, so the index falls on that key.
        IndexFields = QStringList{QLatin1Char('+') + fields.first().name};
    }
    return name;
}

// Walks the lists by FieldNames; value() yields 0 wherever a shorter type, size or attribute list
// runs out. Only the exact counter bits (auto-increment plus fixed) make a COUNTER, and a type
// without a word leaves its column with no type text.
QString createTableStatement(const QString &table, const QStringList &FieldNames,
                             const QVector<qint16> &FieldTypes, const QVector<qint16> &FieldSizes,
                             const QVector<qint16> &FieldAttributes)
{
    QString columns;
    for (int i = 0; i < FieldNames.size(); ++i) {
        QString word;
        if (FieldAttributes.value(i) == (jet::AutoIncrField | jet::FixedField)) {
            word = QStringLiteral("COUNTER");
        } else {
            switch (jet::FieldType(FieldTypes.value(i))) {
            case jet::FieldType::Boolean: word = QStringLiteral("BIT"); break;
            case jet::FieldType::Byte: word = QStringLiteral("BYTE"); break;
            case jet::FieldType::Integer: word = QStringLiteral("SMALLINT"); break;
            case jet::FieldType::Long: word = QStringLiteral("INTEGER"); break;
            case jet::FieldType::Single: word = QStringLiteral("SINGLE"); break;
            case jet::FieldType::Double: word = QStringLiteral("DOUBLE"); break;
            case jet::FieldType::Date: word = QStringLiteral("DATETIME"); break;
            case jet::FieldType::Text:
                word = QStringLiteral("STRING(%1)").arg(FieldSizes.value(i));
                break;
            case jet::FieldType::Memo: word = QStringLiteral("MEMO"); break;
            default: break;   // currency and the raw types have no word
            }
        }
        columns += QLatin1Char('[') + FieldNames.at(i) + QStringLiteral("] ") + word
                   + QStringLiteral(", ");
    }
    // With no fields nothing was appended and empty text is returned; otherwise chop removes the
    // trailing ", ".
    if (columns.size() <= 1)
        return QString();
    columns.chop(2);
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + columns
           + QStringLiteral(");");
}

// Parts are separated by ';', so "-a;+b" gives "(a DESC, b)". An index whose name contains
// PrimaryKey gets WITH PRIMARY. Blank parts are skipped, so INF's " " yields empty text.
QString createIndexStatement(const QString &table, const QString &indexName,
                             const QString &indexFields)
{
    QString list;
    const QStringList parts = indexFields.split(QLatin1Char(';'));
    for (QString part : parts) {
        if (part.trimmed().isEmpty())
            continue;
        if (part.contains(QLatin1Char('-')))
            list += part.remove(QLatin1Char('-')) + QStringLiteral(" DESC, ");
        else
            list += part.remove(QLatin1Char('+')) + QStringLiteral(", ");
    }
    if (list.size() <= 1)
        return QString();
    list.chop(2);
    QString sql = QStringLiteral("CREATE INDEX ") + indexName + QStringLiteral(" ON ") + table
                  + QStringLiteral(" (") + list + QLatin1Char(')');
    if (indexName.contains(QLatin1String("PrimaryKey")))
        sql += QStringLiteral(" WITH PRIMARY");
    return sql + QLatin1Char(';');
}

// A fresh entry: for a number outside 1..43 TableSchema returns empty text and every list stays
// empty.
SchemaCatalogueEntry SchemaCatalogue(int number)
{
    SchemaCatalogueEntry e;
    e.name = TableSchema(number, e.FieldNames, e.FieldTypes, e.FieldSizes, e.FieldAttributes,
                         e.IndexNames, e.IndexFields);
    return e;
}

} // namespace database
