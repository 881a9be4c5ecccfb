// The month journal window's prints on the sample database (April 2019,
// group "Солнышко"): the journal as its grid shows it, the attendance sheet
// of form 0504608 with its totals counted again here from j_attend, and the
// daily attendance sheet; plus the sheet's layout on a small hand-made month.
#include "journals/journalfixture.h"
#include "pdftext.h"
#include "samepages.h"

#include "reports/forms/month_journal.h"
#include "reports/engine/output.h"
#include "reports/engine/preview.h"
#include "platform/ui/clock.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QtTest>

using namespace reports;

namespace {

const QString kSun = QStringLiteral("Солнышко");

// Runs a print command and returns the document its preview was opened with.
template <typename F>
Document previewOf(F command, int *previews = nullptr, const QString &shot = {})
{
    Document shown;
    int count = 0;
    ui::ScopedModalHandler handler([&](QDialog *dialog) {
        auto *w = qobject_cast<PreviewWindow *>(dialog);
        if (!w)
            return;
        ++count;
        shown = w->shownDocument();
        if (!shot.isEmpty()) {
            w->resize(1250, 780);
            w->preview()->updatePreview();
            w->fitWidthAction->trigger();
            QCoreApplication::processEvents();
            const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
            QDir().mkpath(dir);
            w->grab().save(dir + QLatin1Char('/') + shot);
            // The paper too, to look at page by page.
            WritePdf(shown, dir + QLatin1Char('/') + QFileInfo(shot).completeBaseName() + QStringLiteral(".pdf"), nullptr);
        }
    });
    command();
    if (previews)
        *previews = count;
    return shown;
}

const Table &table(const Document &d, int index = 0)
{
    static const Table none;
    return index < d.tables.size() ? d.tables[index] : none;
}

// Form 0504608: its head (lines and codes), its table of children and its
// foot (legend and signatures), and the table's columns.
enum SheetPart { SheetHead = 0, SheetBody = 1, SheetFoot = 2 };
constexpr int kFirstDay = 4;        // № п/п, name, account, rate, then the days
int missedColumn(int days) { return kFirstDay + days; }     // then the accounted, the days to pay, the reasons

// The row of a head or foot whose first cell reads text; -1 when none does.
int lineRow(const Table &t, const QString &text)
{
    for (int r = 0; r < t.body.size(); ++r)
        if (t.text(r, 0) == text)
            return r;
    return -1;
}

// The body row whose given column reads text; -1 when none does.
int bodyRow(const Table &t, int column, const QString &text)
{
    for (int r = 0; r < t.body.size(); ++r)
        if (t.text(r, column) == text)
            return r;
    return -1;
}

} // namespace

class TestJournalMonth : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;

    journals::frmHPos *openSun(int kind)
    {
        journals::frmHPos *w = fixture_->open(kind);
        if (w)
            JournalFixture::chooseGroup(w, 3, kSun);
        return w;
    }

