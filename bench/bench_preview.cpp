// Turns the pages of the children list's print preview (10,000 rows, or the
// count given as the first argument) as a user does, in a window of a
// 1920x1080 screen and of a 3840x2160 one: End from the top, page 100 typed
// into the page field, one step of "Крупнее" on page 100; each from the top
// of the list at the page's width with nothing kept for repainting, until
// the view is painted. The 4K times are given against the 1080p ones. Then,
// in each window alone, every zoom step in and out and screen after screen
// scrolled at about 660 %: the time of each screen and the process's peak
// memory against what it held before the window opened.
#include "benchsetup.h"
#include "benchtiming.h"
#include "listwindow/printcommands.h"
#include "reports/engine/preview.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextStream>

namespace {

// Children as a list holds them: some with two-line addresses and long
// parents' names, so that rows differ in height as on real paper.
bool fillChildren(jet::Database &db, int count)
{
    return bench::AddChildren(db, count, [&](jet::Recordset &c, int i) {
        c.setField(QStringLiteral("fam"), i % 5 ? QStringLiteral("Соколова%1").arg(i)
                                                 : QStringLiteral("Константинопольская-Белозерская%1").arg(i));
        c.setField(QStringLiteral("name_sh"), QStringLiteral("Мария"));
        c.setField(QStringLiteral("otch"), QStringLiteral("Андреевна"));
        c.setField(QStringLiteral("IDG"), 1);
        c.setField(QStringLiteral("pol"), 1);
        c.setField(QStringLiteral("status"), 0);
        c.setField(QStringLiteral("date_ofbirth"), QDate(2019, 1, 1).addDays(i % 1000));
        c.setField(QStringLiteral("date_arrival"), QDate(2022, 9, 1));
        c.setField(QStringLiteral("parents"), i % 3 ? QStringLiteral("Соколова Ольга Петровна")
                                                     : QStringLiteral("Соколова Ольга Петровна, Соколов Андрей "
                                                                      "Викторович, бабушка Соколова Нина Ивановна"));
        c.setField(QStringLiteral("adress"), i % 4 ? QStringLiteral("г. Самара, ул. Мичурина, д. %1").arg(1 + i % 90)
                                                    : QStringLiteral("г. Самара, ул. Мичурина, д. %1\r\nкв. %2")
                                                          .arg(1 + i % 90)
                                                          .arg(1 + i % 200));
        c.setField(QStringLiteral("pfone"), QStringLiteral("8-927-%1").arg(3000000 + i));
    });
}

// kB of the process's "VmHWM" (peak) or "VmRSS" (now) line.
qint64 memoryKb(const QByteArray &line)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : status.readAll().split('\n'))
        if (l.startsWith(line + ':'))
            return l.mid(line.size() + 1).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Makes the peak the memory held now; false where the system does not allow it.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

QString mb(qint64 kb)
{
    return QString::number(kb / 1024.0, 'f', 0) + QStringLiteral(" MB");
}

void paint(reports::PreviewWindow &w)
{
    w.preview()->viewport()->repaint();
}

// The top of the list at the page's width (which drops every tile kept), painted.
void fromTheTop(reports::PreviewWindow &w)
{
    w.preview()->verticalScrollBar()->setValue(0);
    w.fitWidthAction->trigger();
    QCoreApplication::processEvents();
    paint(w);
}

void typePage(reports::PreviewWindow &w, int page)
{
    w.pageField->setText(QString::number(page));
    w.pageField->setModified(true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w.pageField, &press);
}

double timeEnd(reports::PreviewWindow &w)
{
    fromTheTop(w);
    return bench::TimeOnce([&] {
        w.lastAction->trigger();
        paint(w);
    });
}

double timeTypedPage(reports::PreviewWindow &w)
{
    fromTheTop(w);
    return bench::TimeOnce([&] {
        typePage(w, 100);
        paint(w);
    });
}

double timeZoomStep(reports::PreviewWindow &w)
{
    fromTheTop(w);
    typePage(w, 100);
    paint(w);
    return bench::TimeOnce([&] {
        w.zoomInAction->trigger();
        paint(w);
    });
}

