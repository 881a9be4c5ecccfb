#include "database/opencheck.h"

#include "core/filemessages.h"
#include "database/schemacatalogue.h"
#include "database/upgradefields.h"
#include "database/upgradeindexes.h"
#include "database/upgradetables.h"
#include "platform/jet/jetcompare.h"
#include "platform/jet/jetfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace database {

QString missingTableMessage(const QString &table)
{
    return QStringLiteral("Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: ")
           + table + QStringLiteral(". Продолжение работы с этим файлом невозможно.");
}

QString tableUpdateFailedMessage(const QString &table)
{
    return QStringLiteral("Не удалось обновить структуру таблицы ") + table
           + QStringLiteral(". Продолжение работы с базой данных невозможно!");
}

QString tableCreateFailedMessage(const QString &table)
{
    return QStringLiteral("Не удалось создать таблицу ") + table
           + QStringLiteral(". Продолжение работы с базой данных невозможно!");
}

QString findTableIgnoringCase(const jet::Database &db, const QString &wanted)
{
    const QString upper = wanted.toUpper();
    const QStringList names = db.tableNames();
    for (const QString &name : names) {
        if (name.toUpper() == upper)
            return name;
    }
    return QString();
}

QString damagedMessage(const QString &path)
{
    return QStringLiteral("Файл базы данных ") + path
           + QStringLiteral(" повреждён, работать с ним нельзя: данные могут быть прочитаны неверно. "
                            "Восстановите базу данных из архивной копии.");
}

UpgradeFailure WithFileCause(UpgradeFailure failure, const jet::Error &error, const QString &path)
{
    const QString number = QString::number(error.number) + QLatin1Char(' ');
    if (!core::FileCauseOf(error) || failure.text.contains(number))
        return failure;
    failure.text += QStringLiteral(" Ошибка: ") + number
                    + core::ErrorDescription(error, ui::FileRole::WorkingDatabase, path);
    return failure;
}

namespace {

constexpr qint32 programVersion = AppMajor * 1000000 + AppMinor * 1000 + AppRevision;

void show(const QString &text, ui::Icon icon)
{
    ui::messageBox(text, ui::Buttons::Ok, icon);
}

void show(const UpgradeFailure &failure)
{
    show(failure.text, failure.icon);
}

// path: the file to be made; a condition of its folder's disk is named.
QString creationFailedMessage(const jet::Error &error, const QString &path)
{
    return QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ")
           + QString::number(error.number) + QLatin1Char(' ')
           + core::ErrorDescription(error, ui::FileRole::TargetFolder, QFileInfo(path).absolutePath());
}

QString unexpectedCheckFailureMessage()
{
    return QStringLiteral("Возникли непредвиденные ошибки при проверке файла базы данных на "
                          "соответствие формату. Продолжение работы с этим файлом невозможно.");
}

// ---- create mode -----------------------------------------------------------

// The base tables with their indexes, the keyed tables, the added indexes
// and the one INF row.
StepResult buildNewFile(jet::Database &db)
{
    const auto creationFailure = [&] { return UpgradeFailure{creationFailedMessage(db.lastError(), db.path())}; };
    return inTransaction(db, creationFailure, [&]() -> StepResult {
        for (int number = 1; number <= BaseTableCount; ++number) {
            const SchemaCatalogueEntry t = SchemaCatalogue(number);
            if (!db.execute(createTableStatement(t.name, t.FieldNames, t.FieldTypes, t.FieldSizes,
                                                 t.FieldAttributes)))
                return creationFailure();
            for (int i = 0; i < t.IndexNames.size(); ++i) {
                const QString sql = createIndexStatement(t.name, t.IndexNames.at(i), t.IndexFields.at(i));
                if (!sql.isEmpty() && !db.execute(sql))
                    return creationFailure();
            }
        }
        if (StepResult failure = runKeyedTablePass(db))
            return failure;
        if (StepResult failure = runAddedIndexPass(db))
            return failure;
        auto inf = db.openRecordset(QStringLiteral("INF"), jet::RecordsetType::Dynaset);
        if (!inf || !inf->isOpen())
            return creationFailure();
        const bool rowAdded = inf->addNew() && inf->update();
        const jet::Error rowError = inf->lastError();
        inf->close();
        if (!rowAdded)
            return UpgradeFailure{creationFailedMessage(rowError, db.path())};
        return std::nullopt;
    });
}

// The new file is built in a work file beside path, so that a creation that
// fails half-way or is killed leaves nothing at path, and what it leaves
// beside is known as the program's.
bool createMode(const QString &path)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        show(creationFailedMessage({jet::ErrFileExists, QStringLiteral("База данных уже существует.")}, path),
             ui::Icon::Critical);
        return false;
    }
    jet::Error error;
    const std::unique_ptr<jet::WorkFile> work = jet::WorkFileBeside(path, jet::WorkPurpose::New, &error);
    if (!work) {
        show(creationFailedMessage(error, path), ui::Icon::Critical);
        return false;
    }
    if (!CreateDatabaseIn(*work, path))
        return false;
    QString why;
    if (!jet::RenameAsNew(work->path(), path, &why)) {
        show(UpgradeFailure{creationFailedMessage({jet::ErrFileExists, why}, path)});
        return false;
    }
    return true;
}

