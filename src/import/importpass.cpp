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

namespace import {

namespace {

const QString kMark = QStringLiteral("удалить");

// A text between double quotes, as Jet reads a literal.
QString literal(const QString &text)
{
    return QLatin1Char('"') + core::SqlQuote(text) + QLatin1Char('"');
}

QString number(qint64 n)
{
    return QString::number(n);
}

qint32 lookupKey(const QString &sql, const QString &field)
{
    return qint32(core::LookupValue(sql, field).toInt());
}

// "SELECT * FROM T WHERE ((T.F)=<value>", which the caller closes.
QString whereEquals(const QString &table, const QString &field, const QString &value)
{
    return QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ((") + table + QLatin1Char('.') + field
           + QStringLiteral(")=") + value;
}

QString lookupQuery(const QString &table, const QString &field, const QString &text)
{
    return whereEquals(table, field, literal(text));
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

} // namespace

// What one row carries from column to column.
struct frmImport::RowState {
    bool good = true;
    qint32 programme = 0;
};

void frmImport::lookupColumn(jet::Recordset &rs, int i, const QString &text, RowState &state)
{
    const QString field = Layout.ImportFields.at(i);
    const QString table = Layout.ImportLookupTables.at(i);
    const QString nameField = Layout.ImportLookupFields.at(i);
    auto write = [&](qint32 key) { rs.setField(field, jet::Value(int(key))); };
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
        write(lookupKey(lookupQuery(table, nameField, name) + QStringLiteral(");"), keyField));
        return;
    }
    if ((kind == 37 && sameField(field, "idprog")) || (kind == 38 && sameField(field, "IDPROG"))) {
        state.programme = lookupKey(lookupQuery(table, nameField, text) + QStringLiteral(");"), field);
        if (kind == 38 && state.programme == 0)
            state.good = false;
        return;
    }
    if (kind == 38 && sameField(field, "IDTG")) {
        ImportRowTargetId = lookupKey(lookupQuery(table, nameField, text) + QStringLiteral(");"), field);
        if (ImportRowTargetId == 0)
            state.good = false;
        return;
    }
    QString sql = lookupQuery(table, nameField, text) + QStringLiteral(");");
    if (kind == 37 && sameField(field, "IDGP"))
        sql = lookupQuery(table, nameField, text) + QStringLiteral(") and idprog=") + number(state.programme)
              + QLatin1Char(';');
    else if (kind == 38 && sameField(field, "IDPAR"))
        sql = QStringLiteral("SELECT * FROM param, prog,groupp_param WHERE prog.idprog=groupp_param.idprog and "
                             "param.idgp=groupp_param.idgp and param.parname=")
              + literal(text) + QStringLiteral(" and idtg=") + number(ImportRowTargetId)
              + QStringLiteral(" and prog.idprog=") + number(state.programme) + QLatin1Char(';');
    else if (kind == 65 && sameField(field, "idtg"))
        sql = QStringLiteral("SELECT * FROM type_group WHERE instr(") + literal(text)
              + QStringLiteral(",type_group.tgname)>0;");
    const qint32 key = lookupKey(sql, field);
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

void frmImport::uniqueness(const jet::Recordset &rs, int i, const QString &text, RowState &state)
{
    const QString table = core::KindTables(ImportKind);
    const QString field = Layout.ImportFields.at(i);
    const quint8 type = FieldInfo.ImportFieldTypes.value(i);
    const bool textual = type == kTypeText || type == quint8(jet::FieldType::Memo);
    // A text goes in as a literal; any other value as the number or date
    // the new row holds, so a cell never reaches the query as it stands.
    const jet::Value stored = rs.field(field);
    QString value;
    if (textual)
        value = literal(text);
    else if (stored.isDate())
        value = QLatin1Char('#') + stored.toDate().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
    else if (stored.isNumber())
        value = QString::number(stored.toDouble(), 'g', 17);
    else
        return;   // nothing stored: nothing to repeat
    const QString where = whereEquals(table, field, value);
    QString sql;
    switch (ImportKind) {
    case 36:
        sql = where + QStringLiteral(") and idprog=") + number(rs.field(QStringLiteral("idprog")).toInt())
              + QLatin1Char(';');
        break;
    case 37:
        sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(",groupp_param  WHERE ") + table
              + QLatin1Char('.') + field + QLatin1Char('=') + value + QStringLiteral(" and idtg=")
              + number(ImportRowTargetId) + QStringLiteral(" and groupp_param.idgp=param.idgp and idprog=")
              + number(state.programme) + QStringLiteral(" ;");
        break;
    case 38:
        sql = where + QStringLiteral(") and idpar=") + number(rs.field(QStringLiteral("idpar")).toInt())
              + QLatin1Char(';');
        break;
    case 65:
        sql = QStringLiteral("Select * From REZ_OSV, prog WHERE IDPROG= (Select distinct groupp_param.IDPROG From "
                             "groupp_param, param,ozenka Where IDO =")
              + number(core::ListParamId)
              + QStringLiteral(" and ozenka.IDPAR = param.IDPAR and param.IDGP = groupp_param.IDGP) AND NAIM=")
              + literal(text) + QLatin1Char(';');
        if (core::CountRows(sql) > 0)
            state.good = false;
        return;
    default:
        sql = where + QStringLiteral(");");
        break;
    }
    const jet::Value found = core::LookupValue(sql, field);
    // Texts repeat only when equal letter for letter; a number or date found
    // by the query is the same value.
    const bool repeated = textual ? found.toString() == text : !(found.isNull() || found.toString().isEmpty());
    if (repeated)
        state.good = false;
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
    if (core::CountRows(QStringLiteral("SELECT * FROM child ;")) == core::CountRows(QStringLiteral("SELECT * FROM j_gchild ;")))
        return true;
    auto children = core::Db->openRecordset(QStringLiteral("SELECT * FROM child"), jet::RecordsetType::Snapshot);
    auto history = core::Db->openRecordset(QStringLiteral("SELECT * FROM j_gchild WHERE 1=0"));
    if (!children || !history) {
        *error = core::Db->lastError();
        return false;
    }
    for (; !children->eof(); children->moveNext()) {
        const qint64 child = children->field(QStringLiteral("idch")).toInt();
        if (core::CountRows(QStringLiteral("SELECT * FROM j_gchild WHERE idch=") + number(child) + QLatin1Char(';')) > 0)
            continue;
        if (!history->addNew() || !history->setField(QStringLiteral("idg1"), jet::Value(0))
            || !history->setField(QStringLiteral("idg2"), children->field(QStringLiteral("idg")))
            || !history->setField(QStringLiteral("idch"), jet::Value(child))
            || !history->setField(QStringLiteral("jgcdate"), children->field(QStringLiteral("date_arrival")))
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
    QList<QTreeWidgetItem *> rows;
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
        for (QTreeWidgetItem *row : std::as_const(rows))
            row->setText(0, QString());
    }
    if (!core::Db)
        return;

    jet::Database &db = *core::Db;
    const QString table = core::KindTables(ImportKind);
    std::unique_ptr<jet::Recordset> rs;
    if (!rows.isEmpty())
        rs = db.openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"));
    if (!check && !db.beginTrans())
        rs.reset();

    int count = 0;
    jet::Error failure;
    for (QTreeWidgetItem *row : std::as_const(rows)) {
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

    if (check) {
        finishCheck(count);
        return;
    }
    if (!failure.isError() && ImportKind == 4)
        addMissingChildHistory(&failure);
    if (failure.isError() || !db.commitTrans()) {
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
                delete Спр->takeTopLevelItem(r);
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
    for (int a = 0; a < Спр->rowCount(); ++a) {
        const QTreeWidgetItem *first = Спр->row(a);
        if (first->text(0) == kMark)
            continue;
        for (int b = a + 1; b < Спр->rowCount(); ++b) {
            QTreeWidgetItem *later = Спр->row(b);
            if (later->text(0) == kMark)
                continue;
            for (int column : std::as_const(uniqueColumns)) {
                if (later->text(column) == first->text(column)) {
                    later->setText(0, kMark);
                    break;
                }
            }
        }
    }
    removeMarked(true, &count);
    Label1[0]->setText(QStringLiteral("Строк к добавлению: ") + QString::number(count));
    frame::SetStatusText(QStringLiteral("Проверка завершена."));
    Спр->setFocus();
}

} // namespace import
