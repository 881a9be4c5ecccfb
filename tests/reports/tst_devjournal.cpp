// The development journal's print on the sample database: the cells read
// back against the stored marks, the counts per result type against counts
// made here by a query of the test's own, the whole group, the empty journal
// and the preview as it looks.
#include "formsfixture.h"
#include "reports/forms/development_journal.h"
#include "reports/engine/output.h"
#include "reports/engine/preview.h"

#include <QDir>
#include <QPrintPreviewWidget>

using namespace reports;

namespace {

// Runs a query whose single wanted column is aliased as k and returns it as a key; callers treat a
// key of 0 or less as a lookup that found nothing, as the QVERIFY checks on group, direction and
// child keys show.
qint32 keyOf(const QString &sql)
{
    return qint32(core::LookupValue(sql, QStringLiteral("k")).toInt());
}

// Finds the group by the name the journal prints after "Группа: ", with the key aliased as k,
// which is the column keyOf reads.
qint32 groupKey(const QString &name)
{
    return keyOf(QStringLiteral("SELECT IDG AS k FROM groupp WHERE gname=\"%1\"").arg(name));
}

qint32 directionKey(const QString &name)
{
    return keyOf(QStringLiteral("SELECT IDGP AS k FROM groupp_param WHERE gpname=\"%1\"").arg(name));
}

// Matches the name the journal prints, surname and short name joined with one space by Jet's &
// operator, and keeps that same text so table captions can later be matched back to the child.
DevJournalChild child(const QString &name)
{
    return {keyOf(QStringLiteral("SELECT IDCH AS k FROM child WHERE fam & \" \" & name_sh=\"%1\"").arg(name)), name};
}

// The children now in the group, by name.
QVector<DevJournalChild> childrenOf(qint32 group)
{
    // Collects the group's children with status 0 in full-name order;
    // wholeGroupPrintsChildrenWithResults expects the journal to print its tables in exactly this
    // order.
    QVector<DevJournalChild> children;
    auto rs = core::Db->openRecordset(QStringLiteral("SELECT IDCH, fam & \" \" & name_sh AS naim FROM child WHERE "
                                                     "idg=%1 AND status=0 ORDER BY fam & \" \" & name_sh")
                                          .arg(group),
                                      jet::RecordsetType::Snapshot);
    // If the recordset does not open, the loop does not run and the list stays empty;
    // countsPerResultType then fails on its isEmpty check.
    for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext())
        children.append({qint32(rs->field(0).toInt()), rs->field(1).toString()});
    return children;
}

// The months of the group's periods, in the order the journal shows them.
QVector<int> monthsOf(qint32 group)
{
    QVector<int> months;
    // Periods are taken in key order, and the tests read period k from columns 2+2k and 3+2k, so
    // the journal's columns must follow the same order.
    auto rs = core::Db->openRecordset(QStringLiteral("SELECT mes FROM period_ozenki WHERE idg=%1 ORDER BY IDPEROZ")
                                          .arg(group),
                                      jet::RecordsetType::Snapshot);
    for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext())
        months << int(rs->field(0).toInt());
    return months;
}

// The stored mark of the child for the indicator in the group's period of
// the month: "short name|text", or "" when there is none.
QString storedMark(qint32 childId, const QString &indicator, qint32 group, int month)
{
    // Joins the child's journal, its points, the period, the indicator and the result type, so one
    // query yields the grade's short name and the result text for one cell pair; only the first
    // row found is read.
    auto rs = core::Db->openRecordset(
        QStringLiteral("SELECT b.shname, pt.RezText FROM j_razw_det AS d, j_razw_det_point AS pt, period_ozenki AS pr, "
                       "ozenka AS o, balls AS b WHERE d.JRD=pt.JRD AND pt.IDPEROZ=pr.IDPEROZ AND pt.IDO=o.IDO AND "
                       "pt.IDB=b.IDB AND d.idch=%1 AND o.oname=\"%2\" AND pr.idg=%3 AND pr.mes=%4")
            .arg(childId)
            .arg(indicator)
            .arg(group)
            .arg(month),
        jet::RecordsetType::Snapshot);
    // The empty string here never equals a pair of empty journal cells, which join to "|", so
    // cellsOfOneChild passes only where every indicator has a stored mark in every period.
    if (!rs || !rs->isOpen() || rs->eof())
        return QString();
    // Both parts are trimmed and joined with "|", the same form cellsOfOneChild builds from the
    // grade and text columns.
    return rs->field(0).toString().trimmed() + QLatin1Char('|') + rs->field(1).toString().trimmed();
}

