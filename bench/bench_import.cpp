// Times the workbook import of children on a generated database: the check
// pass and the write pass over 1,000 and 10,000 sheet rows (or the counts
// given), against bare inserts of the same children and their history rows,
// so that the ratio shows how the passes grow with the rows.
#include "benchsetup.h"
#include "core/dbaccess.h"
#include "core/globals.h"
#include "import/frmimport.h"
#include "import/importlayout.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The one import kind used throughout: importRows takes the layout, the field info and the tables
// from it, so all three describe the same import.
const int kKind = 4;

// The values of one sheet row of children by column caption; every child
// has its own policy and SNILS number, a clinic and an illness.
QHash<QString, QString> childCells(int i)
{
    // Multiplying by 37 spreads the birth dates over 1,500 days, so neighbouring rows differ; for
    // example, i = 50 gives 1850 % 1500 = 350 days after 1 Jan 2018.
    const QDate birth = QDate(2018, 1, 1).addDays((i * 37) % 1500);
    // Arrivals repeat every 600 rows; for example, i = 700 gives 100 days after 1 Sep 2021.
    const QDate arrival = QDate(2021, 9, 1).addDays(i % 600);
    return {
        {QStringLiteral("Выпущен"), QStringLiteral("нет")},
        {QStringLiteral("Фамилия"), QStringLiteral("Фамилия%1").arg(i)},
        {QStringLiteral("Имя"), QStringLiteral("Имя%1").arg(i % 97)},
        {QStringLiteral("Отчество"), QStringLiteral("Отчество")},
        {QStringLiteral("Дата рождения"), birth.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("Пол"), i % 2 ? QStringLiteral("Мужской") : QStringLiteral("Женский")},
        {QStringLiteral("Дата зачисления"), arrival.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("Группа"), QStringLiteral("Большая")},
        {QStringLiteral("Родители"), QStringLiteral("Родитель %1").arg(i)},
        {QStringLiteral("Медицинский полис"), QStringLiteral("П%1").arg(1000000 + i)},
        {QStringLiteral("СНИЛС"), QStringLiteral("%1").arg(200000000 + i)},
        {QStringLiteral("Адрес"), QStringLiteral("ул. Длинная, д. %1").arg(i % 50)},
        {QStringLiteral("Обслуживающая поликлиника"), QStringLiteral("Детская")},
        {QStringLiteral("1"), QStringLiteral("ОРВИ")},
    };
}

// Adds the group, clinic and illness that the sheet cells name by short name ("Детская", "ОРВИ").
// bareInserts refers to each of them by the key 1.
bool addDirectories(jet::Database &db)
{
    // The && chain stops at the first failed step, and main then returns 1 before anything is
    // timed.
    return bench::AddGroup(db)
           && db.execute(QStringLiteral("INSERT INTO clinic (cname, chname) VALUES (\"Детская поликлиника\", \"Детская\")"))
           && db.execute(QStringLiteral("INSERT INTO ill (iname, siname) VALUES (\"Острая вирусная инфекция\", \"ОРВИ\")"));
}

// The same children written straight into the tables, one transaction.
qint64 bareInserts(jet::Database &db, int rows)
{
    // The timer also covers beginning and committing the transaction, so both sides of the ratio
    // include the commit.
    QElapsedTimer timer;
    timer.start();
    if (!db.beginTrans())
        return -1;
    // The false condition opens an empty recordset with the table's columns. It is used only to
    // add rows, so no existing row is read.
    auto c = db.openRecordset(QStringLiteral("SELECT * FROM child WHERE 1=0"));
    auto h = db.openRecordset(QStringLiteral("SELECT * FROM j_gchild WHERE 1=0"));
    if (!c || !h)
        return -1;
    for (int i = 0; i < rows; ++i) {
        const QHash<QString, QString> cells = childCells(i);
        c->addNew();
        c->setField(QStringLiteral("status"), false);
        c->setField(QStringLiteral("fam"), cells.value(QStringLiteral("Фамилия")));
        c->setField(QStringLiteral("name_sh"), cells.value(QStringLiteral("Имя")));
        c->setField(QStringLiteral("otch"), cells.value(QStringLiteral("Отчество")));
        c->setField(QStringLiteral("date_ofbirth"), cells.value(QStringLiteral("Дата рождения")));
        // Odd rows are true here, as odd rows get "Мужской" in childCells.
        c->setField(QStringLiteral("pol"), i % 2 == 1);
        c->setField(QStringLiteral("date_arrival"), cells.value(QStringLiteral("Дата зачисления")));
        c->setField(QStringLiteral("IDG"), 1);
        c->setField(QStringLiteral("parents"), cells.value(QStringLiteral("Родители")));
        c->setField(QStringLiteral("police"), cells.value(QStringLiteral("Медицинский полис")));
        c->setField(QStringLiteral("snils"), cells.value(QStringLiteral("СНИЛС")));
        c->setField(QStringLiteral("adress"), cells.value(QStringLiteral("Адрес")));
        c->setField(QStringLiteral("IDC"), 1);
        c->setField(QStringLiteral("IDI1"), 1);
        if (!c->update())
            return -1;
        h->addNew();
        // The history row takes the child's idch from the recordset after the child's update, so
        // the two updates must stay in this order.
        h->setField(QStringLiteral("idch"), c->field(QStringLiteral("idch")));
        // An entry from no group (0) into group 1, dated the arrival, like the entry row an import
        // writes.
        h->setField(QStringLiteral("idg1"), 0);
        h->setField(QStringLiteral("idg2"), 1);
        h->setField(QStringLiteral("jgcdate"), cells.value(QStringLiteral("Дата зачисления")));
        if (!h->update())
            return -1;
    }
    // Returns -1 for any failure, and main treats a negative time as failed work.
    return db.commitTrans() ? timer.elapsed() : -1;
}

