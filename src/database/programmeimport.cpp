/*
 * Imports a development programme from an XML file into a database's development tables.
 * loadProgrammeFile reads the file in two passes: a streaming pass refuses a document type
 * declaration and nesting deeper than MaxNesting, and only then is a DOM tree built.
 * FindProgrammeFile chooses a shipped file, and ImportProgrammeDocument takes it inside one
 * transaction. importSections walks the sections in the fixed order of SectionNames and gives each
 * one to a SectionImport, which turns each row element into RowValues through readField, resolving
 * names to keys by lookups. It adds the row only when a count query finds no row that already
 * holds the same values. Database failures travel back through a jet::Error pointer; problems with
 * the file itself are shown through warn.
 */
#include "database/programmeimport.h"

#include "core/userfile.h"
#include "core/dbaccess.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <optional>

namespace database {

namespace {

// The format nests four levels (entities/section/row/field); anything far
// deeper is refused before a tree is built or walked.
constexpr int MaxNesting = 64;
// 32 MiB (33,554,432 bytes), checked against the file's size before anything is read.
constexpr qint64 MaxFileSize = 32 * 1024 * 1024;
// A bound on the ancestor walk in GetNodePath; past it the path is reported as empty.
constexpr int MaxNodePathDepth = 2000;

// The import order matters: sections whose names are looked up (programmes, age groups) come
// before the sections that link to them, so a later section's lookups can find rows an earlier
// section added within the same transaction.
const char *const SectionNames[] = {"balls", "type_group", "prog", "groupp_param",
                                    "param", "ozenka", "rez_osv"};

// number is the QXmlStreamReader error code, and it is shown to the user in front of description.
struct ParseFailure {
    int number = 0;
    QString description;
};

QString positionText(qint64 line, qint64 column)
{
    return QStringLiteral(" (строка %1, позиция %2)").arg(line).arg(column);
}

// The reader's error in Russian: its own texts are English; those raised
// here are the program's own.
QString xmlErrorText(const QXmlStreamReader &reader)
{
    // Only CustomError keeps the reader's own string, because every custom error is raised by this
    // file with a Russian text; any other code falls back to a generic structure message.
    switch (reader.error()) {
    case QXmlStreamReader::CustomError: return reader.errorString();
    case QXmlStreamReader::PrematureEndOfDocumentError: return QStringLiteral("Файл обрывается до конца документа");
    case QXmlStreamReader::UnexpectedElementError: return QStringLiteral("Неожиданный элемент");
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::NoError: break;
    }
    return QStringLiteral("Нарушена структура XML-документа");
}

// Reads and parses the file. A document type declaration is refused, so no
// entity is ever defined, expanded or fetched.
std::optional<ParseFailure> loadProgrammeFile(const QString &path, QDomDocument &doc)
{
    // Refuses a path that is a database file currently open, so the working database cannot be
    // chosen as the source.
    if (jet::IsOpenDatabaseFile(path))
        return ParseFailure{QXmlStreamReader::CustomError, core::WorkingDatabaseChosenText(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ParseFailure{QXmlStreamReader::PrematureEndOfDocumentError,
                            ui::fileProblem(ui::FileRole::Source, path, ui::causeOf(file))};
    // The size check comes before readAll, so a huge file is never loaded into memory.
    if (file.size() > MaxFileSize)
        return ParseFailure{QXmlStreamReader::CustomError, QStringLiteral("Файл слишком велик")};
    const QByteArray data = file.readAll();

    // This pass builds no tree. After raiseError, atEnd becomes true, so the loop stops at the
    // first refusal.
    QXmlStreamReader reader(data);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Refusing the DTD token means no entity can be declared, which is why the later DOM parse
        // never meets one.
        if (token == QXmlStreamReader::DTD) {
            reader.raiseError(QStringLiteral("Объявление типа документа не допускается"));
        } else if (token == QXmlStreamReader::StartElement) {
            // depth counts the elements that are currently open; the 65th nested start element is
            // refused.
            if (++depth > MaxNesting)
                reader.raiseError(QStringLiteral("Слишком глубокая вложенность элементов"));
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The position reported is the reader's position at the moment of the error.
    if (reader.hasError())
        return ParseFailure{int(reader.error()),
                            xmlErrorText(reader) + positionText(reader.lineNumber(), reader.columnNumber())};

    QString message;
    int line = 0;
    int column = 0;
    // This runs only on data that passed the streaming checks; namespace processing is off, so tag
    // names stay exactly as written.
    if (!doc.setContent(data, false, &message, &line, &column))
        return ParseFailure{QXmlStreamReader::NotWellFormedError,
                            QStringLiteral("Нарушена структура XML-документа") + positionText(line, column)};
    return std::nullopt;
}

// Every import message goes through this: an OK button only, with the exclamation icon.
void warn(const QString &text)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
}

// Builds a Jet SQL string literal; the text goes through core::SqlQuote before the double quotes
// are put around it.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + core::SqlQuote(text) + QLatin1Char('"');
}

// Strips blanks (spaces only) at both ends.
QString stripBlanks(const QString &text)
{
    // Only the space character counts as a blank; tabs and line breaks stay, so "  a b  " becomes
    // "a b".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// The first value of the field in the query's first row: Null when there is
// no row; nothing (and *error set) when the database refused the query.
std::optional<jet::Value> firstValue(jet::Database &db, const QString &sql, const QString &field,
                                     jet::Error *error)
{
    // A snapshot is enough here, because the result is only read.
    std::unique_ptr<jet::Recordset> rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs) {
        *error = db.lastError();
        return std::nullopt;
    }
    jet::Value value;
    if (!rs->eof()) {
        // The field check runs only when there is a row, so an empty result gives Null even if the
        // field name is wrong.
        if (rs->fieldIndex(field) < 0) {
            *error = {jet::ErrFieldNotFound, QStringLiteral("Поле %1 не найдено").arg(field)};
            return std::nullopt;
        }
        value = rs->field(field);
    }
    core::CloseRecordset(rs);
    return value;
}

std::optional<qint64> lookupKey(jet::Database &db, const QString &sql, const QString &field,
                                jet::Error *error)
{
    const std::optional<jet::Value> v = firstValue(db, sql, field, error);
    if (!v)
        return std::nullopt;
    // A missing row (Null) becomes key 0, which then matches no real row in a later lookup.
    return v->isNull() ? 0 : v->toInt();
}

// The literal of a value for a comparison with a field of the given type.
QString literalFor(const jet::Value &value, jet::FieldType type)
{
    switch (type) {
    case jet::FieldType::Boolean:
        // Jet stores true as -1, so a condition on a Boolean field must compare with -1, not 1.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case jet::FieldType::Byte:
    case jet::FieldType::Integer:
    case jet::FieldType::Long:
        return QString::number(value.toInt());
    case jet::FieldType::Single:
    case jet::FieldType::Double:
    case jet::FieldType::Currency:
        // 17 significant digits let the literal read back as the same double, so the equality test
        // in the presence query can match the stored value.
        return QString::number(value.toDouble(), 'g', 17);
    case jet::FieldType::Date: {
        const QDateTime dt = value.toDateTime();
        // Jet date literals are month-first between # signs; 5 March 2024 at 14:30 becomes
        // #03/05/2024 14:30:00#, and midnight leaves the time part out.
        QString text = dt.date().toString(QStringLiteral("MM/dd/yyyy"));
        if (dt.time() != QTime(0, 0))
            text += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return QLatin1Char('#') + text + QLatin1Char('#');
    }
    case jet::FieldType::Text:
    case jet::FieldType::Memo:
        break;
    }
    return quoted(value.toString());
}

// The value a decoded text stands for in a field of the given type; nothing
// when the field cannot take it.
std::optional<jet::Value> valueFor(const QString &text, jet::FieldType type)
{
    bool ok = false;
    switch (type) {
    case jet::FieldType::Boolean: {
        // Letter case is ignored, so "TRUE" and "True" both give true; any other text leaves the
        // field unset.
        const QString t = text.toLower();
        if (t == QLatin1String("true") || t == QLatin1String("-1") || t == QLatin1String("1"))
            return jet::Value(true);
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return jet::Value(false);
        return std::nullopt;
    }
    case jet::FieldType::Byte:
    case jet::FieldType::Integer:
    case jet::FieldType::Long: {
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<jet::Value>(jet::Value(n)) : std::nullopt;
    }
    case jet::FieldType::Single:
    case jet::FieldType::Double:
    case jet::FieldType::Currency: {
        // A decimal comma is accepted: "3,5" becomes 3.5.
        const double d = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? std::optional<jet::Value>(jet::Value(d)) : std::nullopt;
    }
    case jet::FieldType::Date: {
        // The formats are tried in order, so "01/02/2024" matches only the third one and is read
        // day-first as 1 February.
        for (const char *format : {"dd.MM.yyyy", "yyyy-MM-dd", "dd/MM/yyyy"}) {
            const QDate d = QDate::fromString(text, QLatin1String(format));
            if (d.isValid())
                return jet::Value(d);
        }
        return std::nullopt;
    }
    case jet::FieldType::Text:
    case jet::FieldType::Memo:
        break;
    }
    return jet::Value(text);
}

// What one row of a section fills, and the conditions of its presence test.
struct RowValues {
    // The pairs handed to setField when the row is added, in the order the elements came.
    QList<std::pair<QString, jet::Value>> fields;
    // Kept in step with fields: each set adds one "[field]=literal" condition, so the presence
    // test compares exactly the values that would be stored.
    QStringList conditions;

    void set(const QString &field, const jet::Value &value, jet::FieldType type)
    {
        fields.append({field, value});
        // The literal is built for the field's type, so a Boolean becomes -1 or 0 and a date
        // becomes a #...# literal.
        conditions.append(QLatin1Char('[') + field + QLatin1String("]=") + literalFor(value, type));
    }
};

// The tail shared by the indicator-group and indicator lookups.
QString linkTail(const QDomElement &e)
{
    // Matches the indicator's whole chain by name: the indicator group, the age group, the
    // development area and the programme, each taken from the element's attributes after decoding.
    return QStringLiteral(" and parname=") + quoted(DecodeHtmlEntities(e.attribute(QStringLiteral("parname"))))
           + QStringLiteral(" and tgname=") + quoted(DecodeHtmlEntities(e.attribute(QStringLiteral("name_tip_groupp"))))
           + QStringLiteral(" and gpname = ") + quoted(DecodeHtmlEntities(e.attribute(QStringLiteral("name_groupp_param"))))
           + QStringLiteral(" and progname =") + quoted(DecodeHtmlEntities(e.attribute(QStringLiteral("progname"))))
           + QStringLiteral(" ;");
}

// Imports one section into the table described by def_; the table definition and the database must
// outlive the object.
class SectionImport {
public:
    SectionImport(jet::Database &db, const jet::TableDef &def) : db_(db), def_(def) {}

    // Reads one field element into the row; false only when the database
    // refused a lookup.
    bool readField(const QDomElement &e, RowValues &row, jet::Error *error)
    {
        const QString name = e.tagName();
        const QString text = e.text();
        // An empty element sets nothing, so the field keeps the table's default and is left out of
        // the presence test.
        if (text.isEmpty())
            return true;

        // A programme that is not found still fills idProg, with 0.
        if (name == QLatin1String("NameProg"))
            return link(row, QStringLiteral("idProg"),
                        QStringLiteral("select * from prog where progname=") + quoted(DecodeHtmlEntities(text)) + QStringLiteral(";"),
                        QStringLiteral("idprog"), true, error);
        if (name == QLatin1String("name_tip_groupp"))
            return link(row, QStringLiteral("idtg"),
                        QStringLiteral("select * from type_group where tgname=") + quoted(DecodeHtmlEntities(text)) + QStringLiteral(";"),
                        QStringLiteral("idtg"), true, error);
        if (name == QLatin1String("name_groupp_param")) {
            // An area is named within its programme; without one it is ignored.
            const QString progname = e.attribute(QStringLiteral("progname"));
            if (progname.isEmpty())
                return true;
            // The area's key depends on the programme named in the attribute; a lookup the
            // database refuses stops the whole import.
            const std::optional<qint64> prog = lookupKey(
                db_, QStringLiteral("select * from prog where progname=") + quoted(progname) + QStringLiteral(";"),
                QStringLiteral("idprog"), error);
            if (!prog)
                return false;
            return link(row, QStringLiteral("idgp"),
                        QStringLiteral("select * from groupp_param where gpname=") + quoted(DecodeHtmlEntities(text))
                            + QStringLiteral(" and idprog=") + QString::number(*prog) + QStringLiteral(";"),
                        QStringLiteral("idgp"), true, error);
        }
        // zeroWhenMissing is false here, so an indicator that cannot be found leaves idpar unset
        // instead of writing 0.
        if (name == QLatin1String("name_par"))
            return link(row, QStringLiteral("idpar"),
                        QStringLiteral("select * from  param,groupp_param, prog,type_group where  type_group.idtg = param.idtg "
                                       "and prog.idprog=groupp_param.idprog and  groupp_param.idgp = param.idgp and KratOp=")
                            + quoted(DecodeHtmlEntities(text)) + linkTail(e),
                        QStringLiteral("idpar"), false, error);
        if (name == QLatin1String("name_ozenka"))
            return link(row, QStringLiteral("ido"),
                        QStringLiteral("select * from ozenka, param,groupp_param, prog,type_group where  type_group.idtg = param.idtg "
                                       "and prog.idprog=groupp_param.idprog and  groupp_param.idgp = param.idgp "
                                       "and param.idpar=ozenka.idpar and oname=")
                            + quoted(DecodeHtmlEntities(text)) + linkTail(e),
                        QStringLiteral("ido"), false, error);

        // A plain element fills the field of its name; the table's key is
        // the database's to assign.
        const int fi = def_.fieldIndex(name);
        // An element that names no field of the table is ignored, so the file cannot reach any
        // column the table lacks.
        if (fi < 0)
            return true;
        const jet::FieldDef &field = def_.fields.at(fi);
        // The key is assigned by the database, so a key value in the file is never written and
        // never used in the presence test.
        if (field.attributes & jet::AutoIncrField)
            return true;
        if (name == QLatin1String("status")) {
            // Only the whole text "TRUE", in any letter case, means yes.
            row.set(field.name, jet::Value(text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0), field.type);
            return true;
        }
        std::optional<jet::Value> value;
        // The year is blank-stripped but not entity-decoded; text that is not a whole number
        // leaves the field unset.
        if (name == QLatin1String("yj")) {
            bool ok = false;
            const qint64 year = stripBlanks(text).toLongLong(&ok);
            if (ok)
                value = jet::Value(year);
        } else {
            // When decoding leaves nothing, or the text does not fit the field's type, the field
            // is left unset rather than failing the row.
            const QString decoded = DecodeHtmlEntities(text);
            if (!decoded.isEmpty())
                value = valueFor(decoded, field.type);
        }
        if (value)
            row.set(field.name, *value, field.type);
        return true;
    }

    // Imports every row of the section; false when the database refused a
    // lookup or a presence test.
    bool run(const QDomElement &section, jet::Error *error)
    {
        // A dynaset is opened on the table name so that rows can be added through it.
        std::unique_ptr<jet::Recordset> rs = db_.openRecordset(def_.name, jet::RecordsetType::Dynaset);
        if (!rs)
            return true;   // a table that cannot be opened is passed over
        for (QDomElement rowElement = section.firstChildElement(); !rowElement.isNull();
             rowElement = rowElement.nextSiblingElement()) {
            RowValues row;
            for (QDomElement e = rowElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                if (!readField(e, row, error))
                    return false;
            }
            // A row element that set no field is skipped, so an all-empty row is never added.
            if (row.fields.isEmpty())
                continue;
            // For example, a row setting tgname and idprog queries "select count(*) as n from
            // [type_group] where [tgname]="..." and [idprog]=3".
            QString sql = QStringLiteral("select count(*) as n from [") + def_.name + QLatin1Char(']');
            if (!row.conditions.isEmpty())
                sql += QStringLiteral(" where ") + row.conditions.join(QStringLiteral(" and "));
            const std::optional<jet::Value> count = firstValue(db_, sql, QStringLiteral("n"), error);
            if (!count)
                return false;
            // Any existing row with the same values means the row is already there, so importing
            // the same file twice adds nothing new.
            if (count->toInt() != 0)
                continue;
            // A row the table refuses is lost; the rest of the section goes on.
            bool stored = rs->addNew();
            for (const auto &[field, value] : row.fields)
                stored = stored && rs->setField(field, value);
            if (stored)
                stored = rs->update();
            // cancelUpdate clears a half-filled new record, so the next addNew starts clean.
            if (!stored && rs->isEditing())
                rs->cancelUpdate();
        }
        core::CloseRecordset(rs);
        return true;
    }

private:
    // A link element: the key of the named row, 0 when there is none (or,
    // for indicator groups and indicators, the element is then ignored).
    bool link(RowValues &row, const QString &field, const QString &sql, const QString &keyField,
              bool zeroWhenMissing, jet::Error *error)
    {
        // The first row of the query gives the key; a refused query stops the section.
        const std::optional<jet::Value> v = firstValue(db_, sql, keyField, error);
        if (!v)
            return false;
        // No matching row: for indicator groups and indicators the element is dropped, so the
        // field is not set and is left out of the presence test.
        if (v->isNull() && !zeroWhenMissing)
            return true;
        const int fi = def_.fieldIndex(field);
        if (fi < 0)
            return true;
        const jet::FieldDef &target = def_.fields.at(fi);
        // A missing row gives 0 here only when zeroWhenMissing is true.
        row.set(target.name, jet::Value(v->isNull() ? qint64(0) : v->toInt()), target.type);
        return true;
    }

    jet::Database &db_;
    const jet::TableDef &def_;
};

bool importSections(jet::Database &db, const QDomElement &root, jet::Error *error)
{
    // A section that is absent from the file, or whose table the database lacks, is skipped
    // without error.
    for (const char *section : SectionNames) {
        const QDomElement e = FindElementByPath(root, QStringLiteral("entities/") + QLatin1String(section));
        if (e.isNull())
            continue;
        // The section's tag name is used as the table name.
        const std::optional<jet::TableDef> def = db.tableDef(e.tagName());
        if (!def)
            continue;
        if (!SectionImport(db, *def).run(e, error))
            return false;
    }
    return true;
}

} // namespace

QString DecodeHtmlEntities(const QString &text)
{
    // The sequences are replaced in table order, each over the whole text, so a sequence produced
    // by an earlier replacement is decoded again: "&amp;gt;" ends up as ">".
    static const std::pair<const char *, const char16_t *> sequences[] = {
        {"&amp;", u"&"},   {"&copy;", u"\u00A9"},  {"&reg;", u"\u00AE"}, {"&bdquo;", u"\u201E"},
        {"&ldquo;", u"\u201C"}, {"&laquo;", u"\u00AB"}, {"&raquo;", u"\u00BB"}, {"&gt;", u">"},
        {"&lt;", u"<"},    {"&ne;", u"?"},         {"&equiv;", u"="},    {"&sect;", u"\u00A7"},
    };
    // Stripping comes first, so blanks that decoding produces are kept.
    QString s = stripBlanks(text);
    for (const auto &[sequence, replacement] : sequences)
        s.replace(QLatin1String(sequence), QString::fromUtf16(replacement), Qt::CaseInsensitive);
    return s;
}

// For example, a "prog" element directly under the root "entities" gives "entities/prog"; the
// document node itself is not named.
QString GetNodePath(const QDomNode &node)
{
    QStringList names;
    // The walk stops at the document node, so the root element's name comes first.
    for (QDomNode n = node; !n.isNull() && !n.isDocument(); n = n.parentNode()) {
        if (names.size() >= MaxNodePathDepth)
            return QString();
        names.prepend(n.nodeName());
    }
    return names.join(QLatin1Char('/'));
}

bool HasAttributes(const QDomNode &node)
{
    return node.isElement() && node.attributes().count() > 0;
}

// Searches depth-first in document order, testing start first; for example, "entities/prog"
// matches only a "prog" element that sits directly under the root "entities".
QDomElement FindElementByPath(const QDomNode &start, const QString &path)
{
    // The cheap name test runs before GetNodePath, so a path is built only for elements with the
    // right name.
    const QString name = path.section(QLatin1Char('/'), -1);
    auto matches = [&](const QDomNode &n) {
        return n.isElement() && n.nodeName() == name && GetNodePath(n) == path;
    };
    if (matches(start))
        return start.toElement();
    for (QDomNode child = start.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // Text nodes can neither match nor hold elements.
        if (child.isText())
            continue;
        if (matches(child))
            return child.toElement();
        // A node with no children cannot hold a match below it.
        if (child.hasChildNodes() || HasAttributes(child)) {
            const QDomElement found = FindElementByPath(child, path);
            if (!found.isNull())
                return found;
        }
    }
    return QDomElement();
}

QStringList ListFiles(const QString &folder, const QString &extension, int depth)
{
    QStringList result;
    const QDir dir(folder);
    // Only plain files are listed here, sorted by name; subfolders are handled below.
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (fi.fileName().endsWith(extension, Qt::CaseSensitive))
            result.append(fi.absoluteFilePath());
    }
    // With depth 1 the subfolders are not read; with depth 0 every level is read, because 0 is
    // passed on unchanged.
    if (depth == 1)
        return result;
    const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : subfolders)
        result += ListFiles(sub.absoluteFilePath(), extension, depth == 0 ? 0 : depth - 1);
    return result;
}

