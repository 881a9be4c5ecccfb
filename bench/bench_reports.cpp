// Times a year of attendance for 150 children as a printed form: the bare
// queries that read the children and the marks, building the form (the same
// two queries plus the model: twelve month tables with a column per day),
// rendering it to PDF and writing it as a workbook. The build is set against
// two bare readings of its rows: as a snapshot (the way it reads them) and
// forward-only (the cheapest reading there is, the way the reports read
// their marks).
#include "benchsetup.h"
#include "benchtiming.h"
#include "core/globals.h"
#include "reports/engine/output.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

// The query kMarks spells out the dates of 2024 itself, so a different kYear would leave it
// reading that year.
constexpr int kYear = 2024;

// Adds the group, the children and their marks in one transaction; any failed update ends it with
// false.
bool fill(jet::Database &db, int children)
{
    db.beginTrans();
    if (!bench::AddGroup(db))
        return false;
    auto c = db.openRecordset(QStringLiteral("child"), jet::RecordsetType::Dynaset);
    for (int i = 0; i < children; ++i) {
        c->addNew();
        // Zero-padded to three digits, so that ordering by fam keeps the order of creation:
        // Фамилия007 comes before Фамилия010.
        c->setField(QStringLiteral("fam"), QStringLiteral("Фамилия%1").arg(i, 3, 10, QLatin1Char('0')));
        c->setField(QStringLiteral("name_sh"), QStringLiteral("Имя%1").arg(i % 37));
        c->setField(QStringLiteral("IDG"), 1);
        c->setField(QStringLiteral("status"), 0);
        c->setField(QStringLiteral("date_ofbirth"), QDate(2018, 1, 1).addDays(i * 5));
        if (!c->update())
            return false;
    }
    // About one working day in six missed by every child.
    auto a = db.openRecordset(QStringLiteral("j_attend"), jet::RecordsetType::Dynaset);
    // Marks refer to the children by the numbers 1 to children.
    for (int i = 1; i <= children; ++i) {
        for (QDate d(kYear, 1, 1); d.year() == kYear; d = d.addDays(1)) {
            // Weekends are skipped. Since 7 and 13 each leave 1 over when divided by 6, a working
            // day is marked when dayOfYear + i is divisible by 6: child 1 on day 5 gives 35 + 13 =
            // 48, which is marked. Each child misses a different sixth of the days.
            if (d.dayOfWeek() > 5 || (d.dayOfYear() * 7 + i * 13) % 6 != 0)
                continue;
            a->addNew();
            a->setField(QStringLiteral("IDCH"), i);
            a->setField(QStringLiteral("jdate"), d);
            // Kinds 1 to 3, which build shows as Б, О and Н.
            a->setField(QStringLiteral("t"), 1 + (i + d.day()) % 3);
            if (!a->update())
                return false;
        }
    }
    return db.commitTrans();
}

// A child as the report lists it: its id and "fam name_sh" as kChildren joins them.
struct Child {
    qint32 id = 0;
    QString name;
};

// Sorted by surname, then name; build numbers the rows in this order.
const QString kChildren = QStringLiteral("select idch, fam & \" \" & name_sh as fio from child order by fam, name_sh");
// A Jet date literal, month first, taking the whole of 2024.
const QString kMarks = QStringLiteral("select idch, jdate, t from j_attend where jdate between #01/01/2024# and "
                                      "#12/31/2024#");

// The two set-based queries, read to the last field. Each field is found by
// its name once, then read by its number, as the reports read their rows: a
// forward-only recordset looks a name up anew at every call.
bool readAll(QVector<Child> *children, QHash<qint64, int> *marks,
             jet::RecordsetType type = jet::RecordsetType::Snapshot)
{
    // A query that cannot open gives false, and whatever was appended before that stays appended.
    auto rs = core::Db->openRecordset(kChildren, type);
    if (!rs || !rs->isOpen())
        return false;
    const int id = rs->fieldIndex(QStringLiteral("idch"));
    const int fio = rs->fieldIndex(QStringLiteral("fio"));
    for (; !rs->eof(); rs->moveNext())
        children->append({qint32(rs->field(id).toInt()), rs->field(fio).toString()});
    auto m = core::Db->openRecordset(kMarks, type);
    if (!m || !m->isOpen())
        return false;
    const int child = m->fieldIndex(QStringLiteral("idch"));
    const int day = m->fieldIndex(QStringLiteral("jdate"));
    const int kind = m->fieldIndex(QStringLiteral("t"));
    for (; !m->eof(); m->moveNext()) {
        const QDate d = m->field(day).toDate();
        // The key is child * 1000 + day of the year, and the day of the year never exceeds 366, so
        // keys cannot collide: child 12 on 1 February gives 12032. A second mark for the same
        // child and day replaces the first.
        marks->insert(m->field(child).toInt() * 1000 + d.dayOfYear(), int(m->field(kind).toInt()));
    }
    return true;
}

