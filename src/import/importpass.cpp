// The check and write passes of the import dialog: every row taken is
// converted, looked up and tested exactly as it would be stored; the check
// stores nothing and removes the rows that cannot be imported, the write
// stores the good rows, all of them or none, in one transaction.
#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "import/frmimport.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"

#include <QLabel>
#include <QSet>

namespace import {

namespace {

const QString kMark = QStringLiteral("удалить");

QString number(qint64 n)
{
    return QString::number(n);
}

// The name field and the key field of every row of a directory, and the
// fields a match must also agree on.
IndexQuery directoryQuery(const QString &table, const QString &nameField, const QString &keyField,
                          const QStringList &scopeFields = {})
{
    IndexQuery q;
    q.sql = QStringLiteral("SELECT ") + nameField + QStringLiteral(", ") + keyField;
    for (const QString &f : scopeFields)
        q.sql += QStringLiteral(", ") + f;
    q.sql += QStringLiteral(" FROM ") + table;
    q.name = 0;
    q.value = 1;
    for (int k = 0; k < scopeFields.size(); ++k)
        q.scope.append(2 + k);
    return q;
}

bool sameField(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString firstLetterUpper(const QString &text)
{
    return text.left(1).toUpper();
}

// VB's Val: the number at the start of a text, 0 when there is none.
double leadingNumber(const QString &text)
{
    qsizetype end = 0;
    if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')))
        ++end;
    bool point = false;
    while (end < text.size() && (text.at(end).isDigit() || (!point && text.at(end) == QLatin1Char('.')))) {
        point = point || text.at(end) == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok ? value : 0;
}

// Names an index by its query and the columns it takes, so that two
// indexes read by the same query text never stand in for each other.
QString indexKey(const IndexQuery &query)
{
    QString key = query.sql + QLatin1Char('\n') + QString::number(query.name) + QLatin1Char(' ')
                  + QString::number(query.value);
    for (int c : query.scope)
        key += QLatin1Char(' ') + QString::number(c);
    return key;
}

} // namespace

// What one row carries from column to column.
struct frmImport::RowState {
    bool good = true;
    qint32 programme = 0;
};

NameIndex &frmImport::passIndex(const IndexQuery &query)
{
    const QString key = indexKey(query);
    auto it = PassIndexes.find(key);
    if (it == PassIndexes.end()) {
        it = PassIndexes.emplace(key, NameIndex()).first;
        // A query that cannot be opened finds nothing, as a failed lookup does.
        it->second.load(*core::Db, query);
    }
    return it->second;
}

void frmImport::lookupColumn(jet::Recordset &rs, int i, const QString &text, RowState &state)
{
    const QString field = Layout.ImportFields.at(i);
    const QString table = Layout.ImportLookupTables.at(i);
    const QString nameField = Layout.ImportLookupFields.at(i);
    auto write = [&](qint32 key) { rs.setField(field, jet::Value(int(key))); };
    // The key of the first row whose name matches; 0 when none does. The
    // directories looked up are never the table a pass writes, so one
    // reading serves the whole pass.
    auto keyOf = [this](const IndexQuery &query, const QString &name, const NameIndex::Scope &scope = {}) {
        return qint32(passIndex(query).find(jet::Value(name), scope).toInt());
    };
    const int kind = ImportKind;

    if (kind == 3 && sameField(field, "jtgdate")) {
        // The date from which the group exists goes to its history row.
        ImportRowDate = ui::parseDate(text);
        if (!ImportRowDate.isValid())
            state.good = false;
        return;
    }
    if (kind == 4 && (sameField(field, "IDC") || sameField(field, "idi1") || sameField(field, "idi2")
                      || sameField(field, "idi3"))) {
        // A clinic or disease not found writes 0 and keeps the row.
        QString name = text;
        name.remove(QLatin1Char('"'));
        const QString keyField = sameField(field, "IDC") ? field : field.left(field.size() - 1);
        write(keyOf(directoryQuery(table, nameField, keyField), name));
        return;
    }
    if ((kind == 37 && sameField(field, "idprog")) || (kind == 38 && sameField(field, "IDPROG"))) {
        state.programme = keyOf(directoryQuery(table, nameField, field), text);
        if (kind == 38 && state.programme == 0)
            state.good = false;
        return;
    }
    if (kind == 38 && sameField(field, "IDTG")) {
        ImportRowTargetId = keyOf(directoryQuery(table, nameField, field), text);
        if (ImportRowTargetId == 0)
            state.good = false;
        return;
    }
    qint32 key = 0;
    if (kind == 37 && sameField(field, "IDGP")) {
        key = keyOf(directoryQuery(table, nameField, field, {QStringLiteral("idprog")}), text, {state.programme, 0});
    } else if (kind == 38 && sameField(field, "IDPAR")) {
        IndexQuery q;
        q.sql = QStringLiteral("SELECT param.parname, IDPAR, idtg, prog.idprog FROM param, prog,groupp_param WHERE "
                               "prog.idprog=groupp_param.idprog and param.idgp=groupp_param.idgp");
        q.name = 0;
        q.value = 1;
        q.scope = {2, 3};
        key = keyOf(q, text, {ImportRowTargetId, state.programme});
    } else if (kind == 65 && sameField(field, "idtg")) {
        // The first age group, in the table's order, whose name occurs
        // inside the text.
        if (!PassAgeGroups.isLoaded())
            PassAgeGroups.load(*core::Db, QStringLiteral("SELECT tgname, ") + field
                                              + QStringLiteral(" FROM type_group ORDER BY ") + field);
        key = qint32(PassAgeGroups.find(text).toInt());
    } else {
        key = keyOf(directoryQuery(table, nameField, field), text);
    }
    write(key);
    if (key == 0)
        state.good = false;
    if (kind == 37 && sameField(field, "idtg"))
        ImportRowTargetId = key;
}

void frmImport::plainColumn(jet::Recordset &rs, int i, const QString &text, RowState &state)
{
    const QString field = Layout.ImportFields.at(i);
    const QString caption = Layout.ImportCaptions.at(i);
    const int kind = ImportKind;
    auto store = [&](const QString &name, const jet::Value &value) { return rs.setField(name, value); };

    if (kind == 21 && sameField(field, "t_storage")) {
        // "10 сут.": an amount and a unit of time.
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank < 0) {
            store(QStringLiteral("time_storage"), jet::Value(0));
            return;
        }
        QString amount = text.left(blank);
        amount.replace(QLatin1Char(','), QLatin1Char('.'));
        store(QStringLiteral("time_storage"), jet::Value(leadingNumber(amount)));
        static const QStringList units{QStringLiteral("час."), QStringLiteral("сут."), QStringLiteral("нед."),
                                       QStringLiteral("мес."), QStringLiteral("г.")};
        const int unit = int(units.indexOf(text.mid(blank + 1).trimmed()));
        if (unit >= 0)
            store(QStringLiteral("time_period"), jet::Value(unit + 1));
        return;
    }
    if (kind == 21 && sameField(field, "status")) {
        const int status = text == QStringLiteral("Дезинфицирующие средства") ? 1
                           : text == QStringLiteral("Вакцины")              ? 2
                                                                             : 0;
        store(field, jet::Value(status));
        return;
    }
    if (FieldInfo.ImportFieldTypes.value(i) == kTypeYesNo) {
        const QString upper = text.toUpper();
        bool yes = false;
        if (kind == 4 && caption == QStringLiteral("Пол"))
            yes = firstLetterUpper(text) == QStringLiteral("М");
        else if (kind == 4)
            yes = upper != QStringLiteral("НЕТ");
        else if (kind == 2 && caption == QStringLiteral("Вид группы"))
            yes = firstLetterUpper(text) == QStringLiteral("Я");
        else if (kind == 6 && caption == QStringLiteral("Уволен"))
            yes = firstLetterUpper(text) == QStringLiteral("Д");
        else
            yes = upper == QStringLiteral("ДА") || upper == QStringLiteral("TRUE") || text == QStringLiteral("1");
        store(field, jet::Value(yes));
        return;
    }
    // The database converts the text to the field's type. A value a
    // required or unique column cannot take refuses the row rather than
    // storing it empty.
    if (!store(field, jet::Value(text)) && Layout.ImportLevels.at(i) != LevelOptional)
        state.good = false;
    if (kind == 4 && sameField(field, "date_arrival"))
        ImportRowDate = ui::parseDate(text);
}

IndexQuery frmImport::uniqueIndexQuery(int i) const
{
    const QString table = core::KindTables(ImportKind);
    const QString field = Layout.ImportFields.at(i);
    IndexQuery q;
    switch (ImportKind) {
    case 36:
        q.sql = QStringLiteral("SELECT ") + field + QStringLiteral(", idprog FROM ") + table;
        q.scope = {1};
        break;
    case 37:
        q.sql = QStringLiteral("SELECT ") + table + QLatin1Char('.') + field + QStringLiteral(", idtg, idprog FROM ")
                + table + QStringLiteral(",groupp_param WHERE groupp_param.idgp=param.idgp");
        q.scope = {1, 2};
        break;
    case 38:
        q.sql = QStringLiteral("SELECT ") + field + QStringLiteral(", idpar FROM ") + table;
        q.scope = {1};
        break;
    default:
        q.sql = QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + table;
        break;
    }
    return q;
}

// Kind 65: results repeat only within the programme of the indicator the
// list window shows, and only when that programme exists.
bool frmImport::resultsProgrammeExists()
{
    if (PassResultsProgramme < 0)
        PassResultsProgramme =
            core::CountRows(QStringLiteral("Select * From prog WHERE IDPROG= (Select distinct groupp_param.IDPROG From "
                                           "groupp_param, param,ozenka Where IDO =")
                            + number(core::ListParamId)
                            + QStringLiteral(" and ozenka.IDPAR = param.IDPAR and param.IDGP = groupp_param.IDGP);"))
                    > 0
                ? 1
                : 0;
    return PassResultsProgramme == 1;
}

void frmImport::uniqueness(const jet::Recordset &rs, int i, const QString &text, RowState &state)
{
    const QString field = Layout.ImportFields.at(i);
    const quint8 type = FieldInfo.ImportFieldTypes.value(i);
    const bool textual = type == kTypeText || type == quint8(jet::FieldType::Memo);
    if (ImportKind == 65) {
        if (resultsProgrammeExists() && !passIndex(uniqueIndexQuery(i)).find(jet::Value(text)).isNull())
            state.good = false;
        return;
    }
    // A text is matched as it stands; any other value as the number or
    // date the new row holds (a date without its time).
    const jet::Value stored = rs.field(field);
    jet::Value name;
    if (textual)
        name = jet::Value(text);
    else if (stored.isDate())
        name = jet::Value(stored.toDate());
    else if (stored.isNumber())
        name = stored;
    else
        return;   // nothing stored: nothing to repeat
    NameIndex::Scope scope{};
    if (ImportKind == 36)
        scope[0] = rs.field(QStringLiteral("idprog")).toInt();
    else if (ImportKind == 37)
        scope = {ImportRowTargetId, state.programme};
    else if (ImportKind == 38)
        scope[0] = rs.field(QStringLiteral("idpar")).toInt();
    const jet::Value found = passIndex(uniqueIndexQuery(i)).find(name, scope);
    // Texts repeat only when equal letter for letter to the first stored
    // text that matches; a number or date found is the same value.
    const bool repeated = textual ? found.toString() == text : !(found.isNull() || found.toString().isEmpty());
    if (repeated)
        state.good = false;
}

// A row just stored joins the indexes of its unique columns read so far, so
// that a later sheet row repeating it is refused as the table would refuse it.
void frmImport::addStoredRow(const jet::Recordset &rs)
{
    for (int i = 0; i < Layout.size(); ++i) {
        const int level = Layout.ImportLevels.at(i);
        if (level != LevelRequiredUnique && level != LevelUniqueWhenGiven)
            continue;
        const auto it = PassIndexes.find(indexKey(uniqueIndexQuery(i)));
        if (it == PassIndexes.end())
            continue;   // read later, from the table with this row in it
        const jet::Value value = rs.field(Layout.ImportFields.at(i));
        NameIndex::Scope scope{};
        if (ImportKind == 36) {
            scope[0] = rs.field(QStringLiteral("idprog")).toInt();
        } else if (ImportKind == 38) {
            scope[0] = rs.field(QStringLiteral("idpar")).toInt();
        } else if (ImportKind == 37) {
            // The direction's programme, as the join with groupp_param finds it.
            const jet::Value programme =
                passIndex(directoryQuery(QStringLiteral("groupp_param"), QStringLiteral("idgp"), QStringLiteral("idprog")))
                    .find(rs.field(QStringLiteral("idgp")));
            if (programme.isNull() || rs.field(QStringLiteral("idtg")).isNull())
                continue;
            scope = {rs.field(QStringLiteral("idtg")).toInt(), programme.toInt()};
        }
        if ((ImportKind == 36 || ImportKind == 38)
            && rs.field(ImportKind == 36 ? QStringLiteral("idprog") : QStringLiteral("idpar")).isNull())
            continue;
        it->second.add(value, value, scope);
    }
}

void frmImport::endPass()
{
    PassIndexes.clear();
    PassAgeGroups = ContainedNames();
    PassResultsProgramme = -1;
}

bool frmImport::convertRow(jet::Recordset &rs, const QStringList &raw, RowState &state)
{
    if (!rs.addNew())
        return false;
    // Nothing of the row before may leak into this one's history row.
    ImportRowDate = QDate();
    for (int i = 0; i < Layout.size(); ++i) {
        const QString text = raw.value(i).trimmed();
        const int level = Layout.ImportLevels.at(i);
        if (text.isEmpty()) {
            if (level == LevelRequired || level == LevelRequiredUnique)
                state.good = false;
            continue;
        }
        if (!Layout.ImportLookupFields.at(i).isEmpty())
            lookupColumn(rs, i, text, state);
        else
            plainColumn(rs, i, text, state);
        if ((level == LevelRequiredUnique || level == LevelUniqueWhenGiven) && state.good)
            uniqueness(rs, i, text, state);
    }
    if (ImportKind == 6 && state.good) {
        const jet::Value hired = rs.field(QStringLiteral("pdate"));
        const jet::Value left = rs.field(QStringLiteral("pdate2"));
        if (!hired.isNull() && !left.isNull() && hired.toDate() > left.toDate())
            state.good = false;
    }
    return true;
}

bool frmImport::Ж_ТипГрупп1()
{
    QString table;
    QList<std::pair<QString, jet::Value>> fields;
    if (ImportKind == 3) {
        table = QStringLiteral("j_tgroup");
        fields = {{QStringLiteral("idg"), jet::Value(int(ImportRowKey))},
                  {QStringLiteral("idtg1"), jet::Value(0)},
                  {QStringLiteral("idtg2"), jet::Value(int(ImportRowTargetId))},
                  {QStringLiteral("jtgdate"), ImportRowDate.isValid() ? jet::Value(ImportRowDate) : jet::Value()}};
    } else if (ImportKind == 4) {
        table = QStringLiteral("j_gchild");
        fields = {{QStringLiteral("idch"), jet::Value(int(ImportRowKey))},
                  {QStringLiteral("idg1"), jet::Value(0)},
                  {QStringLiteral("idg2"), jet::Value(int(ImportRowTargetId))},
                  {QStringLiteral("jgcdate"), ImportRowDate.isValid() ? jet::Value(ImportRowDate) : jet::Value()}};
    } else {
        return true;
    }
    auto rs = core::Db->openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"));
    if (!rs || !rs->addNew())
        return false;
    for (const auto &[name, value] : fields) {
        if (!rs->setField(name, value))
            return false;
    }
    return rs->update();
}

bool frmImport::addMissingChildHistory(jet::Error *error)
{
    auto count = [](const QString &table) {
        return core::LookupValue(QStringLiteral("SELECT Count(*) AS n FROM ") + table, QStringLiteral("n")).toInt();
    };
    if (count(QStringLiteral("child")) == count(QStringLiteral("j_gchild")))
        return true;
    // The children that some history row names, read once.
    auto named = core::Db->openRecordset(QStringLiteral("SELECT idch FROM j_gchild"), jet::RecordsetType::Snapshot);
    auto children = core::Db->openRecordset(QStringLiteral("SELECT idch, idg, date_arrival FROM child"),
                                            jet::RecordsetType::Snapshot);
    auto history = core::Db->openRecordset(QStringLiteral("SELECT * FROM j_gchild WHERE 1=0"));
    if (!named || !children || !history) {
        *error = core::Db->lastError();
        return false;
    }
    QSet<qint64> withHistory;
    for (; !named->eof(); named->moveNext()) {
        const jet::Value child = named->field(0);
        if (!child.isNull())
            withHistory.insert(child.toInt());
    }
    for (; !children->eof(); children->moveNext()) {
        const qint64 child = children->field(0).toInt();
        if (withHistory.contains(child))
            continue;
        if (!history->addNew() || !history->setField(QStringLiteral("idg1"), jet::Value(0))
            || !history->setField(QStringLiteral("idg2"), children->field(1))
            || !history->setField(QStringLiteral("idch"), jet::Value(child))
            || !history->setField(QStringLiteral("jgcdate"), children->field(2))
            || !history->update()) {
            *error = history->lastError();
            return false;
        }
    }
    return true;
}

void frmImport::RunImportPass(bool check)
{
    frame::SetStatusText(QStringLiteral("Идет ") + (check ? QStringLiteral("проверка") : QStringLiteral("импорт"))
                         + QStringLiteral(" данных."));
    QList<ui::ListRow *> rows;
    if (!check) {
        // Two or more selected rows: only those; otherwise every row.
        for (int r = 0; r < Спр->rowCount(); ++r) {
            if (Спр->row(r)->isSelected())
                rows.append(Спр->row(r));
        }
        if (rows.size() < 2)
            rows.clear();
    }
    if (rows.isEmpty()) {
        for (int r = 0; r < Спр->rowCount(); ++r)
            rows.append(Спр->row(r));
    }
    if (check) {
        // The first column also takes sort keys; only this pass's marks count.
        for (ui::ListRow *row : std::as_const(rows))
            row->setText(0, QString());
    }
    if (!core::Db)
        return;

    jet::Database &db = *core::Db;
    const QString table = core::KindTables(ImportKind);
    std::unique_ptr<jet::Recordset> rs;
    if (!rows.isEmpty())
        rs = db.openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"));
    // The check pass also runs in a transaction: the counters its new rows
    // use up are then written once, not each on its own. Without one it
    // still checks; the write pass never writes outside one.
    const bool inTransaction = db.beginTrans();
    if (!inTransaction && !check)
        rs.reset();
    endPass();

    int count = 0;
    jet::Error failure;
    for (ui::ListRow *row : std::as_const(rows)) {
        if (!rs)
            break;
        QStringList raw;
        for (int i = 0; i < Layout.size(); ++i)
            raw.append(row->text(i + 1));
        RowState state;
        if (!convertRow(*rs, raw, state)) {
            failure = rs->lastError();
            break;
        }
        if (check || !state.good) {
            rs->cancelUpdate();
            if (state.good)
                ++count;
            else if (check)
                row->setText(0, kMark);
            continue;
        }
        if (!rs->update()) {
            failure = rs->lastError();
            break;
        }
        addStoredRow(*rs);
        ++count;
        if (ImportKind == 3 || ImportKind == 4) {
            const bool group = ImportKind == 3;
            ImportRowKey = qint32(rs->field(group ? QStringLiteral("idg") : QStringLiteral("idch")).toInt());
            ImportRowTargetId = qint32(rs->field(group ? QStringLiteral("idtg") : QStringLiteral("idg")).toInt());
            if (!Ж_ТипГрупп1()) {
                failure = db.lastError();
                if (!failure.isError())
                    failure = {jet::ErrGeneric, QStringLiteral("Не удалось записать историю группы.")};
                break;
            }
        }
    }
    if (!rows.isEmpty() && !rs && !failure.isError())
        failure = db.lastError();

    endPass();
    if (check) {
        // Nothing was stored; the counters used up stay used, as they would
        // outside a transaction.
        if (inTransaction && !db.commitTrans())
            db.rollback();
        finishCheck(count);
        return;
    }
    if (!failure.isError() && ImportKind == 4)
        addMissingChildHistory(&failure);
    if (failure.isError() || !inTransaction || !db.commitTrans()) {
        if (!failure.isError())
            failure = db.lastError();
        db.rollback();
        // Nothing of this import was stored; the rows stay for another try.
        ui::messageBox(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в "
                                      "справочнике. Ошибка: ")
                           + QString::number(failure.number) + QLatin1Char(' ') + failure.description,
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        frame::SetStatusText(QString());
        return;
    }
    accept();
    ui::messageBox(QStringLiteral("Импортировано строк: ") + QString::number(count) + QLatin1Char('.'),
                   ui::Buttons::Ok, ui::Icon::Information);
    frame::SetStatusText(QStringLiteral("Импорт завершен."));
}

void frmImport::finishCheck(int count)
{
    auto removeMarked = [this](bool counted, int *left) {
        for (int r = Спр->rowCount() - 1; r >= 0; --r) {
            if (Спр->row(r)->text(0) == kMark) {
                Спр->removeRow(r);
                if (counted)
                    --*left;
            }
        }
    };
    removeMarked(false, &count);
    // Repetitions within the sheet of a required unique column: a later row
    // repeating an earlier one's cell goes.
    QList<int> uniqueColumns;
    for (int i = 0; i < Layout.size(); ++i) {
        if (Layout.ImportLevels.at(i) == LevelRequiredUnique)
            uniqueColumns.append(i + 1);
    }
    // A row keeps its cells only while it is unmarked: a row marked by an
    // earlier one marks no other.
    QList<QSet<QString>> seen(uniqueColumns.size());
    for (int r = 0; r < Спр->rowCount(); ++r) {
        ui::ListRow *row = Спр->row(r);
        bool repeated = false;
        for (int c = 0; c < uniqueColumns.size() && !repeated; ++c)
            repeated = seen.at(c).contains(row->text(uniqueColumns.at(c)));
        if (repeated) {
            row->setText(0, kMark);
            continue;
        }
        for (int c = 0; c < uniqueColumns.size(); ++c)
            seen[c].insert(row->text(uniqueColumns.at(c)));
    }
    removeMarked(true, &count);
    Label1[0]->setText(QStringLiteral("Строк к добавлению: ") + QString::number(count));
    frame::SetStatusText(QStringLiteral("Проверка завершена."));
    Спр->setFocus();
}

} // namespace import