QString FindProgrammeFile(const QString &namePart, const QString &wantedSanpin)
{
    QString candidate;
    // Depth 1: only files lying directly in the folder are considered.
    const QStringList files = ListFiles(ui::shippedPath(QStringLiteral("Примеры")), QStringLiteral(".xml"), 1);
    for (const QString &path : files) {
        if (!QFileInfo(path).fileName().contains(namePart, Qt::CaseSensitive))
            continue;
        // A name match is remembered before the file is parsed, so the last matching name is
        // returned even when no file parses or none has the wanted sanpin text.
        candidate = path;
        QDomDocument doc;
        if (loadProgrammeFile(path, doc))
            continue;
        const QDomNodeList sanpin = doc.elementsByTagName(QStringLiteral("sanpin"));
        // Only the first sanpin element is compared, and the comparison uses its text exactly as
        // written.
        if (!sanpin.isEmpty() && sanpin.at(0).toElement().text() == wantedSanpin)
            return path;
    }
    return candidate;
}

namespace {

// Imports the chosen file in one transaction; false with *error set when a
// database step failed (nothing of the file is then kept).
bool importFile(jet::Database &db, jet::Error *error);

} // namespace

// failure starts with no error, so a failed import that set none means a file problem that
// importFile has already shown.
bool ImportDevelopmentProgrammes(jet::Database &db, jet::Error *databaseError)
{
    jet::Error failure;
    const bool imported = importFile(db, &failure);
    if (!imported && failure.isError()) {
        // A caller that does not take the error back has it shown here.
        if (databaseError)
            *databaseError = failure;
        else
            warn(QStringLiteral("Не удалось загрузить программу развития. Ошибка: ") + QString::number(failure.number)
                 + QLatin1Char(' ') + failure.description);
    } else if (databaseError) {
        *databaseError = {};
    }
    return imported;
}

