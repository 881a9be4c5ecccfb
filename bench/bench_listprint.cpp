// Prints the children list of one group (10,000 rows, or the count given as
// the first argument) as the list window prints it, every column chosen,
// twice: with every field filled, and as a kindergarten's list mostly is
// (parents, an address and a phone; the documents, diagnoses and notes
// empty). For each: the pages it takes, against the pages of the same form
// with every row one line high; the time of its PDF against a bare painting
// of the same cells (every text drawn once on one line, no layout) on the
// same device, and of the list's print command (the form built from the
// list, its preview laid out and its first page shown) against its PDF. Then the layout of large texts: one word of 99,000 characters,
// and 50 columns of 1,000 rows, each PDF against its bare painting.
#include "benchsetup.h"
#include "benchtiming.h"
#include "core/globals.h"
#include "core/registry.h"
#include "listwindow/frmsprav.h"
#include "listwindow/printcommands.h"
#include "platform/ui/listview.h"
#include "platform/ui/modal.h"
#include "reports/engine/output.h"
#include "reports/engine/preview.h"
#include "reports/engine/render.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Children with every field the list shows filled the way a kindergarten
// fills them: long names and addresses of two lines, documents, diagnoses.
bool fillChildren(jet::Database &db, int count)
{
    db.beginTrans();
    if (!bench::AddGroup(db))
        return false;
    const QStringList families = {QStringLiteral("Александрова"), QStringLiteral("Белоусов"),
                                  QStringLiteral("Вишневская"), QStringLiteral("Григорьев"),
                                  QStringLiteral("Константинопольская"), QStringLiteral("Ли")};
    auto c = db.openRecordset(QStringLiteral("child"), jet::RecordsetType::Dynaset);
    for (int i = 0; i < count; ++i) {
        c->addNew();
        c->setField(QStringLiteral("fam"), families.at(i % families.size()));
        c->setField(QStringLiteral("name_sh"), i % 3 ? QStringLiteral("Анастасия") : QStringLiteral("Ян"));
        c->setField(QStringLiteral("otch"), i % 4 ? QStringLiteral("Владимировна") : QStringLiteral("Ильич"));
        c->setField(QStringLiteral("IDG"), 1);
        c->setField(QStringLiteral("pol"), i % 2);
        c->setField(QStringLiteral("status"), 0);
        c->setField(QStringLiteral("date_ofbirth"), QDate(2016, 3, 1).addDays((i * 53) % 2200));
        c->setField(QStringLiteral("date_arrival"), QDate(2020, 9, 1).addDays(i % 900));
        c->setField(QStringLiteral("adress"),
                    QStringLiteral("г. Самара, ул. Ново-Садовая, д. %1\r\nкв. %2").arg(1 + i % 300).arg(1 + i % 150));
        c->setField(QStringLiteral("parents"), QStringLiteral("мать: Елена Сергеевна, тел. 8-927-%1").arg(1000000 + i));
        c->setField(QStringLiteral("pfone"), QStringLiteral("8-846-%1").arg(2000000 + i));
        c->setField(QStringLiteral("svid_ofbirth"), QStringLiteral("II-ЕР № %1").arg(600000 + i));
        c->setField(QStringLiteral("police"), QStringLiteral("%1").arg(6350000000000000LL + i));
        c->setField(QStringLiteral("snils"), QStringLiteral("123-456-%1 00").arg(100 + i % 900));
        c->setField(QStringLiteral("number_lc"), QString::number(10000 + i));
        c->setField(QStringLiteral("proz"), i % 5 ? 100 : 50);
        if (i % 7 == 0)
            c->setField(QStringLiteral("comment"), QStringLiteral("Пищевая аллергия, меню по назначению врача"));
        if (!c->update())
            return false;
    }
    return db.commitTrans();
}