// ---- open mode -------------------------------------------------------------

// An SQLite file starts with this header; an empty file, a text or random
// bytes do not, and such a file is never handed to the engine.
bool looksLikeDatabaseFile(const QString &path, bool *readable)
{
    QFile file(path);
    *readable = file.open(QIODevice::ReadOnly);
    if (!*readable)
        return false;
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(header.size()) == header;
}

QString notADatabaseMessage(const QString &path)
{
    return QStringLiteral("Файл ") + path
           + QStringLiteral(" не является файлом базы данных. Продолжение работы с этим файлом невозможно.");
}

QString exclusiveAccessMessage(const QString &path)
{
    return QStringLiteral("Для открытия базы данных: ") + path
           + QStringLiteral(" требуется монопольный доступ. Закройте все программы, использующие эту "
                            "базу данных, после чего запустите программу \"")
           + ui::programTitle() + QStringLiteral("\" заново.");
}

// A file the program may not open for writing: it writes to the database
// as soon as it opens it, so nothing of it can be shown either.
QString unusableFileMessage(const QString &path, ui::FileCause cause)
{
    if (cause == ui::FileCause::ReadOnlyDisk)
        return QStringLiteral("Файл базы данных ") + path
               + QStringLiteral(" находится на диске, доступном только для чтения. Программа записывает в базу данных "
                                "уже при открытии, поэтому с этого диска база данных не открывается и ее данные "
                                "не могут быть показаны. Скопируйте файл на диск, доступный для записи, и откройте "
                                "копию.");
    return QStringLiteral("Открыть базу данных ") + path + QStringLiteral(" нельзя, ее данные не могут быть показаны. ")
           + ui::fileProblemText(cause, ui::FileRole::WorkingDatabase, path);
}

// True when INF holds the version of a newer program.
bool fileIsNewer(jet::Database &db)
{
    auto inf = db.openRecordset(QStringLiteral("select * from INF"), jet::RecordsetType::Snapshot);
    bool newer = false;
    if (inf && inf->isOpen() && !inf->eof()) {
        const int major = inf->fieldIndex(QStringLiteral("appMajor"));
        const int minor = inf->fieldIndex(QStringLiteral("appMinor"));
        const int revision = inf->fieldIndex(QStringLiteral("appRevision"));
        if (major >= 0 && minor >= 0 && revision >= 0) {
            const double fileVersion = inf->field(major).toDouble() * 1000000.0
                                       + inf->field(minor).toDouble() * 1000.0
                                       + inf->field(revision).toDouble();
            newer = fileVersion > double(programVersion);
        }
    }
    if (inf)
        inf->close();
    db.clearError();
    return newer;
}

// Every base table, field and index of the catalogue must be in the file as
// the catalogue gives it; more tables, fields and indexes are allowed.
StepResult checkStructure(jet::Database &db)
{
    const QStringList tables = db.tableNames();
    for (int number = 1; number <= BaseTableCount; ++number) {
        const SchemaCatalogueEntry t = SchemaCatalogue(number);
        if (!tables.contains(t.name, Qt::CaseSensitive))
            return UpgradeFailure{missingTableMessage(t.name)};
        const std::optional<jet::TableDef> def = db.tableDef(t.name);
        if (!def)
            return WithFileCause({unexpectedCheckFailureMessage()}, db.lastError(), db.path());
        for (int i = 0; i < t.FieldNames.size(); ++i) {
            const QString &field = t.FieldNames.at(i);
            const int index = def->fieldIndex(field);
            if (index < 0)
                return UpgradeFailure{QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ")
                                      + t.name + QStringLiteral(" отсутствует поле: ") + field
                                      + QStringLiteral(". Продолжение работы с этим файлом невозможно.")};
            const jet::FieldDef &f = def->fields.at(index);
            const QString where = field + QStringLiteral(" таблицы ") + t.name;
            if (int(f.type) != t.FieldTypes.at(i))
                return UpgradeFailure{QStringLiteral("Тип данных поля ") + where
                                      + QStringLiteral(" не соответствует формату. Продолжение работы невозможно.")};
            if (f.size != t.FieldSizes.at(i))
                return UpgradeFailure{QStringLiteral("Размер поля ") + where
                                      + QStringLiteral(" не соответствует формату. Продолжение работы невозможно.")};
            if (f.attributes != t.FieldAttributes.at(i))
                return UpgradeFailure{QStringLiteral("Параметры поля ") + where
                                      + QStringLiteral(" не соответствуют формату. Продолжение работы невозможно.")};
        }
        for (int j = 0; j < t.IndexNames.size(); ++j) {
            const QString &name = t.IndexNames.at(j);
            if (name == QLatin1String(" "))
                continue;
            const auto found = std::find_if(def->indexes.cbegin(), def->indexes.cend(),
                                            [&](const jet::IndexDef &x) {
                                                return x.name.compare(name, Qt::CaseInsensitive) == 0;
                                            });
            if (found == def->indexes.cend())
                return UpgradeFailure{QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ")
                                      + t.name + QStringLiteral(" отсутствует индекс: ") + name
                                      + QStringLiteral(". Продолжение работы с этим файлом невозможно.")};
            if (found->fields != t.IndexFields.at(j))
                return UpgradeFailure{QStringLiteral("Параметры индекса ") + name + QStringLiteral(" таблицы ")
                                      + t.name
                                      + QStringLiteral(" не соответствует формату. Продолжение работы невозможно.")};
        }
    }
    return std::nullopt;
}