namespace {

bool importFile(jet::Database &db, jet::Error *error)
{

    // An empty wanted sanpin text means a file is taken only by its name, or by a first sanpin
    // element that is empty.
    const QString path = FindProgrammeFile(QString::fromUtf16(ProgrammeFileNamePart), QString());
    // No file name matched, so there is nothing to import, and that counts as success.
    if (path.isEmpty())
        return true;
    if (!QFileInfo(path).isFile()) {
        warn(QStringLiteral("Не найден файл для загрузки данных. Проверьте наличие файла: \"") + path
             + QStringLiteral("\". Будет создана пустая база данных."));
        return false;
    }
    QDomDocument doc;
    if (const std::optional<ParseFailure> failure = loadProgrammeFile(path, doc)) {
        warn(QStringLiteral("Обнаружены ошибки в формате файла. ") + QString::number(failure->number) + QLatin1Char(' ')
             + failure->description + QStringLiteral(". Будет создана пустая база данных."));
        return false;
    }
    const QDomElement root = doc.documentElement();
    // The root element must be "entities"; the file is refused before any transaction is begun.
    if (root.tagName() != QLatin1String("entities")) {
        warn(QStringLiteral("Обнаружены ошибки в файле. Будет создана пустая база данных."));
        return false;
    }

    // From here on, database failures are reported through error rather than shown.
    return ImportProgrammeDocument(db, root, error);
}

} // namespace