// Children as a list mostly holds them: names, dates, the parents, an
// address and a phone; every other column empty.
bool fillSparseChildren(jet::Database &db, int count)
{
    return bench::AddChildren(db, count, [&](jet::Recordset &c, int i) {
        c.setField(QStringLiteral("fam"), QStringLiteral("Макарова%1").arg(i));
        c.setField(QStringLiteral("name_sh"), QStringLiteral("Анастасия"));
        c.setField(QStringLiteral("otch"), QStringLiteral("Романовна"));
        c.setField(QStringLiteral("IDG"), 1);
        c.setField(QStringLiteral("pol"), 1);
        c.setField(QStringLiteral("status"), 0);
        c.setField(QStringLiteral("date_ofbirth"), QDate(2019, 3, 1).addDays(i % 900));
        c.setField(QStringLiteral("date_arrival"), QDate(2022, 9, 1));
        c.setField(QStringLiteral("parents"), QStringLiteral("Макарова Анна Ивановна, Макаров Роман Петрович"));
        c.setField(QStringLiteral("adress"), QStringLiteral("г. Самара, ул. Ново-Садовая, д. 12, кв. %1").arg(1 + i % 150));
        c.setField(QStringLiteral("pfone"), QStringLiteral("8-927-%1").arg(1000000 + i));
    });
}

// What painting the cells costs at least: every cell's text once on one line
// at its column's place, as many rows to a page as one line each allows.
// Returns the pages.
int paintBare(const reports::Document &d, QPagedPaintDevice *device)
{
    QPainter p;
    if (!p.begin(device))
        return 0;
    const reports::Table &t = d.tables.first();
    double total = 0;
    for (const reports::Column &c : t.columns)
        total += c.width;
    const QFontMetricsF metrics(p.font(), device);
    const double line = metrics.height();
    const int perPage = std::max(1, int(device->height() / line));
    int pages = 1;
    for (int r = 0; r < t.body.size(); ++r) {
        if (r > 0 && r % perPage == 0) {
            device->newPage();
            ++pages;
        }
        double x = 0;
        const double y = (r % perPage) * line + metrics.ascent();
        for (int c = 0; c < t.columnCount(); ++c) {
            p.drawText(QPointF(x, y), t.body[r].cells[c].text());
            x += device->width() * t.columns[c].width / total;
        }
    }
    p.end();
    return pages;
}

int pagesOn600Dpi(const reports::Document &d, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    reports::SetupPage(d, &writer);
    return reports::Render(d, &writer);
}

// One list: its pages, its PDF against the bare painting, its print
// command against its PDF. False when a print failed.
bool printList(QTextStream &out, const QString &name, const QTemporaryDir &dir,
               const std::function<bool(jet::Database &, int)> &fill, int children)
{
    if (!bench::OpenFilledDatabase(dir, out, fill, children))
        return false;
    auto list = bench::OpenChildrenList(children, out);
    if (!list)
        return false;
    const reports::Document document = reports::BuildListDocument(listwindow::ListPrintContent(*list, list->Спр));
    if (document.tables.isEmpty() || document.tables.first().body.size() != children) {
        out << "the form does not hold the list's rows" << Qt::endl;
        return false;
    }
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    int pdfPages = 0, barePdfPages = 0, previewPages = 0;
    const auto writeBarePdf = [&] {
        QPdfWriter writer(barePdf);
        writer.setResolution(600);
        reports::SetupPage(document, &writer);
        barePdfPages = paintBare(document, &writer);
    };
    const auto writePdf = [&] { pdfPages = reports::WritePdf(document, pdf, nullptr) ? 1 : 0; };
    // The list's print command as the user gives it: the form built from
    // the list, its preview opened and laid out, the first page painted.
    const auto command = [&] {
        previewPages = 0;
        ui::ScopedModalHandler handler([&](QDialog *dialog) {
            auto *window = qobject_cast<reports::PreviewWindow *>(dialog);
            if (!window)
                return;
            window->show();
            previewPages = window->preview()->pageCount();
            window->preview()->viewport()->grab();
            window->close();
        });
        listwindow::PrintList(*list, list->Спр, core::KindChildren);
    };

    out << name << ": children list print, " << children << " rows of " << document.tables.first().columnCount()
        << " columns, " << (document.orientation == reports::Orientation::Landscape ? "landscape" : "portrait")
        << Qt::endl;
    bench::Compare(out, {QStringLiteral("bare PDF (every cell on one line, no layout)"), writeBarePdf},
                   {{QStringLiteral("PDF"), writePdf}}, bench::Rounds(5));
    bench::Compare(out, {QStringLiteral("PDF"), writePdf},
                   {{QStringLiteral("print command (form built, first page of the preview shown)"), command}},
                   bench::Rounds(5));
    if (!pdfPages || !QFileInfo(pdf).size() || !previewPages || !barePdfPages) {
        out << "a print failed" << Qt::endl;
        return false;
    }
    pdfPages = pagesOn600Dpi(document, dir.filePath(QStringLiteral("count.pdf")));
    // The least paper the form can take: the same header, columns and
    // rows, every row one line high (its cells emptied).
    reports::Document oneLine = document;
    for (reports::Row &row : oneLine.tables.first().body)
        for (reports::Cell &cell : row.cells)
            cell.value = QVariant();
    const int oneLinePages = pagesOn600Dpi(oneLine, dir.filePath(QStringLiteral("oneline.pdf")));
    out << "  pages: PDF " << pdfPages << ", preview " << previewPages << "; the same form one line a row: "
        << oneLinePages << " (" << QString::number(double(pdfPages) / std::max(1, oneLinePages), 'f', 2)
        << " times its paper); bare painting: " << barePdfPages << " pages of one line a row" << Qt::endl;
    list.reset();
    core::Db.reset();
    return pdfPages == previewPages && oneLinePages > 0;
}