// A write the steps below pass over that failed for a condition of the
// file or its disk (a full disk, no right to write) is kept in *failed, the
// first one: the engine may give the whole transaction up after it, and
// the commit then fails for that alone, with nothing to say why.
void keepFileFailure(const jet::Error &error, jet::Error *failed)
{
    if (!failed->isError() && core::FileCauseOf(error))
        *failed = error;
}

// Every indicator group without a code gets one; errors are passed over.
void codeIndicatorGroups(jet::Database &db, jet::Error *failed)
{
    auto rows = db.openRecordset(QStringLiteral("select * from PARAM"), jet::RecordsetType::Dynaset);
    if (rows && rows->isOpen()) {
        for (; !rows->eof(); rows->moveNext()) {
            const jet::Value code = rows->field(QStringLiteral("KratOp"));
            if (!code.isNull() && !code.toString().isEmpty())
                continue;
            const jet::Value name = rows->field(QStringLiteral("parname"));
            const jet::Value idgp = rows->field(QStringLiteral("idgp"));
            const jet::Value idtg = rows->field(QStringLiteral("idtg"));
            if (name.isNull() || name.toString().isEmpty() || idgp.isNull() || idtg.isNull())
                continue;
            const QString newCode = UniqueIndicatorCode(db, name.toString().left(255),
                                                        qint32(idgp.toInt()), qint32(idtg.toInt()));
            if (newCode.isEmpty())
                continue;
            if (!(rows->edit() && rows->setField(QStringLiteral("KratOp"), newCode) && rows->update())) {
                keepFileFailure(rows->lastError(), failed);
                rows->cancelUpdate();
            }
        }
        rows->close();
    }
    keepFileFailure(db.lastError(), failed);
    db.clearError();
}

void writeVersion(jet::Database &db, jet::Error *failed)
{
    auto inf = db.openRecordset(QStringLiteral("select * from INF"), jet::RecordsetType::Dynaset);
    // A file that holds this version already is not written at all.
    const auto holds = [&](const char *field, int value) {
        const jet::Value v = inf->field(QLatin1String(field));
        return !v.isNull() && v.toInt() == value;
    };
    const bool current = inf && inf->isOpen() && !inf->eof() && holds("appMajor", AppMajor)
                         && holds("appMinor", AppMinor) && holds("appRevision", AppRevision);
    if (!current && inf && inf->isOpen() && !inf->eof() && inf->edit()) {
        if (!(inf->setField(QStringLiteral("appMajor"), AppMajor)
              && inf->setField(QStringLiteral("appMinor"), AppMinor)
              && inf->setField(QStringLiteral("appRevision"), AppRevision) && inf->update())) {
            keepFileFailure(inf->lastError(), failed);
            inf->cancelUpdate();
        }
    }
    if (inf)
        inf->close();
    keepFileFailure(db.lastError(), failed);
    db.clearError();
}

// Shows what ends an opening; a file found damaged is told to *damaged
// instead, when the caller makes its own offer for it.
bool refuse(const UpgradeFailure &failure, bool isDamage, bool *damaged)
{
    if (isDamage && damaged)
        *damaged = true;
    else
        show(failure);
    return false;
}