// Uses the same checks as the import (size, DTD, nesting, root), so a file that reads here can be
// given to ImportProgrammeDocument.
bool ReadProgrammeFile(const QString &path, QDomDocument &doc, QString *failure)
{
    if (const std::optional<ParseFailure> f = loadProgrammeFile(path, doc)) {
        if (failure)
            *failure = QString::number(f->number) + QLatin1Char(' ') + f->description;
        return false;
    }
    if (doc.documentElement().tagName() != QLatin1String("entities")) {
        if (failure)
            *failure = QStringLiteral("Корневой элемент файла не \"entities\"");
        return false;
    }
    return true;
}

// An absent prog section gives a null element, whose children loop yields nothing, so the result
// is empty.
QStringList ProgrammeNames(const QDomElement &root)
{
    QStringList names;
    const QDomElement section = FindElementByPath(root, QStringLiteral("entities/prog"));
    for (QDomElement row = section.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        // Only each row's first progname child is read; a name that is empty after decoding is
        // left out.
        const QString name = DecodeHtmlEntities(row.firstChildElement(QStringLiteral("progname")).text());
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool ImportProgrammeDocument(jet::Database &db, const QDomElement &root, jet::Error *databaseError)
{
    // A local Error stands in when the caller passes none, so the steps below can always write to
    // error.
    jet::Error ignored;
    jet::Error *error = databaseError ? databaseError : &ignored;
    *error = {};
    // Either the whole file is taken or nothing of it.
    if (!db.beginTrans()) {
        *error = db.lastError();
        // These fallbacks ensure that every false return carries an error for which isError is
        // true, which ImportDevelopmentProgrammes relies on to tell database failures from file
        // problems.
        if (!error->isError())
            *error = {jet::ErrGeneric, QStringLiteral("Не удалось начать транзакцию")};
        return false;
    }
    if (!importSections(db, root, error)) {
        // An error the step already set is kept; the database's last error is used only when the
        // step set none.
        if (!error->isError())
            *error = db.lastError();
        if (!error->isError())
            *error = {jet::ErrGeneric, QStringLiteral("Программа развития не загружена")};
        db.rollback();
        return false;
    }
    if (!db.commitTrans()) {
        *error = db.lastError();
        if (!error->isError())
            *error = {jet::ErrGeneric, QStringLiteral("Программа развития не сохранена")};
        // The rollback discards everything that was added, so a failed commit leaves none of the
        // file in the database.
        db.rollback();
        return false;
    }
    return true;
}

} // namespace database