// Tables of large texts, each PDF against its bare painting.
void printLargeTexts(QTextStream &out, const QTemporaryDir &dir)
{
    const auto table = [](int columns) {
        reports::Table t;
        QVector<reports::Cell> header;
        for (int c = 0; c < columns; ++c) {
            t.columns.append(reports::Column{8});
            header.append(QStringLiteral("Графа %1").arg(c + 1));
        }
        t.addHeader(header);
        return t;
    };
    reports::Document word;
    {
        reports::Table t = table(2);
        QString text;
        for (int i = 0; text.size() < 99000; ++i)
            text += QString::number(i);
        t.addRow({QStringLiteral("1"), text.left(99000)});
        word.tables = {t};
    }
    reports::Document grid;
    {
        reports::Table t = table(50);
        const QStringList words = {QStringLiteral("слово"), QStringLiteral("запись"), QStringLiteral("строка"),
                                   QStringLiteral("ряд")};
        for (int r = 0; r < 1000; ++r) {
            QVector<reports::Cell> cells;
            for (int c = 0; c < 50; ++c) {
                QString text;
                for (int w = 0; w < 1 + (r * 7 + c * 3) % 6; ++w)
                    text += words.at((r + c + w) % words.size()) + QLatin1Char(' ');
                cells.append(text.trimmed());
            }
            t.addRow(cells);
        }
        grid.tables = {t};
        grid.orientation = reports::Orientation::Landscape;
    }
    for (const auto &[name, d] : {std::pair{QStringLiteral("one word of 99,000 characters"), &word},
                                  std::pair{QStringLiteral("50 columns x 1,000 rows"), &grid}}) {
        int pages = 0;
        out << name << Qt::endl;
        bench::Compare(out,
                       {QStringLiteral("bare PDF"),
                        [&, d = d] {
                            QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
                            writer.setResolution(600);
                            reports::SetupPage(*d, &writer);
                            paintBare(*d, &writer);
                        }},
                       {{QStringLiteral("PDF"),
                         [&, d = d] { pages = pagesOn600Dpi(*d, dir.filePath(QStringLiteral("large.pdf"))); }}},
                       bench::Rounds(3));
        out << "  pages: " << pages << Qt::endl;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int children = bench::CountArgument(argc, argv, 10000);
    QTextStream out(stdout);
    QTemporaryDir filled, sparse, large;
    const bool printed = printList(out, QStringLiteral("every field filled"), filled, fillChildren, children)
                         && printList(out, QStringLiteral("parents, address and phone"), sparse, fillSparseChildren,
                                      children);
    printLargeTexts(out, large);
    return printed ? 0 : 1;
}
