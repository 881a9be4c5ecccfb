// The kind tables and the list queries as data: the invariants every kind
// keeps, the width rule, and the Jet texts built from filters and dates.
#include "core/registry.h"
#include "listwindow/kindtable.h"
#include "listwindow/listqueries.h"

#include <QtTest>

using namespace listwindow;

namespace {

// Builds the inputs for one kind's list query. Each key fills the next filter slot in order: a
// value marks it chosen with that key, an empty optional marks it unchosen with key 0. Every
// filled slot gets a count of 3, so no list counts as empty unless a test sets a count of 0
// itself. Dates left out stay invalid QDates. For example, inputs(4, {7, -1}) chooses key 7 in the
// first filter and -1 in the second. More keys than slots make at() throw std::out_of_range.
SourceInputs inputs(int kind, std::initializer_list<std::optional<qint32>> keys, QDate begin = {}, QDate end = {})
{
    SourceInputs in;
    in.kind = kind;
    int i = 0;
    for (const std::optional<qint32> &k : keys) {
        in.filters.at(std::size_t(i)).chosen = k.has_value();
        in.filters.at(std::size_t(i)).key = k.value_or(0);
        // A nonzero count marks the filter's list as holding items; kind 65 turns an empty list
        // into an empty query.
        in.filters.at(std::size_t(i)).count = 3;
        ++i;
    }
    in.begin = begin;
    in.end = end;
    return in;
}

} // namespace

class TestKindTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKindIsConsistent();
    void windowKinds();
    void widthRule_data();
    void widthRule();
    void sources_data();
    void sources();
    void keptAndEmptySources();
    void detailSources();
    void moneyColumns();
};

// Builds the table of every kind that has a list window and checks the rules all kinds share.
// These are column arrays of one length, a blank item-text column first, a sort column inside the
// columns, dependent tables paired with their key fields, a hidden key column holding the kind's
// key, and a detail list only where the kind has one.
void TestKindTable::everyKindIsConsistent()
{
    for (int kind : ListWindowKinds()) {
        KindTable t;
        // Seeded before the build, so the range check below also passes for a kind whose build
        // leaves SortColumn at this value.
        t.SortColumn = 1;
        BuildKindTable(kind, t);
        const qsizetype n = t.ColumnCaptions.size();
        const QString k = QString::number(kind);
        // At least the item-text column and one shown column.
        QVERIFY2(n >= 2, qPrintable(k));
        QCOMPARE(t.ColumnFields.size(), n);
        QCOMPARE(t.ColumnAlignments.size(), n);
        QCOMPARE(t.ColumnSortTypes.size(), n);
        // Each column array runs parallel to the captions; a shorter one would leave some column
        // without a field, alignment, sort type or width.
        QCOMPARE(t.ColumnWidthDivisors.size(), n);
        // Only kinds 6 and 23 lack the key column's minimum width.
        QCOMPARE(t.ColumnMinWidths.size(), (kind == 6 || kind == 23) ? n - 1 : n);
        QVERIFY(t.ColumnCaptions.first().isEmpty() && t.ColumnFields.first().isEmpty());
        // A divisor of 0 gives the column a width of 0 under the width rule, so the item-text
        // column never shows.
        QCOMPARE(t.ColumnWidthDivisors.first(), 0.0);
        // The bound is inclusive of n, matching the 1-based numbering that sortingByHeaderClicks
        // shows (header section 1 is SortColumn 2).
        QVERIFY2(t.SortColumn >= 1 && t.SortColumn <= n, qPrintable(k));
        // Each dependent table is paired by position with the key field that links it.
        QCOMPARE(t.DependentTables.size(), t.DependentKeyFields.size());
        if (HasKeyColumn(kind)) {
            // The key column is hidden and holds the kind's key (the stock
            // list names its medicine, the admission journal its child).
            QCOMPARE(t.ColumnWidthDivisors.last(), 0.0);
            // The expected key starts as the kind's registry key fields, and two kinds substitute
            // their own field; the match ignores letter case.
            QString key = core::KindKeyFields(kind);
            if (kind == core::KindStock)
                key = QStringLiteral("IDM");
            if (kind == core::KindAdmissionJournal)
                key = QStringLiteral("IDCH");
            QVERIFY2(t.ColumnFields.last().compare(key, Qt::CaseInsensitive) == 0,
                     qPrintable(k + QStringLiteral(": ") + t.ColumnFields.last() + QStringLiteral(" / ") + key));
        }
        // A kind has detail captions exactly when HasDetailList says it has a detail list, in both
        // directions.
        QCOMPARE(!t.DetailColumnCaptions.isEmpty(), HasDetailList(kind));
    }
}

