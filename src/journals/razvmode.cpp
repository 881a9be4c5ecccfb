// The monthly development journal mode: its set-up, the load of its grid
// and the drawing of the stored results.
#include "journals/razvmode.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/registry.h"
#include "journals/frmhpos.h"
#include "journals/journalsql.h"
#include "journals/monthgrid.h"
#include "platform/ui/combobox.h"
#include "platform/ui/settings.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace journals {

namespace {

// Length of IndicatorIds and the least length of RowIds. Row and column positions at or past it
// get no id.
constexpr int kIdEntries = 951;

// A figure as the grid shows it: one decimal, halves to the even digit, a
// decimal comma, no decimals for a whole value.
QString figure(double value)
{
    // Examples: 33.333 gives tenths 333 and "33,3"; 12.25 gives 122.5, which rounds to 122 and
    // shows "12,2"; 50.0 gives 500, and since 500 mod 10 is 0 it shows "50".
    const double tenths = std::nearbyint(value * 10.0);
    const double rounded = tenths / 10.0;
    if (std::fmod(tenths, 10.0) == 0.0)
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Builds the result panel hidden, with a read-only text box and the "Apply" button disabled.
// Text3's events also pass through this object's eventFilter.
RazvMode::RazvMode(frmHPos &window) : QObject(&window), w_(window)
{
    IndicatorIds.assign(kIdEntries, 0);
    Frame3 = new QGroupBox(&window);
    Label8 = new QLabel(QStringLiteral("Результат освоения:"), Frame3);
    Text3 = new QPlainTextEdit(Frame3);
    Text3->setReadOnly(true);
    Text3->setTabChangesFocus(true);
    Command3 = new QPushButton(QStringLiteral("Применить"), Frame3);
    Command3->setEnabled(false);
    Frame3->hide();
    Text3->installEventFilter(this);
    connect(Text3, &QPlainTextEdit::textChanged, this, [this] { onText3Changed(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

RazvMode::~RazvMode() = default;

// Reworks the shared toolbar for this mode. The keyFiltr menu keeps its old entries but hides
// them, and gains the two fill commands.
void RazvMode::setUp()
{
    // The fill button offers the two result fills; the mark buttons have no use here.
    QAction *fill = w_.button(QStringLiteral("keyFiltr"));
    fill->setToolTip(QStringLiteral("Заполнить автоматически"));
    if (QMenu *menu = fill->menu()) {
        for (QAction *entry : menu->actions())
            entry->setVisible(false);
        const struct {
            const char *key;
            const char16_t *text;
        } entries[] = {{"keyZapPok", u"Заполнить показатель по умолчанию"},
                       {"keyZapReb", u"Заполнить ребенка целевыми ориентирами по умолчанию"}};
        for (const auto &e : entries) {
            QAction *entry = menu->addAction(QString::fromUtf16(e.text));
            entry->setObjectName(QString::fromLatin1(e.key));
            const QString key = entry->objectName();
            // The key is captured by value. Each trigger is logged first, then keyZapReb runs the
            // per-child fill and the other entry runs the per-indicator fill.
            connect(entry, &QAction::triggered, this, [this, entry, key] {
                core::WriteLog(QStringLiteral("Кнопка тулбара ") + entry->text() + QStringLiteral(" (")
                               + w_.windowTitle() + QLatin1Char(')'));
                if (key == QLatin1String("keyZapReb"))
                    FillChildResults();
                else
                    FillIndicatorResults();
            });
        }
    }
    // Hides toolbar buttons 3 to 6.
    for (int p = 3; p <= 6; ++p)
        w_.buttonAt(p)->setVisible(false);
    // The print button prints this journal only.
    QAction *print = w_.button(QStringLiteral("Den"));
    if (auto *tb = qobject_cast<QToolButton *>(w_.Toolbar1->widgetForAction(print)))
        tb->setPopupMode(QToolButton::DelayedPopup);
    print->setMenu(nullptr);

    w_.Cm3->setToolTip(QStringLiteral("Выберите направление развития детей"));
    w_.Cm3->show();
    Frame3->show();
}

// Refills the direction list only when the chosen group's programme changes or the list is empty,
// so the user's choice survives an ordinary reload.
void RazvMode::fillDirections()
{
    const QListWidgetItem *chosen = w_.List1->currentItem();
    // With no current group the lookup runs for group 0.
    const qint32 group = chosen ? chosen->data(Qt::UserRole).toInt() : 0;
    const qint32 programme = qint32(
        core::LookupValue(QStringLiteral("select IDPROG from groupp where IDG=%1;").arg(group), QStringLiteral("IDPROG")).toInt());
    if (programme == directionsProgramme_ && w_.Cm3->count() > 0)
        return;
    directionsProgramme_ = programme;
    // Blocks Cm3's signals so the refill and the restored index fire no change handlers.
    const QSignalBlocker block(w_.Cm3);
    core::FillList(w_.Cm3, core::LsDevelopmentAreas, false, programme);
    const int saved = ui::getSetting(QStringLiteral("User"), QStringLiteral("VG%1").arg(core::KindDevelopmentJournal),
                                     QStringLiteral("-1"))
                          .toInt();
    // Restores the saved index "VG<kind>" (default -1). An out-of-range value falls back to the
    // first item, or to -1 when the list is empty.
    w_.Cm3->setCurrentIndex(saved >= 0 && saved < w_.Cm3->count() ? saved : (w_.Cm3->count() > 0 ? 0 : -1));
}

// Puts a 110-pixel result box 4 pixels above the window's bottom and shrinks the grid to end 4
// pixels above the box. Example: a window 600 high gives top 486, so a grid reaching past 482 is
// cut to end there.
void RazvMode::layOut()
{
    const int boxHeight = 110;
    const QRect grid = w_.HF1->geometry();
    const int top = w_.height() - boxHeight - 4;
    if (grid.bottom() > top - 4)
        w_.HF1->setGeometry(grid.left(), grid.top(), grid.width(), qMax(0, top - 4 - grid.top()));
    Frame3->setGeometry(grid.left(), top, qMax(0, w_.width() - grid.left() - 4), boxHeight);
    Label8->setGeometry(8, 8, 200, 20);
    // The button stays 130 pixels from the box's right edge, but never left of x = 8. The text box
    // leaves 150 pixels for it.
    Command3->setGeometry(qMax(8, Frame3->width() - 130), 30, 120, 28);
    Text3->setGeometry(8, 30, qMax(0, Frame3->width() - 150), boxHeight - 38);
}

// --- Selector values ----------------------------------------------------------------

int RazvMode::month() const
{
    return w_.Cm1->currentIndex() >= 0 ? w_.Cm1->itemKey(w_.Cm1->currentIndex()) : 0;
}

int RazvMode::year() const
{
    return int(w_.yearValue());
}

qint32 RazvMode::ageGroup() const
{
    return w_.Cm2->currentIndex() >= 0 ? w_.Cm2->itemKey(w_.Cm2->currentIndex()) : 0;
}

qint32 RazvMode::direction() const
{
    return w_.Cm3->currentIndex() >= 0 ? w_.Cm3->itemKey(w_.Cm3->currentIndex()) : 0;
}

qint32 RazvMode::childOf(int col) const
{
    // Column ids come from the frame's RowIds. Columns 0 and 1, and any column past the children,
    // hold 0.
    return col >= 0 && col < int(w_.RowIds.size()) && col < kIdEntries ? w_.RowIds[size_t(col)] : 0;
}

qint32 RazvMode::indicatorOf(int row) const
{
    return row >= 0 && row < int(IndicatorIds.size()) ? IndicatorIds[size_t(row)] : 0;
}

// Reads IDG2 from the allchild1 query that LoadJournal builds, so it reflects the group and month
// of the last load.
qint32 RazvMode::groupOfChild(qint32 child)
{
    return qint32(core::LookupValue(QStringLiteral("select * from allchild1 where idch=") + QString::number(child)
                                        + QStringLiteral(";"),
                                    QStringLiteral("IDG2"))
                      .toInt());
}

// Returns the idJR of the header for the selected month, year and age group in the given group,
// through LookupValue.
qint32 RazvMode::headerOf(qint32 group) const
{
    return qint32(core::LookupValue(QStringLiteral("select * from j_razv where jmes=%1 and jyear=%2 and IDTG=%3 and IDG=%4;")
                                        .arg(month())
                                        .arg(year())
                                        .arg(ageGroup())
                                        .arg(group),
                                    QStringLiteral("idJR"))
                      .toInt());
}

// Finds or creates the j_razv header for these keys and returns its IDJR. On any failure it
// returns 0 and writes *error, so error must not be null. It opens no transaction itself; in store
// it runs inside the caller's transaction, so a rollback also removes a new header and its staff
// rows.
qint32 EnsureJournalHeader(jet::Database &db, int month, int year, qint32 ageGroup, qint32 group, jet::Error *error)
{
    auto header = db.openRecordset(QStringLiteral("select * from j_razv where jmes=%1 and jyear=%2 and IDTG=%3 and IDG=%4;")
                                       .arg(month)
                                       .arg(year)
                                       .arg(ageGroup)
                                       .arg(group));
    if (!header || !header->isOpen()) {
        *error = db.lastError();
        return 0;
    }
    // An existing header is returned as is, and its staff rows are not touched.
    if (!header->eof())
        return qint32(header->field(QStringLiteral("IDJR")).toInt());
    if (!header->addNew() || !header->setField(QStringLiteral("jmes"), month)
        || !header->setField(QStringLiteral("jyear"), year) || !header->setField(QStringLiteral("IDTG"), ageGroup)
        || !header->setField(QStringLiteral("IDG"), group) || !header->update()) {
        *error = header->lastError();
        return 0;
    }
    // The id is read back from the recordset after update, and each staff row is linked to it.
    const qint32 id = qint32(header->field(QStringLiteral("IDJR")).toInt());
    // The staff of the group as the journal's staff of the month.
    auto staff = db.openRecordset(QStringLiteral("select * from personal where IDG=%1;").arg(group),
                                  jet::RecordsetType::Snapshot);
    auto pers = db.openRecordset(QStringLiteral("select * from j_pers;"));
    if (!staff || !staff->isOpen() || !pers || !pers->isOpen()) {
        *error = db.lastError();
        return 0;
    }
    for (; !staff->eof(); staff->moveNext()) {
        if (!pers->addNew() || !pers->setField(QStringLiteral("IDP"), staff->field(QStringLiteral("IDP")))
            || !pers->setField(QStringLiteral("IDJR"), id) || !pers->update()) {
            *error = pers->lastError();
            return 0;
        }
    }
    return id;
}

// --- Load ------------------------------------------------------------------------

void RazvMode::LoadJournal()
{
    MonthGrid *grid = w_.HF1;
    // The grid stays hidden while it is rebuilt. Each check below that fails leaves it hidden and
    // empty, with the reason in the status bar.
    grid->setVisible(false);
    grid->clearCells();
    grid->clearSpans();
    const qint32 age = ageGroup();
    // The age-group global is updated only when an age group is selected.
    if (w_.Cm2->currentIndex() >= 0)
        core::ListAgeGroupId = age;
    // Reset to 0, so no extra result rows or columns are reserved by this load.
    ResultKindCount = 0;
    if (w_.Cm1->currentIndex() < 0) {
        frame::SetStatusText(QStringLiteral("Ошибка: не выбран месяц."));
        return;
    }
    const double Y = w_.yearValue();
    // Years outside 1950 to 2100 are refused before any date is built from them.
    if (Y < 1950 || Y > 2100) {
        frame::SetStatusText(QStringLiteral("Ошибка: неверный год."));
        return;
    }
    if (w_.Cm2->currentIndex() < 0) {
        frame::SetStatusText(QStringLiteral("Ошибка: не выбрана возрастная группа."));
        return;
    }
    // The directions are those of the chosen group's programme.
    fillDirections();
    // A long name shows its beginning: the programme's name.
    if (QLineEdit *edit = w_.Cm3->lineEdit(); edit && !edit->hasFocus())
        edit->setCursorPosition(0);
    if (w_.Cm3->currentIndex() < 0) {
        frame::SetStatusText(QStringLiteral("Ошибка: не выбрано направление развития детей."));
        return;
    }
    if (w_.List1->count() == 0) {
        frame::SetStatusText(QStringLiteral("Ошибка: нет групп в выбранной возрастной группе."));
        return;
    }
    frame::SetStatusText(QStringLiteral("Идет заполнение журнала..."));
    // Set only after all checks pass, and cleared at the end of a finished load.
    w_.Loading = true;
    // The month's last day: the first of the next month minus one day. Month 2 of a leap year
    // gives the 29th.
    const QDate last = QDate(year(), month(), 1).addMonths(1).addDays(-1);
    const QString l = JetDate(last);

    // The children of the chosen group as of the month's last day.
    if (w_.List1->currentRow() < 0)
        w_.List1->setCurrentRow(0);
    // The three query definitions are dropped and rebuilt on every load with the current group and
    // last day. allChild lists the group's child records up to that day. allChildOst gives each
    // child's latest move into another group. allChild1 keeps only records dated on or after that
    // move.
    if (jet::Database *db = core::Db.get()) {
        for (const char *name : {"allChild", "allChildOst", "allChild1"})
            db->deleteQueryDef(QString::fromLatin1(name));
        const QString G = QStringLiteral("a.idg=") + QString::number(w_.List1->currentItem()->data(Qt::UserRole).toInt());
        const QString upTo = QStringLiteral(" and jgcdate<=#") + l + QStringLiteral("#");
        db->createQueryDef(QStringLiteral("allChild"),
                           QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh as naim, IDG1, IDG2, jgcdate "
                                          "FROM child as c,j_gchild as j,allgroup as a WHERE a.idg=j.idg2 and "
                                          "c.IDCH=j.IDCH and  ")
                               + G + upTo + QStringLiteral(" ;"));
        db->createQueryDef(QStringLiteral("allChildOst"),
                           QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh AS naim, max(jgcdate) as dd "
                                          "FROM child AS c, j_gchild AS j, allgroup AS a WHERE c.IDCH=j.IDCH and "
                                          "j.idg2<>a.idg and ")
                               + G + upTo + QStringLiteral(" group by c.IDCH, fam & \" \" & name_sh ;"));
        db->createQueryDef(QStringLiteral("allChild1"),
                           QStringLiteral("SELECT a.* from allchild as a left join allchildost as a1 on a.idch=a1.idch "
                                          "where iif( a1.idch >0,a.jgcdate>=a1.dd,a.jgcdate>#01/01/1900#)"));
    }
    // Children counted as present on the last day. They arrived by then, and when status is -1 the
    // date_direction must fall after it. Names are sorted, which gives the column order.
    const QString children = QStringLiteral("SELECT ch.IDCH,naim,max(jgcdate) as dateNN from allchild1 as al,child as ch "
                                            "where ch.IDCH=al.idch and date_arrival<=#")
                             + l + QStringLiteral("# and iif(status=-1,date_direction,") + kStillPresent
                             + QStringLiteral(")>#") + l + QStringLiteral("# group by ch.IDCH,naim order by naim;");
    const QString where = QStringLiteral(" from ozenka as o,param as p where o.IDPAR=p.IDPAR and p.IDGP=")
                          + QString::number(direction()) + QStringLiteral(" and IDTG=") + QString::number(age);
    // Number of indicators of the direction and age group. One row is added for each, and
    // DaysInMonth is set to this count.
    const int indicators = int(core::LookupValue(QStringLiteral("select count(IDTG) as d") + where + QStringLiteral(";"),
                                                 QStringLiteral("d"))
                                   .toInt());
    w_.DaysInMonth = qint16(indicators);
    const int childCount = core::CountRows(children);

    // One header row over the indicators, and two fixed columns before the children.
    grid->setRows(indicators + ResultKindCount + 1);
    grid->setCols(childCount + ResultKindCount + 2);
    grid->setFixedRows(1);
    grid->setFixedCols(2);
    // RowIds is cleared to at least kIdEntries entries, so childOf and the search in
    // LoadDevelopmentPoints never read past its end.
    w_.RowIds.assign(size_t(qMax(kIdEntries, grid->cols())), 0);
    std::fill(IndicatorIds.begin(), IndicatorIds.end(), 0);
    grid->setText(0, 0, QStringLiteral("Группа показателей"));
    grid->setText(0, 1, QStringLiteral("Описание показателя/Фамилия, имя ребенка"));

    auto rs = OpenSnapshot(children);
    // Children fill columns from 2 on. A child past the last column is dropped, and a column at or
    // past kIdEntries gets no id.
    for (int c = 2; rs && !rs->eof() && c < grid->cols(); rs->moveNext(), ++c) {
        grid->setText(0, c, rs->field(QStringLiteral("naim")).toString().trimmed());
        grid->setCentered(0, c);
        if (c < kIdEntries)
            w_.RowIds[size_t(c)] = qint32(rs->field(QStringLiteral("IDCH")).toInt());
    }
    core::CloseRecordset(rs);

    rs = OpenSnapshot(QStringLiteral("select *") + where + QStringLiteral(" order by p.IDPAR;"));
    int runStart = 1;
    // Rows follow IDPAR order, matching the order FillChildResults uses.
    for (int r = 1; rs && !rs->eof() && r <= indicators; rs->moveNext(), ++r) {
        const QString groupName = rs->field(QStringLiteral("parname")).toString();
        grid->setText(r, 0, groupName);
        grid->setCentered(r, 0);
        grid->setText(r, 1, rs->field(QStringLiteral("oname")).toString());
        if (r < kIdEntries)
            IndicatorIds[size_t(r)] = qint32(rs->field(QStringLiteral("IDO")).toInt());
        // Equal indicator groups in consecutive rows share one merged cell.
        if (r > 1 && grid->text(r - 1, 0) != groupName)
            runStart = r;
        if (r > runStart)
            grid->setSpan(runStart, 0, r - runStart + 1, 1);
    }
    core::CloseRecordset(rs);

    LoadDevelopmentPoints();

    grid->setColWidthTwips(0, 1800);
    grid->setColWidthTwips(1, 4500);
    for (int c = 2; c < grid->cols(); ++c)
        grid->setColWidthTwips(c, 1400);
    grid->resizeRowsToContents();
    grid->setVisible(true);
    frame::SetStatusText(QStringLiteral("Готово"));
    w_.Loading = false;
}

// Reads every stored point of the selected month and year, with no filter by group or age. A point
// is drawn only where both its child column and its indicator row are found in the grid.
void RazvMode::LoadDevelopmentPoints()
{
    auto rs = OpenSnapshot(
        QStringLiteral("SELECT * FROM (((j_razv left join j_razv_point on j_razv.IDJR = j_razv_point.IDJR) left join "
                       "allchild on  j_razv_point.idch = allchild.idch) left join balls on  j_razv_point.IDB = BALLS.IDB) "
                       "left join REZ_OSV on j_razv_point.IDREZ = REZ_OSV.IDREZ WHERE jmes=")
        + QString::number(month()) + QStringLiteral(" and jyear=") + QString::number(year()) + QStringLiteral(";"));
    MonthGrid *grid = w_.HF1;
    for (; rs && !rs->eof(); rs->moveNext()) {
        const qint64 child = rs->field(QStringLiteral("allchild.IDCH")).toInt();
        int c = -1;
        for (int i = 0; i < kIdEntries && i < int(w_.RowIds.size()); ++i) {
            if (w_.RowIds[size_t(i)] == child) {
                c = i;
                break;
            }
        }
        // Column 0 is excluded, as are rows with no child, because RowIds[0] and unused entries
        // hold 0 and would otherwise match.
        if (c <= 0 || child == 0)
            continue;
        const qint64 indicator = rs->field(QStringLiteral("j_razv_point.IDO")).toInt();
        int r = -1;
        // The search starts at row 1, since row 0 is the header and its IndicatorIds entry stays
        // 0.
        for (int i = 1; i < kIdEntries; ++i) {
            if (IndicatorIds[size_t(i)] == indicator) {
                r = i;
                break;
            }
        }
        if (r < 0 || c >= grid->cols() || r >= grid->rows())
            continue;
        const jet::Value shortName = rs->field(QStringLiteral("RezOsvKr"));
        const jet::Value kind = rs->field(QStringLiteral("shname"));
        // The short result name is shown first; the score kind's shname is used only when no short
        // name is stored.
        if (!shortName.isNull())
            grid->setText(r, c, shortName.toString());
        else if (!kind.isNull())
            grid->setText(r, c, kind.toString());
        grid->setCell(r, c);
        grid->setCentered(r, c);
    }
    core::CloseRecordset(rs);
}

// For each score kind in balls (sorted by shname, c counting from 1), fills three figures. The
// first is the share of the row's filled child cells that hold the kind, written in column C-c-1.
// The second is the same share for the column, written in row R-c. The third is the average of row
// R-c, written where they cross.
void RazvMode::UpdateResultPercentages(int row, int col)
{
    MonthGrid *grid = w_.HF1;
    auto kinds = OpenSnapshot(QStringLiteral("select * from balls order by shname;"));
    int c = 1;
    for (; kinds && !kinds->eof(); kinds->moveNext(), ++c) {
        const int K = ResultKindCount;
        const int R = grid->rows();
        const int C = grid->cols();
        const jet::Value shname = kinds->field(QStringLiteral("shname"));
        // n counts non-empty cells and m counts cells equal to the kind's shname. Example: 4
        // matches among 8 filled cells give 50 and show "50".
        const auto count = [&](auto cellText, int from, int to, int figureRow, int figureCol) {
            int n = 0;
            int m = 0;
            for (int i = from; i <= to; ++i) {
                const QString t = cellText(i);
                if (!t.isEmpty())
                    ++n;
                if (!shname.isNull() && t == shname.toString())
                    ++m;
            }
            grid->setCell(figureRow, figureCol);
            grid->setBold(figureRow, figureCol, true);
            grid->setCentered(figureRow, figureCol);
            // Sixteen-bit counters: more than 327 matches overflow m * 100.
            if (n != 0 && m * 100 <= 32767)
                grid->setText(figureRow, figureCol, figure(m * 100.0 / n));
        };
        // Child columns run from 2 to C-K-2, leaving K columns at the right for the figures.
        count([&](int j) { return grid->text(row, j); }, 2, C - K - 2, row, C - c - 1);
        count([&](int i) { return grid->text(i, col); }, 1, R - K - 1, R - c, col);
        // The average of the figures of the kind's row.
        int n = 0;
        qint64 s = 0;
        for (int j = 2; j <= C - K - 2; ++j) {
            QString t = grid->text(R - c, j);
            if (t.isEmpty())
                continue;
            ++n;
            // Figures are written with a decimal comma, so it is turned back into a point before
            // CellNumber reads them.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            // The sum is rounded after each addition. Example: "33,3" and "50" give 33, then 83,
            // and an average of 41.5 shows as "41,5".
            s = qint64(std::nearbyint(double(s) + CellNumber(t)));
        }
        grid->setCell(R - c, C - c - 1);
        grid->setBold(R - c, C - c - 1, true);
        grid->setCentered(R - c, C - c - 1);
        if (n != 0)
            grid->setText(R - c, C - c - 1, figure(double(s) / n));
    }
    core::CloseRecordset(kinds);
}

} // namespace journals
