// The workbook print of the monthly development journal: the grid as it
// stands, with the heading, the staff, the results that differ from their
// target result marked, and the legend of the short names; saved in
// "Документы" under a name not taken yet and opened for the user.
#include "journals/razvmode.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/routines.h"
#include "journals/frmhpos.h"
#include "journals/journalsql.h"
#include "journals/monthgrid.h"
#include "platform/ui/combobox.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/process.h"
#include "reports/forms/development_month_xlsx.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include <cmath>

namespace journals {

namespace {

// Shown in the status bar while the print is built; the progress loop appends the percentage done
// to it.
const QString kInProgress = QStringLiteral("Идет создание печатной формы журнала.");

// Reads one field through the lookup helper and returns it as text, with an empty string in place
// of a Null value, so callers can compare and join results without checking for Null.
QString lookupText(const QString &sql, const QString &field)
{
    const jet::Value v = core::LookupValue(sql, field);
    return v.isNull() ? QString() : v.toString();
}

// A file name in the folder that does not exist yet: "<base>.xlsx", else
// "<base> (1).xlsx", "<base> (2).xlsx" and so on.
QString freeFileName(const QDir &folder, const QString &base)
{
    // The bare name is tried first and the counter starts only when it is taken: with "X.xlsx" and
    // "X (1).xlsx" present the loop returns "X (2).xlsx". Only the file name is returned; the
    // caller joins it with the folder.
    QString name = base + QStringLiteral(".xlsx");
    for (int n = 1; QFileInfo::exists(folder.filePath(name)); ++n)
        name = base + QStringLiteral(" (%1).xlsx").arg(n);
    return name;
}

} // namespace

// The grid has the group in column 0, the indicator in column 1, then one column per child and K
// summary columns; row 0 holds the headers, then one row per indicator and K summary rows. With K
// at 0 the print needs at least three columns and two rows, that is one child and one indicator.
void RazvMode::b_Razv()
{
    MonthGrid *grid = w_.HF1;
    const int K = ResultKindCount;
    if (grid->cols() <= K + 2 || grid->rows() <= K + 1) {
        ui::messageBox(QStringLiteral("\"Журнал развития\" пуст. Сначала заполните журнал, после чего можно будет "
                                      "распечатать документ."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The group comes from the list's current item, whose key is kept under Qt::UserRole; with no
    // current item the name is empty and the group key is 0.
    const QListWidgetItem *chosen = w_.List1->currentItem();
    const QString groupName = chosen ? chosen->text() : QString();
    const qint32 group = chosen ? chosen->data(Qt::UserRole).toInt() : 0;
    if (ui::messageBox(QStringLiteral("Печатать журнал по выбранной группе \"") + groupName + QStringLiteral("\"?"),
                       ui::Buttons::OkCancel, ui::Icon::Question)
        != ui::Button::Ok)
        return;
    // Set only after the user agrees, so a cancelled print leaves the status bar as it was.
    frame::SetStatusText(kInProgress);

    // N children and M indicators: the grid less its two label columns, its header row and its
    // summary rows and columns.
    const int N = grid->cols() - K - 2;
    const int M = grid->rows() - K - 1;
    const QString yearText = w_.Text1->text().trimmed();
    reports::DevelopmentWorkbook book;
    book.direction = w_.Cm3->currentText();
    book.monthLine = w_.Cm1->currentText() + QLatin1Char(' ') + yearText + QStringLiteral(" г.");
    book.groupLine = w_.Cm2->currentText() + QStringLiteral(" \"") + groupName + QLatin1Char('"');

    // The journal's staff, else the group's staff.
    const qint32 journal = headerOf(group);
    QStringList staff;
    QString staffSql = QStringLiteral("select * from j_pers where IDJR=%1;").arg(journal);
    if (core::CountRows(staffSql) == 0)
        staffSql = QStringLiteral("select * from personal where IDG = %1;").arg(group);
    // Each staff row yields only an idp; the name is looked up in personal, and an employee
    // missing there adds an empty entry to the joined list.
    for (auto rs = OpenSnapshot(staffSql); rs && !rs->eof(); rs->moveNext())
        staff << lookupText(QStringLiteral("select * from personal where idp=%1;").arg(rs->field(QStringLiteral("idp")).toInt()),
                            QStringLiteral("pname"));
    book.staff = staff.join(QStringLiteral(", "));

    book.childColumns = N;
    book.summaryCount = K;
    book.gridColumns = grid->cols();
    // The headers skip the two label columns, so columnHeaders holds cols - 2 entries while
    // gridColumns keeps the full count.
    for (int c = 2; c < grid->cols(); ++c)
        book.columnHeaders << grid->text(0, c);

    // The cells, each result compared with the full name of its target.
    const double step = 100.0 / double((M + K) * (N + K));
    double done = 0;
    int deviations = 0;
    for (int r = 1; r < grid->rows(); ++r) {
        reports::DevelopmentWorkbook::Row row;
        row.group = grid->text(r, 0);
        row.indicator = grid->text(r, 1);
        for (int c = 2; c < grid->cols(); ++c) {
            QString t = grid->text(r, c);
            if (!t.isEmpty()) {
                // Short names repeat across age groups and indicators: the
                // target is the result of this indicator with this short name.
                const QString full = lookupText(QStringLiteral("select * from REZ_OSV where KRAT_NAIM = \"")
                                                    + core::SqlQuote(t) + QStringLiteral("\" and IDO = ")
                                                    + QString::number(indicatorOf(r)) + QStringLiteral(";"),
                                                QStringLiteral("NAIM"));
                // The stored result is read from the journal of the group the child is in for the
                // shown month, which need not be the group chosen in the list.
                const qint32 childGroup = groupOfChild(childOf(c));
                const qint32 childJournal = headerOf(childGroup);
                const QString stored =
                    lookupText(QStringLiteral("select * from j_razv_point where IDCH = %1 and ido = %2 and IDJR = %3 ;")
                                   .arg(childOf(c))
                                   .arg(indicatorOf(r))
                                   .arg(childJournal),
                               QStringLiteral("RezOsv"));
                // A missing point reads as empty text, so a filled cell with no stored result is
                // marked too. The deviation number runs over the whole grid: the third differing
                // cell gets " - Откл3".
                if (stored != full)
                    t += QStringLiteral(" - Откл") + QString::number(++deviations);
            }
            // Empty cells are added too, which keeps each row's cells aligned with columnHeaders.
            row.cells << t;
            done += step;
            frame::SetStatusText(kInProgress + QStringLiteral(" Выполнено: ")
                                 + QString::number(qint64(std::nearbyint(done))) + QLatin1Char('%'));
        }
        book.rows << row;
    }

    // The legend: the short names of these children's results for these
    // indicators in any month.
    QStringList children;
    // Only the nonzero keys of RowIds are taken.
    for (int c = 0; c < int(w_.RowIds.size()); ++c) {
        if (w_.RowIds[size_t(c)] != 0)
            children << QStringLiteral("IDCH =") + QString::number(w_.RowIds[size_t(c)]);
    }
    // The condition starts with IDO = 0 so the or-chain is never empty. An indicator is appended
    // once per filled cell of its row, so it may appear several times; the r > 0 test skips the
    // header row.
    QString indicators = QStringLiteral(" j_razv_point.IDO = 0");
    for (int c = 2; c < grid->cols(); ++c) {
        for (int r = 0; r < grid->rows(); ++r) {
            if (!grid->text(r, c).isEmpty() && r > 0)
                indicators += QStringLiteral(" or j_razv_point.IDO = ") + QString::number(indicatorOf(r));
        }
    }
    // With no child keys the legend stays empty and the query is not run.
    if (!children.isEmpty()) {
        // The LEFT JOIN keeps points whose IDREZ has no REZ_OSV row, which gives pairs with empty
        // names; distinct removes pairs repeated across months and children.
        auto rs = OpenSnapshot(
            QStringLiteral("select distinct KRAT_NAIM, NAIM from j_razv_point LEFT JOIN REZ_OSV on  j_razv_point.IDREZ = "
                           "REZ_OSV.IDREZ where (")
            + children.join(QStringLiteral(" or ")) + QStringLiteral(") and RezOsv <> \"\" and (") + indicators
            + QStringLiteral(") ;"));
        for (; rs && !rs->eof(); rs->moveNext())
            book.legend.append({rs->field(QStringLiteral("KRAT_NAIM")).toString(), rs->field(QStringLiteral("NAIM")).toString()});
    }

    // Saving.
    const QDir documents(ui::dataPath(QStringLiteral("Документы")));
    // Falls back to the data folder when "Документы" does not exist.
    const QDir folder = documents.exists() ? documents : QDir(ui::dataFolder());
    QString base = QStringLiteral("Журнал развития ") + w_.Cm1->currentText() + QLatin1Char(' ') + yearText
                   + QStringLiteral(" г. ") + groupName;
    // Changes base in place before a free name is sought.
    core::SafeFileName(base);
    const QString name = freeFileName(folder, base);
    QString error;
    const bool saved = reports::WriteDevelopmentWorkbook(book, folder.filePath(name), &error);
    // The main window is brought forward whether or not the save worked, before either message.
    if (QWidget *main = frame::MainWindow())
        main->activateWindow();
    if (!saved) {
        ui::messageBox(QStringLiteral("Печатная форма  журнала развития выполнена, но не сохранена в файле."),
                       ui::Buttons::Ok, ui::Icon::Information);
        frame::SetStatusText(QStringLiteral("Печатная форма журнала развития выполнена, но не сохранена."));
        return;
    }
    ui::messageBox(QStringLiteral("Печатная форма журнала развития выполнена и сохранена в файле \"") + name
                       + QStringLiteral("\"."),
                   ui::Buttons::Ok, ui::Icon::Information);
    frame::SetStatusText(QStringLiteral("Печатная форма журнала развития выполнена."));
    // Reached only after a successful write, and opens the same path that was written.
    ui::openDocument(folder.filePath(name));
}

} // namespace journals