// How many of the direction's indicators for the group's age group the child
// reached the result type in, in the group's period of the month.
qint64 reachedCount(qint32 childId, qint32 group, qint32 direction, int month, const QString &shortName)
{
    // The condition p.IDTG=g.idtg keeps only indicators meant for the group's own age group, and
    // p.IDGP limits them to the chosen direction. With these conditions the count per result type
    // and period matches one total-row cell of the journal.
    return core::LookupValue(
               QStringLiteral("SELECT count(*) AS n FROM j_razw_det AS d, j_razw_det_point AS pt, period_ozenki AS pr, "
                              "ozenka AS o, param AS p, groupp AS g, balls AS b WHERE d.JRD=pt.JRD AND "
                              "pt.IDPEROZ=pr.IDPEROZ AND pt.IDO=o.IDO AND o.IDPAR=p.IDPAR AND pt.IDB=b.IDB AND "
                              "g.IDG=pr.idg AND p.IDTG=g.idtg AND d.idch=%1 AND pr.idg=%2 AND p.IDGP=%3 AND pr.mes=%4 "
                              "AND b.shname=\"%5\"")
                   .arg(childId)
                   .arg(group)
                   .arg(direction)
                   .arg(month)
                   .arg(shortName),
               QStringLiteral("n"))
        .toInt();
}

// A failed build or an error text is only logged, and the document is returned anyway; the calling
// test catches the failure through its own checks on the document.
Document build(qint32 group, qint32 direction, const QVector<DevJournalChild> &children)
{
    Document doc;
    QString error;
    const bool built = BuildDevelopmentJournal(*core::Db, {group, direction, children}, &doc, &error);
    if (!built || !error.isEmpty())
        qWarning("%s", qPrintable(error));
    return doc;
}

// The body row of the indicator text; -1 when none.
int indicatorRow(const Table &t, const QString &indicator)
{
    // Column 1 holds the indicator text; column 0 holds its running number.
    return findRow(t, 1, indicator);
}

// The first total row of the result type ("С — ...").
int totalRow(const Table &t, const QString &shortName)
{
    // Only rows of kind Total count, and the " — " separator after the short name keeps, for
    // example, "С" from matching a label that merely starts with that letter; the first such row
    // wins.
    for (int r = 0; r < t.body.size(); ++r) {
        if (t.body[r].kind == RowKind::Total && t.text(r, 1).startsWith(shortName + QStringLiteral(" — ")))
            return r;
    }
    return -1;
}

} // namespace

// Each test opens a fresh copy of the sample database in init and closes it in cleanup, so the
// deletes, inserts and the dropped table of one test never reach another.
class TestDevJournal : public QObject {
    Q_OBJECT
    FormsFixture fx;

private Q_SLOTS:
    // The development programmes come with the shipped files.
    void init()
    {
        // The environment takes the shipped folder as its source, which supplies the development
        // programmes the journal reads.
        fx.env = std::make_unique<TestEnv>(TestEnv::defaultNow(), sampledb::SourceShippedFolder());
        fx.main = std::make_unique<StandInMainWindow>();
        QVERIFY(sampledb::OpenCopy(*fx.env, true));
    }
    void cleanup() { fx.close(); }