// A time of -1 means the pass was not timed. written is the count of child rows after both passes.
struct ImportTimes {
    qint64 check = -1;
    qint64 write = -1;
    int written = 0;
};

ImportTimes importRows(int rows)
{
    ImportTimes times;
    import::frmImport dialog;
    // Layout must be set before FieldInfo, because ReadImportFieldInfo reads dialog.Layout.
    dialog.ImportKind = kKind;
    dialog.Layout = import::ImportLayoutOf(kKind);
    dialog.FieldInfo = import::ReadImportFieldInfo(dialog.Layout, core::KindTables(kKind), *core::Db);
    // The extra "Сортировка" caption comes first, so each row's texts also start with an empty
    // cell to stay aligned with the captions.
    QStringList captions{QStringLiteral("Сортировка")};
    captions += dialog.Layout.ImportCaptions;
    dialog.Спр->setColumns(captions, QList<Qt::Alignment>(captions.size(), Qt::AlignLeft));
    for (int i = 0; i < rows; ++i) {
        const QHash<QString, QString> cells = childCells(i);
        QStringList texts{QString()};
        // A caption that childCells lacks gets an empty text from value().
        for (const QString &caption : std::as_const(dialog.Layout.ImportCaptions))
            texts.append(cells.value(caption));
        dialog.Спр->addRow(texts);
    }
    QElapsedTimer timer;
    timer.start();
    // The check pass runs first with true, then the write pass with false. restart() returns the
    // check time and starts timing the write.
    dialog.RunImportPass(true);
    times.check = timer.restart();
    dialog.RunImportPass(false);
    times.write = timer.elapsed();
    // Counts the whole child table. The database is new and has no children of its own, so this
    // equals the rows the import wrote.
    times.written = core::CountRows(QStringLiteral("SELECT * FROM child"));
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<int> counts;
    // An argument that is not a number becomes 0 through toInt().
    for (int a = 1; a < argc; ++a)
        counts.append(QString::fromLocal8Bit(argv[a]).toInt());
    if (counts.isEmpty())
        counts = {1000, 10000};
    QTextStream out(stdout);
    for (int rows : std::as_const(counts)) {
        qint64 bare = -1;
        {
            // Each side gets its own new database, closed before the folder goes out of scope. The
            // import is therefore not slowed by the bare inserts' rows.
            QTemporaryDir dir;
            if (!bench::OpenNewDatabase(dir, out) || !addDirectories(*core::Db))
                return 1;
            bare = bareInserts(*core::Db, rows);
            core::CloseDatabase();
        }
        ImportTimes times;
        {
            QTemporaryDir dir;
            if (!bench::OpenNewDatabase(dir, out) || !addDirectories(*core::Db))
                return 1;
            times = importRows(rows);
            core::CloseDatabase();
        }
        // Figures of work that was not done are no figures.
        if (bare < 0 || times.written != rows) {
            out << rows << " children: the bare inserts failed or the import wrote " << times.written << " children"
                << Qt::endl;
            return 1;
        }
        // The ratio divides by bare floored at 1 ms, so it never divides by zero. For example,
        // check 300 + write 900 over bare 400 prints 3.0.
        const qint64 total = times.check + times.write;
        out << rows << " children: bare inserts " << bare << " ms; import check " << times.check << " ms, write "
            << times.write << " ms, together " << total << " ms (" << times.written << " written); ratio "
            << QString::number(double(total) / double(std::max<qint64>(bare, 1)), 'f', 1) << Qt::endl;
    }
    return 0;
}