void TestKindTable::windowKinds()
{
    // Month journals, the development journal and the dialogs have none.
    for (int kind : {0, 9, 10, 17, 30, 35, 39, 40, 43, 47, 51, 55, 56, 62, 63, 67, 68, 70, 71, 100, 101})
        QVERIFY2(!HasListWindow(kind), qPrintable(QString::number(kind)));
    // Exact count of kinds with a list window; adding or removing a kind changes it.
    QCOMPARE(ListWindowKinds().size(), 49);
    // Of the four kinds 58 to 61, only 61 keeps a hidden key column.
    QVERIFY(!HasKeyColumn(58) && !HasKeyColumn(59) && !HasKeyColumn(60) && HasKeyColumn(61));
    KindTable t;
    BuildKindTable(14, t);
    // For kind 14 the field just before the hidden key column is IDP, and its detail list sorts by
    // column 3.
    QCOMPARE(t.ColumnFields.value(t.ColumnFields.size() - 2), QStringLiteral("IDP"));
    QCOMPARE(t.DetailSortColumn, qint16(3));
    // The same table object is built again for kind 27, so this also checks that a build
    // overwrites the detail captions a previous kind left.
    BuildKindTable(27, t);
    QCOMPARE(t.DetailColumnCaptions.value(8), QStringLiteral("Cерия"));
    // Pins the exact first character of the caption, so a caption that looks the same but begins
    // with another letter fails here.
    QCOMPARE(t.DetailColumnCaptions.value(8).at(0), QChar(u'C'));
    KindTable rooms;
    BuildKindTable(11, rooms);
    // Kind 11 reads the whole table by name rather than through a select, and sorts by column 3.
    QCOMPARE(rooms.ListRecordSource, QStringLiteral("room"));
    QCOMPARE(rooms.SortColumn, qint16(3));
}

// Each row gives a list width, a divisor, a minimum and the expected width. The rows show that the
// width is list divided by divisor, rounded half to even, raised to the minimum, and 0 for a
// divisor of 0. For example, 1500 / 3 = 500 falls under the minimum of 2000, so the result is
// 2000.
void TestKindTable::widthRule_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("width");
    QTest::newRow("a third") << 9000 << 3.0 << 0 << 3000;
    QTest::newRow("minimum binds") << 1500 << 3.0 << 2000 << 2000;
    // A list 0 wide gives 0, so the minimum of 500 is what remains.
    QTest::newRow("zero-width list") << 0 << 5.0 << 500 << 500;
    QTest::newRow("key column") << 9000 << 0.0 << 0 << 0;
    // 11000 / 1.1 comes to 10000 after rounding, well above the minimum of 400.
    QTest::newRow("kind 65's divisor") << 11000 << 1.1 << 400 << 10000;
    // 25 / 10 = 2.5 rounds to the even 2, and 35 / 10 = 3.5 to the even 4, so plain round-half-up
    // would fail one of the two rows.
    QTest::newRow("half to even, down") << 25 << 10.0 << 0 << 2;
    QTest::newRow("half to even, up") << 35 << 10.0 << 0 << 4;
    // 10900 / 5 = 2180 is above the minimum of 2000, so the quotient stands.
    QTest::newRow("the worked example") << 10900 << 5.0 << 2000 << 2180;
}

void TestKindTable::widthRule()
{
    QFETCH(int, list);
    QFETCH(double, divisor);
    QFETCH(int, minimum);
    QFETCH(int, width);
    QCOMPARE(ColumnWidth(list, divisor, minimum), width);
}