std::unique_ptr<reports::PreviewWindow> openPreview(const reports::Document &document, const QSize &size)
{
    auto w = std::make_unique<reports::PreviewWindow>(document);
    w->resize(size);
    w->show();
    QCoreApplication::processEvents();
    paint(*w);
    return w;
}

// Every zoom step in, then screens scrolled at about 660 %, then every step
// out, each painted; writes the screens' times and the peak memory.
void sweep(QTextStream &out, const reports::Document &document, const QSize &size, qint64 before)
{
    const bool peakReset = resetPeak();
    auto w = openPreview(document, size);
    fromTheTop(*w);
    while (w->zoomInAction->isEnabled()) {
        w->zoomInAction->trigger();
        paint(*w);
    }
    w->fitWidthAction->trigger();
    while (w->preview()->zoomPercent() < 660 && w->zoomInAction->isEnabled())
        w->zoomInAction->trigger();
    const int scrolledAt = w->preview()->zoomPercent();
    bench::Times screens;
    QScrollBar *down = w->preview()->verticalScrollBar();
    for (int i = 0; i < 60 && down->value() < down->maximum(); ++i)
        screens.ms.append(bench::TimeOnce([&] {
            down->triggerAction(QAbstractSlider::SliderPageStepAdd);
            paint(*w);
        }));
    while (w->zoomOutAction->isEnabled()) {
        w->zoomOutAction->trigger();
        paint(*w);
    }
    const qint64 peak = memoryKb("VmHWM");
    out << "  " << size.width() << 'x' << size.height() << ": " << screens.ms.size() << " screens at "
        << scrolledAt << " % scrolled: min " << bench::Ms(screens.min()) << " ms, median "
        << bench::Ms(screens.median()) << " ms, max "
        << bench::Ms(screens.ms.isEmpty() ? 0 : *std::max_element(screens.ms.cbegin(), screens.ms.cend()))
        << " ms; peak memory " << mb(peak) << (peakReset ? "" : " (of the whole run)") << ", "
        << mb(peak - before) << " over the " << mb(before) << " before the window (tiles kept at most "
        << mb(reports::PageView::kKeptPictureBytes / 1024) << ")" << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int children = bench::CountArgument(argc, argv, 10000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!bench::OpenFilledDatabase(dir, out, fillChildren, children))
        return 1;
    auto list = bench::OpenChildrenList(children, out);
    if (!list)
        return 1;
    const reports::Document document = reports::BuildListDocument(listwindow::ListPrintContent(*list, list->Спр));
    list.reset();

    const QSize hd(1920, 1080), uhd(3840, 2160);
    {
        auto small = openPreview(document, hd);
        auto large = openPreview(document, uhd);
        out << "children list preview, " << children << " rows, " << small->preview()->pageCount() << " pages ("
            << (document.orientation == reports::Orientation::Landscape ? "landscape" : "portrait")
            << "); 1920x1080 window as the baseline, 3840x2160 against it" << Qt::endl;
        if (small->preview()->pageCount() < 100) {
            out << "fewer than 100 pages" << Qt::endl;
            return 1;
        }
        const int rounds = bench::Rounds(9);
        const struct {
            const char *name;
            double (*time)(reports::PreviewWindow &);
        } turns[] = {{"End", timeEnd}, {"page 100 typed", timeTypedPage}, {"one zoom step on page 100", timeZoomStep}};
        for (const auto &turn : turns) {
            out << turn.name << Qt::endl;
            bench::Compare(out, {QStringLiteral("1920x1080"), {}, [&] { return turn.time(*small); }},
                           {{QStringLiteral("3840x2160"), {}, [&] { return turn.time(*large); }}}, rounds);
        }
    }
    out << "memory: every zoom step in and out, screens scrolled" << Qt::endl;
    for (const QSize &size : {hd, uhd})
        sweep(out, document, size, memoryKb("VmRSS"));
    return 0;
}