bool openMode(const QString &path, bool *damaged)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isHidden()) {
        show(QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!"), ui::Icon::Critical);
        return false;
    }
    bool readable = false;
    if (!looksLikeDatabaseFile(path, &readable) && readable) {
        show(notADatabaseMessage(path), ui::Icon::Critical);
        return false;
    }
    jet::Error error;
    // The file is checked behind the work: a step that writes waits for the
    // answer, and a file that needs none opens at once.
    std::unique_ptr<jet::Database> db = jet::Database::open(path, &error, jet::CheckMode::Background);
    if (!db) {
        if (error.number == jet::ErrNotADatabase)
            show(notADatabaseMessage(path), ui::Icon::Critical);
        else if (error.number == jet::ErrDatabaseDamaged)
            return refuse(UpgradeFailure{damagedMessage(path)}, true, damaged);
        else if (const auto cause = core::FileCauseOf(error);
                 cause && *cause != ui::FileCause::InUse && *cause != ui::FileCause::InUseByProgram)
            show(unusableFileMessage(path, ui::diagnose(path, true, *cause)), ui::Icon::Exclamation);
        else
            show(exclusiveAccessMessage(path), ui::Icon::Exclamation);
        return false;
    }
    // A step may fail on a damaged page the check has yet to report: then
    // the damage is what is told.
    const auto fail = [&](const UpgradeFailure &failure) {
        const bool isDamage = db->waitForPageCheck() == jet::PageCheck::Damaged;
        db.reset();
        return refuse(isDamage ? UpgradeFailure{damagedMessage(path)} : failure, isDamage, damaged);
    };

    const bool newer = fileIsNewer(*db);
    if (newer)
        show(QStringLiteral("Версия базы данных новее, чем версия программы. Для работы с этой базой "
                            "рекомендуется обновить программу."),
             ui::Icon::Information);

    StepResult failure = checkStructure(*db);
    if (failure)
        return fail(*failure);
    // Each step below is a transaction of its own, nested in this one so
    // that the file is written once; a failed step is rolled back alone and
    // the steps before it are kept.
    const bool outer = db->beginTrans();
    failure = runKeyedTablePass(*db);
    if (!failure)
        failure = runPlainTablePass(*db);
    if (!failure)
        failure = runAddedFieldPass(*db);
    if (!failure)
        failure = runRetypingPass(*db, newer);
    if (!failure)
        failure = runResizingPass(*db, newer);
    if (!failure)
        failure = runAddedIndexPass(*db);
    jet::Error passedOver;
    if (!failure) {
        codeIndicatorGroups(*db, &passedOver);
        if (!newer)
            writeVersion(*db, &passedOver);
    }
    if (outer && !db->commitTrans()) {
        // Refused for the write the engine gave the transaction up after:
        // that write's cause is the commit's.
        const jet::Error refused = db->lastError();
        failure = WithFileCause({unexpectedCheckFailureMessage()},
                                core::FileCauseOf(refused) || !passedOver.isError() ? refused : passedOver, path);
        db->rollback();
    }
    if (failure)
        return fail(*failure);
    db.reset();
    return true;
}

// The try-th candidate code: the name itself, then the name with the try
// number, cut so that the code fits KratOp (Text of 255).
QString candidateCode(const QString &paramName, int attempt)
{
    if (attempt == 0)
        return paramName;
    const QString suffix = QLatin1Char('_') + QString::number(attempt);
    return (paramName.size() + suffix.size() <= 255 ? paramName : paramName.left(251)) + suffix;
}

} // namespace

QString UniqueIndicatorCode(jet::Database &db, const QString &paramName, qint32 idgp, qint32 idtg)
{
    // The codes already given in this programme group and age group, read
    // once; a candidate is taken when it equals one of them as Jet compares
    // text (ignoring case).
    auto rs = db.openRecordset(QStringLiteral("select KratOp from param where idtg =") + QString::number(idtg)
                                   + QStringLiteral(" and idgp=") + QString::number(idgp) + QLatin1Char(';'),
                               jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen()) {
        db.clearError();
        return QString();   // a lookup that fails proves nothing free
    }
    QStringList taken;
    for (; !rs->eof(); rs->moveNext()) {
        const jet::Value code = rs->field(0);
        if (!code.isNull() && !code.toString().isEmpty())
            taken << code.toString();
    }
    rs->close();
    for (int attempt = 0; attempt <= 99; ++attempt) {
        const QString candidate = candidateCode(paramName, attempt);
        const bool used = std::any_of(taken.cbegin(), taken.cend(), [&](const QString &code) {
            return jet::compareText(code, candidate) == 0;
        });
        if (!used)
            return candidate;
    }
    return QString();
}

bool CreateDatabaseIn(const jet::WorkFile &work, const QString &target)
{
    jet::Error error;
    std::unique_ptr<jet::Database> db = jet::Database::create(work, &error);
    if (!db) {
        show(creationFailedMessage(error, target), ui::Icon::Critical);
        return false;
    }
    const StepResult failure = buildNewFile(*db);
    db->close();
    db.reset();
    if (failure) {
        show(*failure);
        return false;
    }
    return true;
}

bool OpenCheckUpgradeDatabase(const QString &path, bool create, bool *damaged)
{
    if (damaged)
        *damaged = false;
    return create ? createMode(path) : openMode(path, damaged);
}

} // namespace database