// Each row is a kind's inputs and a piece of the Jet text expected from BuildListSource; a piece
// ending in "\x01" must end the text. In the rows, an unchosen filter becomes -1 in the query, and
// Jet dates appear as #MM/DD/YYYY#.
void TestKindTable::sources_data()
{
    QTest::addColumn<SourceInputs>("in");
    QTest::addColumn<QString>("contains");
    const std::optional<qint32> none;
    QTest::newRow("children, all") << inputs(4, {7, -1}) << "WHERE child.IDG=7   ORDER BY child.fam";
    QTest::newRow("children, current") << inputs(4, {7, 0}) << "WHERE child.IDG=7 and child.status=0  ORDER BY";
    // The second filter's key 1 is written as status -1, while key 0 keeps status 0 and key -1
    // adds no status condition.
    QTest::newRow("children, released") << inputs(4, {7, 1}) << "WHERE child.IDG=7 and child.status=-1  ORDER BY";
    QTest::newRow("children, no group") << inputs(4, {none, 0}) << "WHERE child.IDG=-1 ORDER BY";
    QTest::newRow("staff") << inputs(6, {2}) << "where personal.IDW= 2 order by pname;";
    QTest::newRow("age groups, nurseries") << inputs(2, {-1}) << "where status=-1 order by tgname;";
    // Key k asks for births after the date k+1 years back and up to k years back. On 29 February
    // 2024 both bounds move to 1 March: for key 1 they are 03/01/2022 and 03/01/2023.
    QTest::newRow("ages, 29 February") << inputs(58, {1}, QDate(2024, 2, 29))
                                       << "date_ofbirth>#03/01/2022# and date_ofbirth<=#03/01/2023#";
    // Key 5 on 15 March 2024 gives births after 03/15/2018 and up to 03/15/2019.
    QTest::newRow("ages, five years") << inputs(58, {5}, QDate(2024, 3, 15))
                                      << "date_ofbirth>#03/15/2018# and date_ofbirth<=#03/15/2019#";
    QTest::newRow("orders of a period") << inputs(23, {}, QDate(2024, 3, 5), QDate(2024, 3, 15))
                                        << "odate>=#03/05/2024# and odate<=#03/15/2024#;";
    // The blank after the first "#" is part of the pinned text, and the group condition comes
    // after the period.
    QTest::newRow("observation: a blank after #") << inputs(59, {4}, QDate(2019, 4, 1), QDate(2019, 4, 30))
                                                  << "jdate>=# 04/01/2019# and jdate<=#04/30/2019# and child.idg = 4";
    QTest::newRow("observation, no group") << inputs(59, {none}) << "child.idg = -1 and j_attend.status = 1";
    QTest::newRow("vaccinations, no type") << inputs(18, {none}) << "where type_priv = -9;";
    // With no group chosen, the text ends at the period's end, without a group condition.
    QTest::newRow("anthropometry, every group") << inputs(57, {none}, QDate(2019, 1, 1), QDate(2019, 12, 31))
                                                << "jdate<=#12/31/2019#\x01";
    QTest::newRow("assessment periods") << inputs(66, {3}) << "select * from period_ozenki where idg=3\x01";
}

void TestKindTable::sources()
{
    QFETCH(SourceInputs, in);
    QFETCH(QString, contains);
    // An empty optional means the kind keeps the source its kind table already has, so a text is
    // required in every row.
    const std::optional<QString> sql = BuildListSource(in);
    QVERIFY(sql);
    // "\x01" marks the end of the text.
    if (contains.endsWith(QChar(1)))
        QVERIFY2(sql->endsWith(contains.chopped(1)), qPrintable(*sql));
    else
        QVERIFY2(sql->contains(contains), qPrintable(*sql));
}

