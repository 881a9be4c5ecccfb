#include "database/newdatabase.h"

#include "core/dbaccess.h"
#include "core/filemessages.h"
#include "core/globals.h"
#include "database/opencheck.h"
#include "database/programmeimport.h"
#include "database/sampledata.h"
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetworkfile.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/stoppoint.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace database {

int SchoolYearStartMonth = 8;
bool FiveDayWeek = true;

namespace {

// Jet's Val: the number the text begins with, a point as the decimal
// separator whatever the locale; 0 when it begins with none.
double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype begin = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text.at(i).isDigit())
            ++i;
    }
    bool ok = false;
    const double d = text.mid(begin, i - begin).toDouble(&ok);
    return ok ? d : 0.0;
}

bool isWholeNumberType(jet::FieldType type)
{
    return type == jet::FieldType::Byte || type == jet::FieldType::Integer || type == jet::FieldType::Long;
}

bool isTextType(jet::FieldType type)
{
    return type == jet::FieldType::Text || type == jet::FieldType::Memo;
}

const QDate JetDayZero(1899, 12, 30);

// A number as a field of the given type stores it.
jet::Value numberAs(double d, jet::FieldType type)
{
    if (type == jet::FieldType::Boolean)
        return jet::Value(d != 0.0);
    if (isWholeNumberType(type))
        return jet::Value(qint64(std::nearbyint(d)));
    if (isTextType(type))
        return jet::Value(jet::Value(d).toString());
    if (type == jet::FieldType::Date)
        return jet::Value(JetDayZero.addDays(qint64(std::floor(d))));
    return jet::Value(d);
}

// A plain text as a field of the given type takes it, as Jet converts text.
std::optional<jet::Value> textAs(const QString &text, jet::FieldType type)
{
    if (isTextType(type))
        return jet::Value(text);
    if (type == jet::FieldType::Date) {
        const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        return d.isValid() ? std::optional<jet::Value>(jet::Value(d)) : std::nullopt;
    }
    bool ok = false;
    const double d = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (ok)
        return numberAs(d, type);
    if (type == jet::FieldType::Boolean) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("да"))
            return jet::Value(true);
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("нет"))
            return jet::Value(false);
    }
    return std::nullopt;
}