private slots:
    void initTestCase()
    {
        fixture_ = std::make_unique<JournalFixture>();
        QVERIFY(fixture_->isValid());
    }
    void cleanupTestCase() { fixture_.reset(); }
    void cleanup() { fixture_->closeAll(); }

    // The journal prints every grid row and cell the user sees: the shown
    // fixed rows as the header, the days off shaded, the totals rows bold;
    // a row the grid keeps at no height (the days-off count of the
    // children's journals) is no row on paper.
    void journalPrintsTheGrid_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("headerRows");
        QTest::addColumn<int>("totalRows");
        QTest::addColumn<int>("daysOff");
        QTest::addColumn<int>("hiddenRows");
        // April 2019 has eight days off; the storeroom journal does not mark them.
        QTest::newRow("attendance") << 10 << "Журнал учета посещаемости детей" << 1 << 2 << 8 << 1;
        QTest::newRow("morbidity") << 9 << "Журнал заболеваемости детей" << 1 << 1 << 8 << 1;
        QTest::newRow("fridges") << 47 << "Журнал учета температурного режима холодильного оборудования" << 1 << 0
                                 << 8 << 0;
        QTest::newRow("staff hygiene") << 63 << "Гигиенический журнал (сотрудники)" << 1 << 0 << 8 << 0;
        QTest::newRow("warehouse")
            << 71 << "Журнал учета температуры и влажности в складских помещениях" << 1 << 0 << 0 << 0;
    }
    void journalPrintsTheGrid()
    {
        QFETCH(int, kind);
        QFETCH(int, headerRows);
        QFETCH(int, totalRows);
        QFETCH(int, daysOff);
        QFETCH(int, hiddenRows);
        journals::frmHPos *w = (kind == 9 || kind == 10) ? openSun(kind) : fixture_->open(kind);
        QVERIFY(w);
        int previews = 0;
        const Document d =
            previewOf([w] { w->bPrint_Click(); }, &previews, QStringLiteral("journal_%1.png").arg(kind));
        QCOMPARE(previews, 1);
        QTEST(d.titleLines.value(0), "title");
        QCOMPARE(d.orientation, Orientation::Landscape);
        QVERIFY(!d.notes.isEmpty());
        const Table &t = table(d);
        const journals::MonthGrid *g = w->HF1;
        QList<int> shown;
        for (int r = 0; r < g->rows(); ++r)
            if (g->rowHeight(r) > 0)
                shown << r;
        QCOMPARE(g->rows() - shown.size(), hiddenRows);
        QCOMPARE(t.header.size(), headerRows);
        QCOMPARE(t.body.size(), shown.size() - headerRows);
        QCOMPARE(t.columnCount(), g->cols());
        for (int c = 0; c < g->cols(); ++c)
            QCOMPARE(t.header[0].cells[c].value.toString(), g->text(shown[0], c));
        int shaded = 0;
        for (int r = 0; r < t.body.size(); ++r) {
            const int row = shown[r + headerRows];
            QCOMPARE(t.body[r].kind, r >= t.body.size() - totalRows ? RowKind::Total : RowKind::Body);
            for (int c = 0; c < g->cols(); ++c) {
                QCOMPARE(t.text(r, c), g->text(row, c));
                const bool off = g->backColor(row, c) == journals::DayOffColor;
                QCOMPARE(t.body[r].cells[c].shaded, off);
                shaded += off;
            }
        }
        // Every printed row shows the days off.
        QCOMPARE(shaded, daysOff * int(t.body.size()));

        // The header's captions break between words only: each word reaches
        // the paper whole.
        const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/shots/journal_%1.pdf").arg(kind);
        const std::optional<QString> printed = PdfText(pdf);
        if (!printed)
            QSKIP("pdftotext is not installed");
        for (const Cell &cell : t.header[0].cells)
            for (const QString &word : cell.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                QVERIFY2(printed->contains(word), qPrintable(QStringLiteral("«%1» of «%2»").arg(word, cell.text())));
    }

    void staffEntriesPrintTheirJournals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("hygiene") << "keyJPers" << "Гигиенический журнал (сотрудники)";
        QTest::newRow("health") << "keyJJPers" << "Журнал здоровья сотрудников";
    }
    void staffEntriesPrintTheirJournals()
    {
        QFETCH(QString, key);
        journals::frmHPos *w = fixture_->open(63);
        QVERIFY(w);
        int previews = 0;
        const Document d = previewOf([&] { w->Toolbar1_ButtonMenuClick(key); }, &previews);
        QCOMPARE(previews, 1);
        QTEST(d.titleLines.value(0), "title");
        QCOMPARE(table(d).body.size(), w->HF1->rows() - 1);
        // The legend lists every symbol of the directory.
        auto rs = core::Db->openRecordset(QStringLiteral("select shname, name from SOKR_ZNACH;"),
                                          jet::RecordsetType::Snapshot);
        int symbols = 0;
        for (; rs && !rs->eof(); rs->moveNext(), ++symbols)
            QVERIFY(d.notes.contains(rs->field(QStringLiteral("shname")).toString() + QStringLiteral(" – ")
                                     + rs->field(QStringLiteral("name")).toString()));
        QVERIFY(symbols > 0);
        QCOMPARE(d.notes.size(), 1 + symbols);
    }

    // Form 0504608 and the daily attendance sheet: the preview, the PDF it saves
    // and its printer get the same pages and lines.
    void sheetsPrintTheSamePagesEverywhere_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("0504608") << "keyTFAttend";
        QTest::newRow("daily attendance sheet") << "keyTAttend";
    }
    void sheetsPrintTheSamePagesEverywhere()
    {
        QFETCH(QString, key);
        journals::frmHPos *w = openSun(10);
        QVERIFY(w);
        const Document d = previewOf([&] { w->Toolbar1_ButtonMenuClick(key); });
        QVERIFY(!d.isEmpty());
        samepages::CompareOutputs(d, fixture_->env().path());
    }

    // Form 0504608 of the group's month: every child's days and the day
    // totals agree with the marks counted here from j_attend.
    void attendanceSheetAgreesWithTheMarks()
    {
        journals::frmHPos *w = openSun(10);
        QVERIFY(w);
        int previews = 0;
        const Document d = previewOf([w] { w->Toolbar1_ButtonMenuClick(QStringLiteral("keyTFAttend")); }, &previews,
                                     QStringLiteral("form_0504608.png"));
        QCOMPARE(previews, 1);
        QCOMPARE(d.titleLines.value(1), QStringLiteral("учета посещаемости детей"));
        QCOMPARE(d.titleLines.value(2), QStringLiteral("за апрель 2019 г."));
        QCOMPARE(d.orientation, Orientation::Landscape);
        // The group on its own line, not as the structural unit; the codes
        // box with the form's code, the date of the form and a blank ОКПО.
        const Table &head = table(d, SheetHead);
        const int codes = head.columnCount() - 1;
        QCOMPARE(head.text(lineRow(head, QStringLiteral("Группа")), 2), kSun);
        QCOMPARE(head.text(lineRow(head, QStringLiteral("Структурное подразделение")), 2), QString());
        QCOMPARE(head.text(0, codes), QStringLiteral("Коды"));
        QCOMPARE(head.text(1, codes), QStringLiteral("0504608"));
        QCOMPARE(head.text(2, codes), ui::today().toString(QStringLiteral("dd.MM.yyyy")));
        const int institution = lineRow(head, QStringLiteral("Учреждение"));
        QCOMPARE(head.text(institution, codes - 3), QStringLiteral("по ОКПО"));
        QCOMPARE(head.text(institution, codes), QString());
        QCOMPARE(head.body[institution].cells[codes].frame, Frame::Box);

        // The marks of the month and the days off, read on their own.
        QSet<int> off;
        auto days = core::Db->openRecordset(
            QStringLiteral("select vdate from vih where vdate>=#04/01/2019# and vdate<=#04/30/2019#;"),
            jet::RecordsetType::Snapshot);
        for (; days && !days->eof(); days->moveNext())
            off.insert(days->field(QStringLiteral("vdate")).toDate().day());
        QCOMPARE(off.size(), 8);
        QMap<qint64, QString> names;
        auto kids = core::Db->openRecordset(QStringLiteral("select IDCH, fam & \" \" & name_sh as naim from child;"),
                                            jet::RecordsetType::Snapshot);
        for (; kids && !kids->eof(); kids->moveNext())
            names.insert(kids->field(QStringLiteral("IDCH")).toInt(), kids->field(QStringLiteral("naim")).toString());
        const Table &t = table(d, SheetBody);
        const int days30 = 30;
        QMap<QString, SheetCounts> perChild;
        QVector<int> present(days30 + 1), absent(days30 + 1);
        auto marks = core::Db->openRecordset(
            QStringLiteral("select IDCH, jdate, status, statusuch from j_attend "
                           "where jdate>=#04/01/2019# and jdate<=#04/30/2019#;"),
            jet::RecordsetType::Snapshot);
        for (; marks && !marks->eof(); marks->moveNext()) {
            const QString name = names.value(marks->field(QStringLiteral("IDCH")).toInt());
            const int day = marks->field(QStringLiteral("jdate")).toDate().day();
            if (bodyRow(t, 1, name) < 0 || off.contains(day))
                continue;
            const int status = marks->field(QStringLiteral("status")).toInt();
            SheetCounts &c = perChild[name];
            if (status == 1) {
                ++c.attended;
                ++present[day];
            } else if (status == 2 || status == 3) {
                ++c.missed;
                c.accounted += marks->field(QStringLiteral("statusuch")).toBool();
                ++absent[day];
            }
        }
        QVERIFY(perChild.size() >= 2);
        const int missedCol = missedColumn(days30);
        for (auto it = perChild.cbegin(); it != perChild.cend(); ++it) {
            const int r = bodyRow(t, 1, it.key());
            QVERIFY(r >= 0);
            QCOMPARE(t.text(r, missedCol), QString::number(it->missed));
            QCOMPARE(t.text(r, missedCol + 1), QString::number(it->accounted));
            QCOMPARE(t.text(r, missedCol + 2), QString::number(it->attended));
        }
        const int absentRow = bodyRow(t, 0, QStringLiteral("Всего отсутствует детей"));
        const int presentRow = bodyRow(t, 0, QStringLiteral("Всего присутствует детей"));
        QVERIFY(absentRow >= 0 && presentRow == absentRow + 1);
        QCOMPARE(presentRow, int(t.body.size()) - 1);
        for (int day = 1; day <= days30; ++day) {
            const int col = kFirstDay + day - 1;
            QCOMPARE(t.body[absentRow].cells[col].shaded, off.contains(day));
            QCOMPARE(t.text(absentRow, col), off.contains(day) ? QString() : QString::number(absent[day]));
            QCOMPARE(t.text(presentRow, col), off.contains(day) ? QString() : QString::number(present[day]));
        }
        // Both sign on lines with their captions under them; the director by
        // surname and initials.
        const QString fam = core::LookupValue(QStringLiteral("select FamDir from INF;"), QStringLiteral("FamDir")).toString();
        QVERIFY(!fam.isEmpty());
        const Table &foot = table(d, SheetFoot);
        for (const QString &role : {QStringLiteral("Ответственный исполнитель"), QStringLiteral("Руководитель")}) {
            const int r = lineRow(foot, role);
            QVERIFY2(r >= 0, qPrintable(role));
            QStringList captions;
            for (int c = 1; c < foot.columnCount(); ++c)
                if (!foot.text(r + 1, c).isEmpty())
                    captions << foot.text(r + 1, c);
            QCOMPARE(captions, (QStringList{QStringLiteral("(должность)"), QStringLiteral("(подпись)"),
                                            QStringLiteral("(расшифровка подписи)")}));
        }
        bool director = false;
        for (int c = 1; c < foot.columnCount(); ++c)
            director = director || foot.text(lineRow(foot, QStringLiteral("Руководитель")), c).startsWith(fam);
        QVERIFY(director);
    }

    // The daily sheet of the current column's day: each child present or
    // absent with the reason, as j_attend holds that day.
    void dailySheetOfTheChosenDay()
    {
        journals::frmHPos *w = openSun(10);
        QVERIFY(w);
        w->HF1->setCell(2, 8 + 3);
        int previews = 0;
        const Document d = previewOf([w] { w->Toolbar1_ButtonMenuClick(QStringLiteral("keyTAttend")); }, &previews);
        QCOMPARE(previews, 1);
        QCOMPARE(d.parameterLines.value(0), QStringLiteral("Дата: 08.04.2019"));
        const Table &t = table(d);
        QCOMPARE(t.body.value(0).kind, RowKind::Heading);
        QCOMPARE(t.text(0, 0), QStringLiteral("Группа: ") + kSun);
        int absent = 0, present = 0;
        auto rs = core::Db->openRecordset(
            QStringLiteral("select j.status, c.fam & \" \" & c.name_sh as naim from j_attend as j, child as c "
                           "where j.IDCH=c.IDCH and c.IDG=1 and j.jdate=#04/08/2019#;"),
            jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext()) {
            const int status = rs->field(QStringLiteral("status")).toInt();
            const int r = bodyRow(t, 1, rs->field(QStringLiteral("naim")).toString());
            QVERIFY(r > 0);
            QCOMPARE(t.text(r, 2), status == 1 ? QStringLiteral("да") : QStringLiteral("нет"));
            QCOMPARE(t.text(r, 3).isEmpty(), status == 1);
            (status == 1 ? present : absent) += 1;
        }
        QCOMPARE(absent, 2);
        QCOMPARE(t.text(int(t.body.size()) - 1, 0),
                 QStringLiteral("Всего по учреждению: присутствует %1, отсутствует %2, не отмечено 0")
                     .arg(present)
                     .arg(absent));
    }

    // Each child's "плата по ставке" is its share of the day's cost, the
    // latest fixed on or before the month's end for the group's kind
    // (nursery or kindergarten); none fixed, the column stays empty. The
    // account number is the child's own.
    void sheetShowsTheDailyRateOfTheGroupsKind()
    {
        QVERIFY(core::Db->beginTrans());
        const int halfPays = core::LookupValue(QStringLiteral("select IDCH from child where IDG=1 order by IDCH"),
                                               QStringLiteral("IDCH"))
                                 .toInt();
        // No share stored pays the whole cost; one child pays half.
        QVERIFY(core::Db->execute(QStringLiteral("UPDATE child SET proz=Null WHERE IDG=1")));
        QVERIFY(core::Db->execute(
            QStringLiteral("UPDATE child SET proz=50, number_lc=\"Л-17\" WHERE IDCH=%1").arg(halfPays)));
        const QString half = core::LookupValue(QStringLiteral("select fam & \" \" & name_sh as naim from child where "
                                                              "IDCH=%1").arg(halfPays),
                                               QStringLiteral("naim"))
                                 .toString();
        // The rates the sheet prints: the half-paying child's first.
        const auto rates = [this, &half] {
            journals::frmHPos *w = openSun(10);
            const Document d = previewOf([w] { w->ТабельЕжеднПосещФорма(); });
            fixture_->closeAll();
            const Table &t = table(d, SheetBody);
            const int r = bodyRow(t, 1, half);
            QStringList found{t.text(r, 3), t.text(r, 2)};
            for (int row = 0; row < t.body.size() - 2; ++row)
                if (row != r)
                    found << t.text(row, 3);
            found.removeDuplicates();
            return found;
        };
        QCOMPARE(rates(), (QStringList{QString(), QStringLiteral("Л-17")}));
        const bool nursery = core::LookupValue(QStringLiteral("select t.status from type_group as t, groupp as g "
                                                              "where g.IDTG=t.IDTG and g.gname='Солнышко';"),
                                               QStringLiteral("status"))
                                 .toBool();
        const QString kind = nursery ? QStringLiteral("True") : QStringLiteral("False");
        const QString other = nursery ? QStringLiteral("False") : QStringLiteral("True");
        for (const QString &row : {QStringLiteral("%1, #01/01/2018#, 120").arg(kind),
                                   QStringLiteral("%1, #04/30/2019#, 150.5").arg(kind),
                                   QStringLiteral("%1, #05/01/2019#, 999").arg(kind),
                                   QStringLiteral("%1, #04/10/2019#, 777").arg(other)})
            QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO FIXSTOIM (tipG, dateFix, sumF) VALUES (") + row
                                      + QLatin1Char(')')));
        QCOMPARE(rates(), (QStringList{QStringLiteral("75,25"), QStringLiteral("Л-17"), QStringLiteral("150,50")}));
        QVERIFY(core::Db->rollback());
    }

    // A child released within the month keeps its row up to its release
    // day: the sheet counts its marks through that day and none after, and
    // the daily sheet of a later day leaves it out.
    void sheetsFollowTheRoll()
    {
        QVERIFY(core::Db->beginTrans());
        const auto name = [](int child) {
            return core::LookupValue(QStringLiteral("select fam & \" \" & name_sh as naim from child where IDCH=%1").arg(child),
                                     QStringLiteral("naim"))
                .toString();
        };
        const int child = core::LookupValue(QStringLiteral("select IDCH from child where IDG=1 order by IDCH"),
                                            QStringLiteral("IDCH"))
                              .toInt();
        QVERIFY(child > 0);
        const QString naim = name(child);
        // Present on the 16th (its release day) and the 17th; absent on the 15th.
        QVERIFY(core::Db->execute(QStringLiteral("DELETE FROM j_attend WHERE IDCH=%1 AND jdate>=#04/01/2019# AND "
                                                 "jdate<=#04/30/2019#").arg(child)));
        for (const auto &[day, status] : {std::pair{15, 2}, std::pair{16, 1}, std::pair{17, 1}, std::pair{18, 3}})
            QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch) VALUES "
                                                     "(%1, #04/%2/2019#, %3, True)")
                                          .arg(child)
                                          .arg(day)
                                          .arg(status)));
        QVERIFY(core::Db->execute(
            QStringLiteral("UPDATE child SET status=-1, date_direction=#04/16/2019# WHERE IDCH=%1").arg(child)));

        journals::frmHPos *w = openSun(10);
        QVERIFY(w);
        const Document sheet = previewOf([w] { w->ТабельЕжеднПосещФорма(); });
        const Table &t = table(sheet, SheetBody);
        const int r = bodyRow(t, 1, naim);
        QVERIFY(r >= 0);
        const int day = kFirstDay - 1;
        QCOMPARE(t.text(r, day + 16), QStringLiteral("+"));
        QCOMPARE(t.text(r, day + 17), QString());
        QCOMPARE(t.text(r, day + 18), QString());
        QCOMPARE(t.text(r, missedColumn(30) + 2), QStringLiteral("1"));
        QCOMPARE(t.text(r, missedColumn(30)), QStringLiteral("1"));

        w->HF1->setCell(2, 17 + 3);
        const Document daily = previewOf([w] { w->ТабельЕжеднПосещ(); });
        QCOMPARE(daily.parameterLines.value(0), QStringLiteral("Дата: 17.04.2019"));
        QCOMPARE(bodyRow(table(daily), 1, naim), -1);
        w->HF1->setCell(2, 16 + 3);
        const Document releaseDay = previewOf([w] { w->ТабельЕжеднПосещ(); });
        const int d = bodyRow(table(releaseDay), 1, naim);
        QVERIFY(d >= 0);
        QCOMPARE(table(releaseDay).text(d, 2), QStringLiteral("да"));
        fixture_->closeAll();
        QVERIFY(core::Db->rollback());
    }

    void countMarks_data()
    {
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QList<int>>("daysOff");
        QTest::addColumn<int>("attended");
        QTest::addColumn<int>("missed");
        QTest::addColumn<int>("accounted");
        QTest::newRow("none") << QStringList{} << QList<int>{} << 0 << 0 << 0;
        QTest::newRow("present and days off") << QStringList{"+", "В", "+", ""} << QList<int>{2} << 2 << 0 << 0;
        QTest::newRow("every absence") << QStringList{"Б", "НБ", "П", "НП", "+"} << QList<int>{} << 1 << 4 << 2;
        // Marks on days off count nowhere, as in every report.
        QTest::newRow("marks on days off") << QStringList{"+", "+", "Б", "П", "НБ"} << QList<int>{2, 3} << 1 << 2 << 1;
    }
    void countMarks()
    {
        QFETCH(QStringList, marks);
        QFETCH(QList<int>, daysOff);
        const SheetCounts c = CountMarks(marks, QSet<int>(daysOff.cbegin(), daysOff.cend()));
        QTEST(c.attended, "attended");
        QTEST(c.missed, "missed");
        QTEST(c.accounted, "accounted");
    }

    // A February of three children: the header spans, the reasons and the
    // totals of a hand-counted month.
    void sheetLayout()
    {
        AttendanceSheet s;
        s.institution = QStringLiteral("Детский сад № 1");
        s.group = QStringLiteral("Ромашка");
        s.paymentKind = QStringLiteral("родительская плата");
        s.year = 2021;
        s.month = 2;
        s.daysOff = {6, 7};
        s.director = QStringLiteral("Иванова А. Б.");
        s.children = {{QStringLiteral("Акулов Пётр"), {"+", "Б", "Б", "+", "НП", "В", "В", "+"}, {}},
                      {QStringLiteral("Белова Мария"), {"+", "+", "", "П"}, {}},
                      {QStringLiteral("Волков Иван"), {}, {}}};
        const Document d = BuildAttendanceSheet(s);
        // The head, the table and the foot share the form's columns.
        const int width = kFirstDay + 28 + 4;
        for (int part : {SheetHead, SheetBody, SheetFoot})
            QCOMPARE(table(d, part).columnCount(), width);
        const Table &t = table(d, SheetBody);
        QCOMPARE(t.header.size(), 2);
        QCOMPARE(t.header[0].cells[2].text(), QStringLiteral("Номер счета"));
        QCOMPARE(t.header[0].cells[3].text(), QStringLiteral("Плата по ставке"));
        QCOMPARE(t.header[0].cells[kFirstDay].colSpan, 28);
        const int sixth = kFirstDay + 5;
        QCOMPARE(t.header[1].cells[sixth].text(), QStringLiteral("6"));
        QVERIFY(t.header[1].cells[sixth].shaded);
        QCOMPARE(t.body.size(), 3 + 2);
        // Акулов: 3 missed, 2 of them accounted, 3 attended.
        const int missed = missedColumn(28);
        QCOMPARE(t.text(0, missed), QStringLiteral("3"));
        QCOMPARE(t.text(0, missed + 1), QStringLiteral("2"));
        QCOMPARE(t.text(0, missed + 2), QStringLiteral("3"));
        QCOMPARE(t.text(0, missed + 3), QStringLiteral("Б – 2, НП – 1"));
        QCOMPARE(t.text(0, sixth), QString());   // the day off prints without its "В"
        QCOMPARE(t.text(0, 3), QString());       // no cost of a day fixed
        QCOMPARE(t.text(1, missed + 3), QStringLiteral("П – 1"));
        QCOMPARE(t.text(2, missed + 2), QStringLiteral("0"));
        // Day 2: Акулов ill, Белова present; day 5: Акулов away.
        QCOMPARE(t.text(3, 0), QStringLiteral("Всего отсутствует детей"));
        QCOMPARE(t.text(3, kFirstDay + 1), QStringLiteral("1"));
        QCOMPARE(t.text(4, kFirstDay + 1), QStringLiteral("1"));
        QCOMPARE(t.text(3, kFirstDay + 4), QStringLiteral("1"));
        QCOMPARE(t.text(4, kFirstDay), QStringLiteral("2"));
        QCOMPARE(t.text(3, missed), QStringLiteral("4"));
        QCOMPARE(t.text(3, missed + 1), QStringLiteral("3"));
        QCOMPARE(t.text(4, missed + 2), QStringLiteral("5"));
        const Table &foot = table(d, SheetFoot);
        const int director = lineRow(foot, QStringLiteral("Руководитель"));
        QVERIFY(director > 0);
        QCOMPARE(foot.body[director].cells[kFirstDay + 19].text(), QStringLiteral("Иванова А. Б."));
        QCOMPARE(foot.body[director].cells[kFirstDay + 19].frame, Frame::Underline);
        QCOMPARE(foot.text(director + 1, kFirstDay + 19), QStringLiteral("(расшифровка подписи)"));
        const Table &head = table(d, SheetHead);
        QCOMPARE(head.text(lineRow(head, QStringLiteral("Группа")), 2), QStringLiteral("Ромашка"));
    }
};

QTEST_MAIN(TestJournalMonth)
#include "tst_journal_month.moc"