// Covers the cases where BuildListSource gives no text, an empty text, or a text that depends on
// flags rather than filters: kinds without a rule, kind 65, the dispensary journal's two
// registration forms and the vaccination journal's two store forms.
void TestKindTable::keptAndEmptySources()
{
    // Kinds without a rule keep the kind table's source.
    QVERIFY(!HasSourceRule(5) && !BuildListSource(inputs(5, {})));
    // The target guidelines keep their source while the lists are restored,
    // and list nothing while a list is empty.
    SourceInputs in = inputs(65, {2, 3, 4});
    // Until the filters are restored, kind 65 gives no text, so its table source stays in use.
    in.filtersReady = false;
    QVERIFY(!BuildListSource(in));
    in.filtersReady = true;
    // The third filter's key becomes IDO and the first filter's key becomes idtg; the second
    // filter does not appear in the text.
    QCOMPARE(*BuildListSource(in), QStringLiteral("select * from REZ_OSV Where IDO = 4 and idtg =2;"));
    in.filters[2].count = 0;
    // An empty text, unlike an empty optional, replaces the source and so lists nothing.
    QCOMPARE(*BuildListSource(in), QString());
    // The dispensary journal: the year's current or removed registrations.
    SourceInputs d = inputs(61, {5, 2019});
    // The year in the bounds is given as the second filter's text, as its list item shows it.
    d.filters[1].text = QStringLiteral("2019");
    QVERIFY(BuildListSource(d)->contains(QStringLiteral(" dateBeg <= #12/31/2019# and dateEnd is Null ")));
    // Turning current registrations off switches to the ones whose dateEnd falls within the year.
    d.currentRegistrations = false;
    QVERIFY(BuildListSource(d)->contains(QStringLiteral("dateEnd >=#01/01/2019# and dateEnd <=#12/31/2019# ")));
    QVERIFY(BuildListSource(d)->endsWith(QStringLiteral("where groupp.idg = 5) as cg on jdi.idch = cg.idch")));
    d.filters[1].chosen = false;
    // With the year filter unchosen, the text ends with a join condition on -1.
    QVERIFY(BuildListSource(d)->endsWith(QStringLiteral("where cg.idch = -1")));
    // The vaccination journal's two forms follow the medicine store.
    SourceInputs v = inputs(19, {3, 5}, QDate(2019, 1, 1), QDate(2019, 12, 31));
    // With the medicine store on, the journal reads realization dates from storage; with it off,
    // it reads the journal's own series field.
    QVERIFY(BuildListSource(v)->contains(QStringLiteral("storage.date_realization")));
    v.medicineStore = false;
    QVERIFY(BuildListSource(v)->contains(QStringLiteral("p_seria as seria")));
    // The second filter's key becomes IDPR and the first's becomes the group, followed by an order
    // by surname and short name.
    QVERIFY(BuildListSource(v)->endsWith(QStringLiteral("and j_priviv.IDPR=5 and Child.idg = 3 ORDER BY fam & \" \" & name_sh;")));
}

// BuildDetailSource takes the kind, the selected row's key and a flag. For kind 14 the flag
// switches between two forms, and a false flag gives the form that reads p_seria. A kind without a
// detail rule, such as 4, gives an empty text. JetDate writes month, day and year with leading
// zeros.
void TestKindTable::detailSources()
{
    QCOMPARE(BuildDetailSource(18, 5, true),
             QStringLiteral("SELECT mname from meds, med_priv where idpr=5 and  med_priv.idm = meds.idm"));
    QVERIFY(BuildDetailSource(14, 7, true).endsWith(QStringLiteral("where  J_PRIVIV_PERS.idp = 7 order by jpdate2;")));
    QVERIFY(BuildDetailSource(14, 7, false).contains(QStringLiteral("p_seria as seria")));
    QVERIFY(BuildDetailSource(27, 9, true).contains(QStringLiteral("Where storage.IDM=9 GROUP BY ")));
    QVERIFY(BuildDetailSource(4, 1, true).isEmpty());
    QCOMPARE(JetDate(QDate(2024, 3, 5)), QStringLiteral("03/05/2024"));
}

// The columns of sums and prices, and only they, are money columns: what
// prints and goes into a workbook in the money format.
void TestKindTable::moneyColumns()
{
    // Collects "kind[ detail] caption" for each money column found, in kind order and main list
    // before detail, to compare with the exact list at the end.
    QStringList money;
    for (int kind : ListWindowKinds()) {
        KindTable t;
        BuildKindTable(kind, t);
        for (const bool detail : {false, true}) {
            const QStringList &captions = detail ? t.DetailColumnCaptions : t.ColumnCaptions;
            // Starts at 1, since column 0 is the blank item-text column.
            for (int c = 1; c < captions.size(); ++c) {
                // A column counts as money exactly when its caption is "Сумма" or "Цена", and
                // IsMoneyColumn must agree for every other column too.
                const bool sum = captions.at(c) == QStringLiteral("Сумма") || captions.at(c) == QStringLiteral("Цена");
                QVERIFY2(IsMoneyColumn(kind, detail, c) == sum, qPrintable(QStringLiteral("%1 %2").arg(kind).arg(captions.at(c))));
                if (sum)
                    money << QStringLiteral("%1%2 %3").arg(kind).arg(detail ? QStringLiteral(" detail") : QString(), captions.at(c));
            }
        }
        // Column 0 and the index one past the last column are never money columns.
        QVERIFY(!IsMoneyColumn(kind, false, 0) && !IsMoneyColumn(kind, false, int(t.ColumnCaptions.size())));
    }
    // The order follows ListWindowKinds, so a change in that order changes this list as well.
    QCOMPARE(money, (QStringList{"23 Сумма", "24 Сумма", "25 Сумма", "26 Сумма", "27 detail Цена", "54 Сумма"}));
}

QTEST_MAIN(TestKindTable)
#include "tst_kindtable.moc"