    void cellsOfOneChild()
    {
        const qint32 group = groupKey(QStringLiteral("Солнышко"));
        const qint32 direction = directionKey(QStringLiteral("Речевое развитие"));
        const DevJournalChild alice = child(QStringLiteral("Кузнецова Алиса"));
        // All three keys must be found before the build, otherwise the comparisons below would
        // test an empty journal.
        QVERIFY(group > 0 && direction > 0 && alice.id > 0);
        const Document doc = build(group, direction, {alice});
        QCOMPARE(doc.titleLines, QStringList{QStringLiteral("Журнал развития")});
        QCOMPARE(doc.orientation, Orientation::Landscape);
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Группа: Солнышко")));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Направление развития: Речевое развитие")));
        QCOMPARE(doc.tables.size(), 1);
        const Table &t = doc.tables.first();
        QCOMPARE(t.caption, QStringLiteral("Ребенок: Кузнецова Алиса"));

        // Two columns per period, under the month's name.
        const QVector<int> months = monthsOf(group);
        QCOMPARE(months.size(), 2);
        // There is one number column and one indicator column, then two columns per period. With
        // two periods that gives 6 columns: September at 2–3 and May at 4–5.
        QCOMPARE(t.columnCount(), 2 + 2 * months.size());
        QCOMPARE(t.header.size(), 2);
        // Row 0 of the header names each period's month over its two columns; row 1 names the
        // grade column and the result column beneath it.
        QCOMPARE(t.header[0].cells[2].text(), QStringLiteral("Сентябрь"));
        QCOMPARE(t.header[0].cells[2].colSpan, 2);
        QCOMPARE(t.header[0].cells[4].text(), QStringLiteral("Май"));
        QCOMPARE(t.header[1].cells[2].text(), QStringLiteral("Оценка"));
        QCOMPARE(t.header[1].cells[3].text(), QStringLiteral("Результат освоения"));

        // The indicator group heads its indicators, numbered in the journal's order.
        QCOMPARE(t.body[0].kind, RowKind::Heading);
        // Row 0 is the indicator group's heading, so indicator i sits at body row i+1 and carries
        // the number i+1 in column 0.
        QCOMPARE(t.text(0, 0), QStringLiteral("Звуковая культура и связная речь"));
        const QStringList indicators{QStringLiteral("Пересказывает знакомую сказку с помощью взрослого"),
                                     QStringLiteral("Чётко произносит гласные звуки"),
                                     QStringLiteral("Читает наизусть короткие стихи")};
        // For indicator i and period k, the grade is in column 2+2k and the text is in column
        // 3+2k. The second indicator's May pair, for example, is row 2, columns 4 and 5.
        for (int i = 0; i < indicators.size(); ++i) {
            const int r = indicatorRow(t, indicators[i]);
            QCOMPARE(r, i + 1);
            QCOMPARE(t.text(r, 0), QString::number(i + 1));
            for (int k = 0; k < months.size(); ++k) {
                const QString cell = t.text(r, 2 + 2 * k) + QLatin1Char('|') + t.text(r, 3 + 2 * k);
                QCOMPARE(cell, storedMark(alice.id, indicators[i], group, months[k]));
            }
        }
        // As the journal window shows them.
        QCOMPARE(t.text(1, 2), QStringLiteral("Ч"));
        // These are fixed values of the sample database for the first indicator: Ч in September
        // and С in May. markWithoutResultType relies on that September Ч being the only one.
        QCOMPARE(t.text(1, 4), QStringLiteral("С"));
        QCOMPARE(t.text(1, 3), QStringLiteral("Ребёнок пересказывает знакомую сказку с помощью взрослого"));
        // A single-child journal still ends with one signature line.
        QCOMPARE(doc.signatureLines, QStringList{QStringLiteral("Воспитатель ________ /ФИО/")});
    }

    void countsPerResultType_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("direction");
        // Each row pairs a group with a direction; the Березка row covers a group whose journal
        // has a single period.
        QTest::newRow("speech") << "Солнышко" << "Речевое развитие";
        QTest::newRow("movement, every result type") << "Солнышко" << "Физическое развитие";
        QTest::newRow("one period only") << "Березка" << "Познавательное развитие";
    }

    void countsPerResultType()
    {
        QFETCH(QString, group);
        QFETCH(QString, direction);
        const qint32 g = groupKey(group);
        const qint32 d = directionKey(direction);
        const QVector<DevJournalChild> children = childrenOf(g);
        QVERIFY(!children.isEmpty());
        const Document doc = build(g, d, children);
        QVERIFY(!doc.tables.isEmpty());
        const QVector<int> months = monthsOf(g);
        const QStringList types{QStringLiteral("С"), QStringLiteral("Ч"), QStringLiteral("Н")};
        qint64 counted = 0;
        for (const Table &t : doc.tables) {
            // The caption minus its "Ребенок: " prefix is the child's full name, which must belong
            // to one of the children passed in.
            const QString name = t.caption.mid(QStringLiteral("Ребенок: ").size());
            const auto it = std::find_if(children.begin(), children.end(),
                                         [&](const DevJournalChild &c) { return c.name == name; });
            QVERIFY(it != children.end());
            for (const QString &type : types) {
                // Every child's table must carry a total row for each of С, Ч and Н, even when
                // that type's counts are zero.
                const int r = totalRow(t, type);
                QVERIFY2(r >= 0, qPrintable(type));
                for (int k = 0; k < months.size(); ++k) {
                    const qint64 expected = reachedCount(it->id, g, d, months[k], type);
                    // The total for period k stands in the grade column of that period, 2+2k, and
                    // must equal the count from the test's own query.
                    QCOMPARE(t.body[r].cells[2 + 2 * k].value.toLongLong(), expected);
                    counted += expected;
                }
            }
        }
        // This guards against passing only because every count, both printed and expected, is
        // zero.
        QVERIFY(counted > 0);
    }

    void wholeGroupPrintsChildrenWithResults()
    {
        const qint32 group = groupKey(QStringLiteral("Солнышко"));
        const qint32 direction = directionKey(QStringLiteral("Речевое развитие"));
        const QVector<DevJournalChild> children = childrenOf(group);
        // At least two children are needed so that removing the second one's results still leaves
        // a journal to print.
        QVERIFY(children.size() > 1);
        // A child whose results are gone prints no page of empty cells.
        EXEC(QStringLiteral("DELETE * FROM j_razw_det_point WHERE JRD IN (SELECT JRD FROM j_razw_det WHERE idch=%1)")
                 .arg(children[1].id));
        // The journal is asked for all children, including the one left without any points.
        const Document doc = build(group, direction, children);
        QStringList expected;
        for (const DevJournalChild &c : children) {
            // Expected captions are built from the children that still have at least one point, in
            // childrenOf order.
            if (core::CountRows(QStringLiteral("SELECT * FROM j_razw_det AS d, j_razw_det_point AS pt WHERE "
                                               "d.JRD=pt.JRD AND d.idch=%1")
                                    .arg(c.id))
                > 0)
                expected << QStringLiteral("Ребенок: ") + c.name;
        }
        QStringList printed;
        for (const Table &t : doc.tables)
            printed << t.caption;
        // Exactly one child, the one whose points were deleted, must drop out.
        QCOMPARE(expected.size(), children.size() - 1);
        QCOMPARE(printed, expected);
        // The whole group gets one signature line, not one per child.
        QCOMPARE(doc.signatureLines.size(), 1);
    }

    // Periods of two groups with one month: the cell shows the printed
    // group's own mark; a mark of the other group's period shows only where
    // the group has none, as the journal window shows it.
    void markOfAnotherGroupsPeriod()
    {
        const qint32 group = groupKey(QStringLiteral("Солнышко"));
        const qint32 other = groupKey(QStringLiteral("Березка"));
        const qint32 direction = directionKey(QStringLiteral("Речевое развитие"));
        const DevJournalChild alice = child(QStringLiteral("Кузнецова Алиса"));
        // This period belongs to the other group but has the same month, September, as one of the
        // printed group's own periods.
        const qint32 otherSeptember =
            keyOf(QStringLiteral("SELECT IDPEROZ AS k FROM period_ozenki WHERE idg=%1 AND mes=9").arg(other));
        const qint32 ownMay = keyOf(QStringLiteral("SELECT IDPEROZ AS k FROM period_ozenki WHERE idg=%1 AND mes=5").arg(group));
        QVERIFY(otherSeptember > 0 && ownMay > 0);
        // The new points go into the child's existing journal row, beside the own marks for the
        // same indicator.
        const qint32 journal = keyOf(QStringLiteral("SELECT JRD AS k FROM j_razw_det WHERE idch=%1").arg(alice.id));
        const qint32 indicator =
            keyOf(QStringLiteral("SELECT IDO AS k FROM ozenka WHERE oname=\"Чётко произносит гласные звуки\""));
        // Result type Н is used for both inserted marks, so the printed grade shows which mark
        // won.
        const qint32 none = keyOf(QStringLiteral("SELECT IDB AS k FROM balls WHERE shname=\"Н\""));
        // Another group's September mark beside the own one, written later.
        EXEC(QStringLiteral("INSERT INTO j_razw_det_point (JRD, IDO, IDPEROZ, IDB, RezText) VALUES (%1, %2, %3, %4, "
                            "\"другая группа\")")
                 .arg(journal)
                 .arg(indicator)
                 .arg(otherSeptember)
                 .arg(none));
        // The own May mark goes: the other group's May mark takes its place.
        const qint32 otherMay =
            keyOf(QStringLiteral("SELECT IDPEROZ AS k FROM period_ozenki WHERE idg=%1 AND mes=5").arg(other));
        QVERIFY(otherMay > 0);
        // Only the own May point of this indicator is removed, leaving May without a mark of the
        // printed group.
        EXEC(QStringLiteral("DELETE * FROM j_razw_det_point WHERE JRD=%1 AND IDO=%2 AND IDPEROZ=%3")
                 .arg(journal)
                 .arg(indicator)
                 .arg(ownMay));
        EXEC(QStringLiteral("INSERT INTO j_razw_det_point (JRD, IDO, IDPEROZ, IDB, RezText) VALUES (%1, %2, %3, %4, "
                            "\"до перевода\")")
                 .arg(journal)
                 .arg(indicator)
                 .arg(otherMay)
                 .arg(none));
        const Document doc = build(group, direction, {alice});
        // value(0) yields an empty table when none was printed, so indicatorRow returns -1 and the
        // check below fails instead of reading out of range.
        const Table &t = doc.tables.value(0);
        const int r = indicatorRow(t, QStringLiteral("Чётко произносит гласные звуки"));
        QVERIFY(r >= 0);
        // September keeps the own С although a later Н exists for another group's September
        // period; May, having no own mark, shows the other group's Н with its text.
        QCOMPARE(t.text(r, 2), QStringLiteral("С"));
        QCOMPARE(t.text(r, 4), QStringLiteral("Н"));
        QCOMPARE(t.text(r, 5), QStringLiteral("до перевода"));
    }

    // A mark whose result type has gone prints its words but counts nowhere.
    void markWithoutResultType()
    {
        const qint32 group = groupKey(QStringLiteral("Солнышко"));
        const qint32 direction = directionKey(QStringLiteral("Речевое развитие"));
        const DevJournalChild alice = child(QStringLiteral("Кузнецова Алиса"));
        const Document before = build(group, direction, {alice});
        const Table &b = before.tables.value(0);
        // If the Ч total row were missing, value(-1) would give an empty row and a 0, so the
        // comparison with 1 fails cleanly.
        const qint64 halfBefore = b.body.value(totalRow(b, QStringLiteral("Ч"))).cells.value(2).value.toLongLong();
        QCOMPARE(halfBefore, 1);
        // Deleting the result type leaves the point pointing at a missing type.
        EXEC(QStringLiteral("DELETE * FROM balls WHERE shname=\"Ч\""));
        const Document doc = build(group, direction, {alice});
        const Table &t = doc.tables.value(0);
        // The first indicator's September grade, which was Ч, now prints empty while its text
        // stays.
        QCOMPARE(t.text(1, 2), QString());
        QCOMPARE(t.text(1, 3), QStringLiteral("Ребёнок пересказывает знакомую сказку с помощью взрослого"));
        // With no Ч type left there is no Ч total row, and the С total is unchanged, so the
        // orphaned mark counts nowhere.
        QCOMPARE(totalRow(t, QStringLiteral("Ч")), -1);
        QCOMPARE(t.body.value(totalRow(t, QStringLiteral("С"))).cells.value(2).value.toLongLong(),
                 b.body.value(totalRow(b, QStringLiteral("С"))).cells.value(2).value.toLongLong());
    }

    void emptyJournal_data()
    {
        // change is SQL run before the build; an empty change, group, direction or child means
        // that part is not used.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("child");
        QTest::newRow("a child without a journal") << "" << "Капелька" << "Познавательное развитие" << "Петрова Дарья";
        QTest::newRow("no child chosen") << "" << "Солнышко" << "Речевое развитие" << "";
        // {G} and {D} stand for the keys of the group and the direction.
        QTest::newRow("a group without assessment periods")
            << "DELETE * FROM period_ozenki WHERE idg={G}" << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса";
        QTest::newRow("a direction without indicators for the group's age group")
            << "DELETE * FROM ozenka WHERE IDPAR IN (SELECT IDPAR FROM param WHERE IDGP={D} AND IDTG IN (SELECT idtg "
               "FROM groupp WHERE IDG={G}))"
            << "Солнышко" << "Физическое развитие" << "Кузнецова Алиса";
        // With no names, the group and direction keys stay 0.
        QTest::newRow("no group or direction") << "" << "" << "" << "Кузнецова Алиса";
    }

    void emptyJournal()
    {
        QFETCH(QString, change);
        QFETCH(QString, group);
        QFETCH(QString, direction);
        QFETCH(QString, child);
        QVector<DevJournalChild> children;
        if (!child.isEmpty())
            children << ::child(child);
        const qint32 g = group.isEmpty() ? 0 : groupKey(group);
        const qint32 d = direction.isEmpty() ? 0 : directionKey(direction);
        // The placeholders are replaced with the looked-up keys before the statement runs, so a
        // row can target the group or direction chosen in its own columns.
        if (!change.isEmpty())
            EXEC(QString(change).replace(QStringLiteral("{G}"), QString::number(g)).replace(QStringLiteral("{D}"),
                                                                                          QString::number(d)));
        Document doc;
        QString error;
        // An empty journal is a successful build without error text, not a failure: no tables and
        // no signature.
        QVERIFY(BuildDevelopmentJournal(*core::Db, {g, d, children}, &doc, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(doc.isEmpty());
        QVERIFY(doc.tables.isEmpty());
        QVERIFY(doc.signatureLines.isEmpty());
    }

    void failedQueryIsReported()
    {
        // Without the result-type table, the journal's query fails, and the build must return
        // false with a message.
        EXEC(QStringLiteral("DROP TABLE balls"));
        Document doc;
        QString error;
        QVERIFY(!BuildDevelopmentJournal(*core::Db,
                                         {groupKey(QStringLiteral("Солнышко")),
                                          directionKey(QStringLiteral("Речевое развитие")),
                                          {child(QStringLiteral("Кузнецова Алиса"))}},
                                         &doc, &error));
        QVERIFY(!error.isEmpty());
    }

    // The whole group's journal as the preview shows it, kept as a picture.
    void lookOfThePreview()
    {
        const qint32 group = groupKey(QStringLiteral("Солнышко"));
        const Document doc = build(group, directionKey(QStringLiteral("Физическое развитие")), childrenOf(group));
        QVERIFY(!doc.isEmpty());
        PreviewWindow w(doc);
        // The window gets a fixed size so the fitted page and the saved picture come out the same
        // on each run.
        w.resize(1250, 780);
        w.show();
        w.preview()->updatePreview();
        w.fitWidthAction->trigger();
        // Pending events are processed so the preview is painted before the window is grabbed.
        QCoreApplication::processEvents();
        // The picture and the PDF go to a shots folder beside the test executable; they are only
        // saved, not compared.
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(w.grab().save(dir + QStringLiteral("/devjournal.png")));
        QString error;
        QVERIFY(WritePdf(doc, dir + QStringLiteral("/devjournal.pdf"), &error));
    }
};

// The preview test shows a widget, so the test main has to build a full application rather than
// run without one.
QTEST_MAIN(TestDevJournal)
#include "tst_devjournal.moc"
