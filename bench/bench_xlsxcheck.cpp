// Times the read-through a workbook gets before it takes its name against
// the write it follows, on workbooks of 10,000 and 100,000 rows of 14 cells
// (or the row counts given as arguments), and the save as the program makes
// it (write, read-through, the name taken). Reports what the read-through
// holds in memory: how far the process's resident peak grows while it runs.
#include "benchtiming.h"
#include "reports/engine/xlsxfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <xlsxwriter.h>

namespace {

// Journal-like rows: a number, a name, a date, a group, and ten days of a
// temperature or a mark, stored as the program stores them. Returns an
// lxw_error.
int fillRows(lxw_workbook *book, lxw_worksheet *sheet, int rows)
{
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, reports::kDateFormat);
    const reports::Stored temperature = reports::StoredText(QStringLiteral("36,6"));
    lxw_format *decimal = workbook_add_format(book);
    format_set_num_format(decimal, temperature.format.constData());
    const reports::Stored group{QStringLiteral("Старшая группа «Большая»"), {}};
    const reports::Stored mark{QStringLiteral("н"), {}};
    int error = LXW_NO_ERROR;
    const auto note = [&](int e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };
    for (int r = 0; r < rows; ++r) {
        note(reports::WriteStored(sheet, r, 0, {double(r + 1), {}}, nullptr));
        note(reports::WriteStored(sheet, r, 1, {QStringLiteral("Ребенок%1 Фамилия Имя Отчество").arg(r), {}}, nullptr));
        note(reports::WriteStored(sheet, r, 2, {QDate(2019, 1 + r % 12, 1 + r % 28), reports::kDateFormat}, date));
        note(reports::WriteStored(sheet, r, 3, group, nullptr));
        for (int day = 0; day < 10; ++day)
            note((r + day) % 3 ? reports::WriteStored(sheet, r, 4 + day, temperature, decimal)
                               : reports::WriteStored(sheet, r, 4 + day, mark, nullptr));
    }
    return error;
}

// The write alone: libxlsxwriter from the first row to the closed file.
bool writeBook(const QString &path, int rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Журнал");
    const int filled = fillRows(book, sheet, rows);
    return workbook_close(book) == LXW_NO_ERROR && filled == LXW_NO_ERROR;
}

qint64 statusKilobytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// How far the resident peak grows while work runs, in kilobytes: the heap
// gives its free pages back first, so that the work's blocks take new ones
// even where they reuse blocks freed before, and the peak is set back to
// what the process holds then (Linux's clear_refs).
qint64 peakGrowth(const std::function<void()> &work)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const qint64 before = statusKilobytes("VmRSS");
    work();
    return statusKilobytes("VmHWM") - before;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QList<int> counts;
    for (const QString &a : app.arguments().mid(1))
        counts << a.toInt();
    if (counts.isEmpty())
        counts = {10000, 100000};
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString book = dir.filePath(QStringLiteral("книга.xlsx"));
    const QString saved = dir.filePath(QStringLiteral("сохранена.xlsx"));

    bool failed = false;
    for (const int rows : counts) {
        out << rows << " rows:" << Qt::endl;
        const bench::Work write{QStringLiteral("write"), [&] { failed |= !writeBook(book, rows); }};
        const bench::Work check{QStringLiteral("read-through"), [&] { failed |= !reports::CheckWorkbook(book).whole; }};
        const bench::Work save{QStringLiteral("save (write, read-through, name)"), {}, [&] {
                                   QFile::remove(saved);
                                   QString error;
                                   return bench::TimeOnce([&] {
                                       failed |= !reports::WriteXlsxFile(
                                           saved, "Журнал",
                                           [&](lxw_workbook *b, lxw_worksheet *s) { return fillRows(b, s, rows); },
                                           &error);
                                   });
                               }};
        bench::Compare(out, write, {check, save}, bench::Rounds(rows > 50000 ? 5 : 7));

        reports::WorkbookCheck result;
        const qint64 growth = peakGrowth([&] { result = reports::CheckWorkbook(book); });
        out << "  file " << QFileInfo(book).size() / 1024 << " KB; resident peak grew by " << growth
            << " KB while the read-through ran" << Qt::endl;
        failed |= !result.whole;
    }
    if (failed)
        out << "FAILED: a write or a read-through did not succeed" << Qt::endl;
    return failed ? 1 : 0;
}