void showCreationError(const jet::Error &error)
{
    ui::messageBox(QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: ")
                       + QString::number(error.number) + QLatin1Char(' ') + error.description + QLatin1Char('.'),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

// The previous working database, kept open while the new file is built and
// given back when the new file is not taken.
class WorkingDatabaseSwap {
public:
    WorkingDatabaseSwap()
        : previous_(std::move(core::Db)), previousFlag_(core::DatabaseOpenFlag)
    {
        core::DatabaseOpenFlag = false;
    }

    void restore()
    {
        core::CloseDatabase();
        core::Db = std::move(previous_);
        core::DatabaseOpenFlag = previousFlag_;
    }

    void dropPrevious()
    {
        if (previous_)
            previous_->close();
        previous_.reset();
    }

private:
    std::unique_ptr<jet::Database> previous_;
    bool previousFlag_;
};

// Reads the answers of the first-run questions from INF; a value the
// questions did not store leaves the default.
bool readAnswers(jet::Database &db, jet::Error *error)
{
    std::unique_ptr<jet::Recordset> rs = db.openRecordset(QStringLiteral("INF"), jet::RecordsetType::Snapshot);
    if (!rs) {
        *error = db.lastError();
        return false;
    }
    if (!rs->eof()) {
        const jet::Value month = rs->field(QStringLiteral("mes"));
        if (!month.isNull()) {
            SchoolYearStartMonth = int(month.toInt());
            FiveDayWeek = rs->field(QStringLiteral("5week")).toBool();
        }
    }
    core::CloseRecordset(rs);
    return true;
}

bool writeWorkingWeek(jet::Database &db, jet::Error *error)
{
    std::unique_ptr<jet::Recordset> rs = db.openRecordset(QStringLiteral("INF"), jet::RecordsetType::Dynaset);
    bool ok = rs && !rs->eof() && rs->edit() && rs->setField(QStringLiteral("5week"), jet::Value(FiveDayWeek))
              && rs->update();
    if (!ok)
        *error = rs ? rs->lastError() : db.lastError();
    if (!ok && !error->isError())
        *error = {jet::ErrNoCurrentRecord, QStringLiteral("Нет текущей записи")};
    core::CloseRecordset(rs);
    return ok;
}

// Imports the programme and runs the fill list on the new file in one
// transaction; false with *error set on a run-time error.
bool fillNewDatabase(jet::Database &db, bool referenceOnly, jet::Error *error)
{
    if (!db.beginTrans()) {
        *error = db.lastError();
        return false;
    }
    bool ok = true;
    if (ImportDevelopmentProgrammes(db, error)) {
        for (const FillStep &step : FillList(referenceOnly, SchoolYearStartMonth, FiveDayWeek)) {
            if (!RunFillStep(db, step, error)) {
                ok = false;
                break;
            }
        }
    } else if (error->isError()) {
        ok = false;
    }
    if (ok && referenceOnly)
        ok = writeWorkingWeek(db, error);
    if (ok && !db.commitTrans()) {
        *error = db.lastError();
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

} // namespace

std::optional<jet::Value> SeedValue(const QString &text, QChar kind, jet::FieldType fieldType, bool *ok)
{
    *ok = true;
    if (text.isEmpty())
        return std::nullopt;
    if (kind == QLatin1Char('1'))
        return numberAs(leadingNumber(text), fieldType);
    if (text.size() == 10) {
        const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) {
            if (fieldType == jet::FieldType::Date)
                return jet::Value(d);
            if (isTextType(fieldType))
                return jet::Value(jet::Value(d).toString());
            return numberAs(double(JetDayZero.daysTo(d)), fieldType);
        }
    }
    std::optional<jet::Value> value = textAs(text, fieldType);
    *ok = value.has_value();
    return value;
}

QList<FillStep> FillList(bool referenceOnly, int schoolYearStartMonth, bool fiveDayWeek)
{
    QList<FillStep> list;
    const QList<FillStep> reference = ReferenceSteps();
    for (const FillStep &step : reference) {
        if (step.number <= 14 || (!referenceOnly && step.number == 15))
            list.append(step);
    }
    if (!referenceOnly)
        list += SampleSteps(schoolYearStartMonth, fiveDayWeek);
    for (const FillStep &step : reference) {
        if (step.number == 65)
            list.append(step);
    }
    return list;
}

bool RunFillStep(jet::Database &db, const FillStep &step, jet::Error *error)
{
    const std::optional<jet::TableDef> def = db.tableDef(step.table);
    std::unique_ptr<jet::Recordset> rs =
        def ? db.openRecordset(def->name, jet::RecordsetType::Dynaset) : nullptr;
    if (!rs) {
        *error = db.lastError();
        if (!error->isError())
            *error = {jet::ErrTableNotFound, QStringLiteral("Не найдена таблица ") + step.table};
        return false;
    }
    const QStringList values = step.seed.isEmpty() ? QStringList() : step.seed.split(QLatin1Char('\''));
    const qsizetype fieldCount = step.fields.size();
    const qsizetype rows = fieldCount ? values.size() / fieldCount : 0;
    const bool organisationCard = step.table.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0;

    auto fail = [&](const jet::Error &e) {
        *error = e;
        if (rs->isEditing())
            rs->cancelUpdate();
        core::CloseRecordset(rs);
        return false;
    };

    for (qsizetype row = 0; row < rows; ++row) {
        bool started = false;
        if (organisationCard && !rs->eof()) {
            rs->moveFirst();
            started = rs->edit();
        } else {
            started = rs->addNew();
        }
        if (!started)
            return fail(rs->lastError());
        for (qsizetype f = 0; f < fieldCount; ++f) {
            const QString &text = values.at(row * fieldCount + f);
            if (text.isEmpty())
                continue;
            const QString &name = step.fields.at(f);
            const int fi = def->fieldIndex(name);
            if (fi < 0)
                return fail({jet::ErrFieldNotFound, QStringLiteral("Элемент не найден в этой коллекции: ") + name});
            const jet::FieldDef &field = def->fields.at(fi);
            bool ok = false;
            const QChar kind = f < step.kinds.size() ? step.kinds.at(f) : QLatin1Char('0');
            const std::optional<jet::Value> value = SeedValue(text, kind, field.type, &ok);
            if (!ok)
                return fail({jet::ErrDataConversion, QStringLiteral("Ошибка преобразования данных: ") + name});
            if (value && !rs->setField(field.name, *value))
                return fail(rs->lastError());
        }
        if (!rs->update())
            return fail(rs->lastError());
    }
    core::CloseRecordset(rs);
    return true;
}

bool CreateNewDatabase(const QString &path, bool referenceOnly, const FirstRunQuestions &questions)
{
    const jet::Error openerFailed{0, QString()};

    // An existing file is never replaced: create mode refuses it with its
    // own message and leaves it as it is.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        (void)OpenCheckUpgradeDatabase(path, true);
        showCreationError(openerFailed);
        return false;
    }

    // The new file is built in a work file beside path and takes its name
    // only when complete: a creation that fails or is killed leaves nothing
    // at path, and what it leaves beside is known as the program's.
    WorkingDatabaseSwap working;
    jet::Error error;
    std::unique_ptr<jet::WorkFile> work = jet::WorkFileBeside(path, jet::WorkPurpose::New, &error);
    auto abandon = [&](const std::optional<jet::Error> &failure) {
        core::CloseDatabase();
        work.reset();
        working.restore();
        if (failure)
            showCreationError(*failure);
        return false;
    };
    if (!work)
        return abandon(error);

    if (!CreateDatabaseIn(*work, path) || !OpenCheckUpgradeDatabase(work->path(), false))
        return abandon(openerFailed);
    ui::StopPoint("new-database-built");

    core::Db = jet::Database::open(work->path(), &error);
    if (!core::Db)
        return abandon(error);
    core::DatabaseOpenFlag = true;

    SchoolYearStartMonth = 8;
    FiveDayWeek = true;
    core::DialogResultFlag = false;
    if (questions)
        questions();
    if (core::DialogResultFlag)
        return abandon(std::nullopt);

    if (!readAnswers(*core::Db, &error) || !fillNewDatabase(*core::Db, referenceOnly, &error))
        return abandon(error);

    ui::StopPoint("new-database-filled");
    // The complete file takes its name, never one taken meanwhile; only
    // then is the previous working database given up.
    core::CloseDatabase();
    QString why;
    if (!jet::RenameAsNew(work->path(), path, &why))
        return abandon(jet::Error{jet::ErrFileExists, why});
    // The work file lets go of it first: the file is marked as the open
    // database of this copy only once nothing else marks it.
    work.reset();
    core::Db = jet::Database::open(path, &error);
    if (!core::Db) {
        // Under its name the complete file may already be another's to
        // open, or another file: it stays, and the user is told where.
        abandon(std::nullopt);
        ui::messageBox(QStringLiteral("База данных ") + QDir::toNativeSeparators(path)
                           + QStringLiteral(" создана, но открыть ее не удалось. ")
                           + core::DatabaseFileProblem(error, ui::FileRole::WorkingDatabase, path)
                           + QStringLiteral(" Работа продолжается с прежней базой данных."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    core::DatabaseOpenFlag = true;
    working.dropPrevious();
    return true;
}

} // namespace database