// Makes one table per month. Each table has a number column, a name column, a column per day and a
// column of days missed.
reports::Document build(const QVector<Child> &children, const QHash<qint64, int> &marks)
{
    using namespace reports;
    // Index 0 is left empty so that a mark's value is its own index. A value outside 0 to 3 gives
    // an empty string from value().
    static const QStringList kinds = {QString(), QStringLiteral("Б"), QStringLiteral("О"), QStringLiteral("Н")};
    Document d;
    d.formName = QStringLiteral("Табель посещаемости");
    d.institution = QStringLiteral("МБДОУ Детский сад № 1");
    d.titleLines = {QStringLiteral("Табель учета посещаемости детей за %1 год").arg(kYear)};
    d.parameterLines = {QStringLiteral("Группа: Большая")};
    d.orientation = Orientation::Landscape;
    d.printedOn = QDate(kYear, 12, 31);
    for (int month = 1; month <= 12; ++month) {
        const QDate first(kYear, month, 1);
        const int days = first.daysInMonth();
        Table t;
        t.caption = QLocale(QLocale::Russian).standaloneMonthName(month);
        t.columns.append(Column{4, Align::Right});
        t.columns.append(Column{24});
        for (int day = 1; day <= days; ++day)
            t.columns.append(Column{2.6, Align::Center});
        t.columns.append(Column{6, Align::Right});
        QVector<Cell> top{Cell(QStringLiteral("№")), Cell(QStringLiteral("Фамилия, имя"))};
        // The number, name and missed-days headings span both header rows. The "Дни месяца"
        // heading spans the day columns and is followed by days − 1 empty cells, so the top row
        // still has one cell per column.
        top[0].rowSpan = top[1].rowSpan = 2;
        Cell daysCell(QStringLiteral("Дни месяца"));
        daysCell.colSpan = days;
        daysCell.align = Align::Center;
        top.append(daysCell);
        for (int day = 2; day <= days; ++day)
            top.append(Cell());
        Cell missed(QStringLiteral("Пропущено дней"));
        missed.rowSpan = 2;
        top.append(missed);
        t.addHeader(top);
        QVector<Cell> second{Cell(), Cell()};
        for (int day = 1; day <= days; ++day) {
            Cell c{QVariant(qint64(day))};
            c.align = Align::Center;
            // Saturdays and Sundays are shaded, in the header and in every row.
            c.shaded = QDate(kYear, month, day).dayOfWeek() > 5;
            second.append(c);
        }
        t.addHeader(second);
        qint64 monthTotal = 0;
        for (int i = 0; i < children.size(); ++i) {
            QVector<Cell> row{Cell(qint64(i + 1)), Cell(children[i].name)};
            qint64 missedDays = 0;
            for (int day = 1; day <= days; ++day) {
                const QDate date(kYear, month, day);
                // A day with no mark looks up 0, which gives an empty cell and is not counted as
                // missed.
                const int mark = marks.value(children[i].id * 1000 + date.dayOfYear());
                Cell c = mark > 0 ? Cell(kinds.value(mark)) : Cell();
                c.align = Align::Center;
                c.shaded = date.dayOfWeek() > 5;
                missedDays += mark > 0;
                row.append(c);
            }
            row.append(Cell(missedDays));
            monthTotal += missedDays;
            t.addRow(row);
        }
        Cell total(QStringLiteral("Итого"));
        // "Итого" spans the number, name and day columns, followed by days + 1 empty cells and
        // then the total. For February 2024 that is a span of 31 and 32 cells in the row.
        total.colSpan = days + 2;
        QVector<Cell> totals{total};
        for (int k = 1; k < days + 2; ++k)
            totals.append(Cell());
        totals.append(Cell(monthTotal));
        t.addRow(totals, RowKind::Total);
        d.tables.append(t);
    }
    d.signatureLines = {QStringLiteral("Воспитатель ________ /__________/")};
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int childCount = bench::CountArgument(argc, argv, 150);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!bench::OpenFilledDatabase(dir, out, fill, childCount))
        return 1;

    // The bare readings and the build, warm, round by round in turn.
    QVector<Child> children;
    QHash<qint64, int> marks;
    reports::Document d;
    bool read = true;
    // Each run clears the shared children and marks, so the check after the rounds sees one
    // reading's rows. read stays false once any run, in any round, failed.
    const auto bareWork = [&](const QString &name, jet::RecordsetType type) {
        return bench::Work{name, [&, type] {
                               children.clear();
                               marks.clear();
                               read = readAll(&children, &marks, type) && read;
                           }};
    };
    // The build reads into locals of its own, with the default snapshot type, so it never disturbs
    // what the bare readings leave behind.
    const QVector<bench::Work> works{
        bareWork(QStringLiteral("bare queries as a snapshot"), jet::RecordsetType::Snapshot),
        bareWork(QStringLiteral("bare queries forward-only"), jet::RecordsetType::ForwardOnly),
        {QStringLiteral("build (queries and model)"), [&] {
             QVector<Child> c;
             QHash<qint64, int> m;
             read = readAll(&c, &m) && read;
             d = build(c, m);
         }}};
    const int rounds = bench::Rounds(7);
    QVector<bench::Times> times(works.size());
    // One untimed run of each work first, so that every timed round finds the data warm.
    for (const bench::Work &w : works)
        w.time();
    // The works take turns within each round, so a slowing machine weighs on all of them alike.
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < works.size(); ++i)
            times[i].ms.append(works[i].time());
    // Figures of reading that found nothing are no figures.
    if (!read || children.size() != childCount || marks.isEmpty() || d.tables.size() != 12) {
        out << "the queries did not read the children and their marks" << Qt::endl;
        return 1;
    }
    // The build is the last of the works.
    const bench::Times &built = times.last();

    QElapsedTimer timer;
    timer.start();
    // A folder given as the second argument keeps the PDF and the workbook.
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.path();
    const QString pdf = QDir(keep).filePath(QStringLiteral("year.pdf"));
    QString error;
    if (!reports::WritePdf(d, pdf, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    // Nanoseconds divided by 1e6 give fractional milliseconds, which the output prints to one
    // decimal place.
    const double rendered = timer.nsecsElapsed() / 1e6;

    timer.restart();
    const QString book = QDir(keep).filePath(QStringLiteral("year.xlsx"));
    if (!reports::WriteWorkbook(d, book, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    const double written = timer.nsecsElapsed() / 1e6;

    qint64 cells = 0;
    for (const reports::Table &t : d.tables)
        cells += qint64(t.body.size()) * t.columnCount();
    out << "children: " << children.size() << ", marks: " << marks.size() << ", body cells: " << cells << Qt::endl;
    for (int i = 0; i < works.size(); ++i)
        out << works[i].name << ": min " << bench::Ms(times[i].min()) << " ms, median " << bench::Ms(times[i].median())
            << " ms (" << rounds << " rounds)" << Qt::endl;
    // The build's min and median set against those of each bare reading.
    out << "build against the bare queries (min / median): as a snapshot " << bench::Ratio(built, times[0])
        << ", forward-only " << bench::Ratio(built, times[1]) << Qt::endl;
    out << "render to PDF: " << QString::number(rendered, 'f', 1) << " ms (" << QFileInfo(pdf).size() / 1024
        << " KB)" << Qt::endl;
    out << "write the workbook: " << QString::number(written, 'f', 1) << " ms (" << QFileInfo(book).size() / 1024
        << " KB)" << Qt::endl;
    // The budget is judged on the fastest build. Exit code 2 means over budget, 1 means a reading
    // or a write failed.
    out << (built.min() < 1000 ? "within" : "OVER") << " the one-second budget for building" << Qt::endl;
    return built.min() < 1000 ? 0 : 2;
}
