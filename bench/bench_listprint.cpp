// Prints the children list of one group (10,000 rows, or the count given as
// the first argument) as the list window prints it: the pages it takes,
// against the pages of the same form with every row one line high, and the
// time of its PDF and of its preview, each against a bare painting of the
// same cells (every text drawn once on one line, no layout) on the same
// device, interleaved round by round.
#include "benchsetup.h"
#include "benchtiming.h"
#include "core/globals.h"
#include "core/registry.h"
#include "listwindow/frmsprav.h"
#include "listwindow/printcommands.h"
#include "platform/ui/listview.h"
#include "reports/engine/output.h"
#include "reports/engine/preview.h"
#include "reports/engine/render.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int children = bench::CountArgument(argc, argv, 10000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!bench::OpenFilledDatabase(dir, out, fillChildren, children))
        return 1;
    const auto list = bench::OpenChildrenList(children, out);
    if (!list)
        return 1;
    listwindow::frmSprav &window = *list;
    const reports::Document document = reports::BuildListDocument(listwindow::ListPrintContent(window, window.Спр));
    if (document.tables.isEmpty() || document.tables.first().body.size() != children) {
        out << "the form does not hold the list's rows" << Qt::endl;
        return 1;
    }

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    int pdfPages = 0, barePdfPages = 0, previewPages = 0, barePreviewPages = 0;
    const auto writeBarePdf = [&] {
        QPdfWriter writer(barePdf);
        writer.setResolution(600);
        reports::SetupPage(document, &writer);
        barePdfPages = paintBare(document, &writer);
    };
    const auto writePdf = [&] {
        pdfPages = reports::WritePdf(document, pdf, nullptr) ? 1 : 0;
    };
    // The preview as the window shows it: the pages painted and put on its scene.
    const auto preview = [&](bool bare) {
        reports::PreviewWindow window(document);
        if (bare) {
            QObject::disconnect(window.preview(), &QPrintPreviewWidget::paintRequested, nullptr, nullptr);
            QObject::connect(window.preview(), &QPrintPreviewWidget::paintRequested,
                             [&](QPrinter *printer) { barePreviewPages = paintBare(document, printer); });
        }
        window.preview()->updatePreview();
        (bare ? barePreviewPages : previewPages) = window.preview()->pageCount();
    };

    out << "children list print, " << children << " rows of " << document.tables.first().columnCount()
        << " columns, " << (document.orientation == reports::Orientation::Landscape ? "landscape" : "portrait")
        << Qt::endl;
    bench::Compare(out, {QStringLiteral("bare PDF (every cell on one line, no layout)"), writeBarePdf},
                   {{QStringLiteral("PDF"), writePdf}}, bench::Rounds(5));
    bench::Compare(out, {QStringLiteral("bare preview (every cell on one line, no layout)"), [&] { preview(true); }},
                   {{QStringLiteral("preview"), [&] { preview(false); }}}, bench::Rounds(5));
    if (!pdfPages || !QFileInfo(pdf).size() || !previewPages || !barePdfPages || !barePreviewPages) {
        out << "a print failed" << Qt::endl;
        return 1;
    }
    // The PDF's pages: what the preview counts is what the paper gets.
    {
        QPdfWriter writer(dir.filePath(QStringLiteral("count.pdf")));
        writer.setResolution(600);
        reports::SetupPage(document, &writer);
        pdfPages = reports::Render(document, &writer);
    }
    // The least paper the form can take: the same header, columns and
    // rows, every row one line high (its cells emptied).
    int oneLinePages = 0;
    {
        reports::Document oneLine = document;
        for (reports::Row &row : oneLine.tables.first().body)
            for (reports::Cell &cell : row.cells)
                cell.value = QVariant();
        QPdfWriter writer(dir.filePath(QStringLiteral("oneline.pdf")));
        writer.setResolution(600);
        reports::SetupPage(oneLine, &writer);
        oneLinePages = reports::Render(oneLine, &writer);
    }
    out << "pages: PDF " << pdfPages << ", preview " << previewPages << "; the same form one line a row: "
        << oneLinePages << " (" << QString::number(double(pdfPages) / std::max(1, oneLinePages), 'f', 2)
        << " times its paper); bare painting: " << barePdfPages << " pages of one line a row" << Qt::endl;
    return pdfPages == previewPages && oneLinePages > 0 ? 0 : 1;
}
