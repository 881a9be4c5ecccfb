// The sample institution as a database: no row of any table names a row that
// does not exist (a new row would take that number and show what it never
// wrote), and every field that names another table's row is checked.
#include "core/dbaccess.h"
#include "core/globals.h"
#include "support/sampledatabase.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

// A field that holds another table's key; 0 or no value names no row.
struct Link {
    // Table whose rows hold the link. The schema is matched against it without regard to case, so
    // "J_DISP" and "j_disp" name the same table.
    const char *table;
    // Field of table that holds another row's key. It is spliced into the SQL text unquoted, so it
    // must stay a plain identifier.
    const char *field;
    // Table the value must name a row of. The following member, key, is the field of target that
    // the value is compared with, for example "id" in storage or "IDZ" in zavod.
    const char *target;
    const char *key;
};

// Each entry becomes one data row of rowsNameExistingRows. everyKeyLikeFieldIsChecked needs every
// key-like number field of the schema to appear here or in kNotLinks, and every entry here to
// match such a field. If a table and field are listed twice, find_if only ever returns the first
// entry, so the second is never seen and is reported as unknown.
const Link kLinks[] = {
    {"groupp", "IDTG", "type_group", "IDTG"},
    {"groupp", "IDPROG", "prog", "IDPROG"},
    {"child", "IDG", "groupp", "IDG"},
    {"child", "IDC", "clinic", "IDC"},
    {"child", "IDI1", "ill", "IDI"},
    {"child", "IDI2", "ill", "IDI"},
    {"child", "IDI3", "ill", "IDI"},
    {"ill", "IDTI", "type_ill", "IDTI"},
    {"j_room_work", "IDR", "room", "IDR"},
    {"j_room_work", "IDRW", "room_work", "IDRW"},
    {"j_ill", "IDI", "ill", "IDI"},
    {"j_ill", "IDCH", "child", "IDCH"},
    {"j_ill", "IDG", "groupp", "IDG"},
    {"j_attend", "IDCH", "child", "IDCH"},
    {"j_attend", "IDG", "groupp", "IDG"},
    {"personal", "IDW", "work", "IDW"},
    {"personal", "IDG", "groupp", "IDG"},
    {"personal_med", "IDP", "personal", "IDP"},
    {"prof_work", "IDCPW", "category_prof_work", "IDCPW"},
    {"j_prof_work", "IDPW", "prof_work", "IDPW"},
    {"sj_prof_work", "IDJPW", "j_prof_work", "IDJPW"},
    {"sj_prof_work", "IDCH", "child", "IDCH"},
    {"priviv", "IDM", "meds", "IDM"},
    {"j_priviv", "IDPR", "priviv", "IDPR"},
    {"j_priviv", "IDCH", "child", "IDCH"},
    {"j_priviv", "id_storage", "storage", "id"},
    {"j_priviv", "IDM", "meds", "IDM"},
    {"j_priviv", "P_ID_ZAVOD", "zavod", "IDZ"},
    {"j_priviv_reaction", "IDCH", "child", "IDCH"},
    {"j_priviv_reaction", "id_storage", "storage", "id"},
    {"j_priviv_reaction", "IDPR", "priviv", "IDPR"},
    {"j_priviv_reaction", "IDM", "meds", "IDM"},
    {"j_priviv_reaction", "PR_ID_ZAVOD", "zavod", "IDZ"},
    {"orders", "IDS", "supplier", "IDS"},
    {"order_point", "IDM", "meds", "IDM"},
    {"order_point", "id_orders", "orders", "id"},
    {"spisanie_point", "id_spisanie", "spisanie", "id"},
    {"spisanie_point", "id_storage", "storage", "id"},
    {"expense", "id_storage", "storage", "id"},
    {"expense", "id_expence_docum", "expence_docum", "id"},
    {"receipt", "IDS", "supplier", "IDS"},
    {"storage", "IDM", "meds", "IDM"},
    {"storage", "id_receipt", "receipt", "id"},
    {"storage", "IDZ", "zavod", "IDZ"},
    {"groupp_param", "IDPROG", "prog", "IDPROG"},
    {"param", "IDGP", "groupp_param", "IDGP"},
    {"param", "IDTG", "type_group", "IDTG"},
    {"ozenka", "IDPAR", "param", "IDPAR"},
    {"j_razv", "IDG", "groupp", "IDG"},
    {"j_razv", "IDTG", "type_group", "IDTG"},
    {"j_razv_point", "IDB", "balls", "IDB"},
    {"j_razv_point", "IDO", "ozenka", "IDO"},
    {"j_razv_point", "IDJR", "j_razv", "IDJR"},
    {"j_razv_point", "IDCH", "child", "IDCH"},
    {"j_razv_point", "IDREZ", "REZ_OSV", "IDREZ"},
    {"j_pers", "IDP", "personal", "IDP"},
    {"j_pers", "IDJR", "j_razv", "IDJR"},
    {"J_DISP", "IDCH", "child", "IDCH"},
    {"J_DISP", "IDI", "ill", "IDI"},
    {"J_DISP_WAS", "IDJD", "J_DISP", "IDJD"},
    {"J_ZDOR_SOTRUD", "IDP", "personal", "IDP"},
    {"J_ZDOR_SOTRUD", "idznach", "SOKR_ZNACH", "IDZNACH"},
    {"J_PRIVIV_PERS", "IDPR", "priviv", "IDPR"},
    {"J_PRIVIV_PERS", "IDP", "personal", "IDP"},
    {"J_PRIVIV_PERS", "id_storage", "storage", "id"},
    {"J_PRIVIV_PERS", "IDM", "meds", "IDM"},
    {"J_PRIVIV_PERS", "P_ID_ZAVOD", "zavod", "IDZ"},
    {"J_GCHILD", "IDCH", "child", "IDCH"},
    {"J_GCHILD", "IDG1", "groupp", "IDG"},
    {"J_GCHILD", "IDG2", "groupp", "IDG"},
    {"J_TGROUP", "IDTG1", "type_group", "IDTG"},
    {"J_TGROUP", "IDTG2", "type_group", "IDTG"},
    {"J_TGROUP", "IDG", "groupp", "IDG"},
    {"J_SAN", "IDCH", "child", "IDCH"},
    {"J_SAN", "IDM", "meds", "IDM"},
    {"J_SAN", "id_storage", "storage", "id"},
    {"J_TEMP_REJ", "IDFRG", "FRIDGE", "IDFRG"},
    {"J_TEMP_REJ", "idr", "room", "IDR"},
    {"J_REG_PAR", "IDCH", "child", "IDCH"},
    {"J_REG_PAR", "IDM1", "meds", "IDM"},
    {"J_REG_PAR", "IDM2", "meds", "IDM"},
    {"J_REG_PAR", "IDIAG", "INFECT_AGENTS", "IDIAG"},
    {"J_KAR", "IDI", "ill", "IDI"},
    {"J_KAR", "IDCH", "child", "IDCH"},
    {"J_KAR", "IDG", "groupp", "IDG"},
    {"J_TUBDISP", "IDI1", "ill", "IDI"},
    {"J_TUBDISP", "IDCH", "child", "IDCH"},
    {"J_TUBDISP", "IDI2", "ill", "IDI"},
    {"J_DEG", "IDCH", "child", "IDCH"},
    {"MED_PRIV", "idpr", "priviv", "IDPR"},
    {"MED_PRIV", "idm", "meds", "IDM"},
    {"J_ANIZM", "IDCH", "child", "IDCH"},
    {"FAKT", "IDCH", "child", "IDCH"},
    {"REZ_OSV", "IDGP", "groupp_param", "IDGP"},
    {"REZ_OSV", "IDTG", "type_group", "IDTG"},
    {"REZ_OSV", "IDO", "ozenka", "IDO"},
    {"PERIOD_OZENKI", "idg", "groupp", "IDG"},
    {"J_RAZW_DET", "idch", "child", "IDCH"},
    {"J_RAZW_DET_POINT", "JRD", "J_RAZW_DET", "JRD"},
    {"J_RAZW_DET_POINT", "IDO", "ozenka", "IDO"},
    {"J_RAZW_DET_POINT", "IDPEROZ", "PERIOD_OZENKI", "IDPEROZ"},
    {"J_RAZW_DET_POINT", "IDB", "balls", "IDB"},
    {"J_RAZW_DET_POINT", "IDREZ", "REZ_OSV", "IDREZ"},
    {"J_DEZ_DEZ", "IDM", "meds", "IDM"},
    {"J_DEZ_DEZ", "IDP", "personal", "IDP"},
    {"J_TEMP_VL_R", "IDR", "room", "IDR"},
};

// Number fields named like keys that name no row: a rank.
const std::pair<const char *, const char *> kNotLinks[] = {
    {"REZ_OSV", "IDTEN"},
};

// Compares a schema name with a listed one ignoring case, because the lists spell names such as
// "idr", "IDR" or "idch" independently of the schema. Example: sameName("IdR", "idr") is true.
bool sameName(const QString &a, const char *b)
{
    // QLatin1String reads the listed name byte by byte, so list entries must stay plain ASCII.
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// All test functions share one open copy of the sample database, set up once in initTestCase and
// closed in cleanupTestCase. env_ keeps the test environment alive for as long as the database is
// open.
class TestSampleLinks : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env_;

private Q_SLOTS:
    void initTestCase()
    {
        env_ = std::make_unique<TestEnv>(TestEnv::defaultNow(), sampledb::SourceShippedFolder());
        // A QVERIFY that fails in initTestCase stops QtTest from running any test function, so no
        // link is checked against a database that did not open.
        QVERIFY(sampledb::OpenCopy(*env_, true));
    }
    void cleanupTestCase()
    {
        // The database is closed before env_ is released, the reverse of the order they were set
        // up in.
        core::CloseDatabase();
        env_.reset();
    }

    // One data row per kLinks entry. Its tag "table.field" names the failing link in the test log.
    void rowsNameExistingRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("key");
        // addRow formats the tag printf-style straight from the entry's char pointers.
        for (const Link &l : kLinks)
            QTest::addRow("%s.%s", l.table, l.field) << QString::fromLatin1(l.table) << QString::fromLatin1(l.field)
                                                     << QString::fromLatin1(l.target) << QString::fromLatin1(l.key);
    }

    // Runs once per link. It lists the field's values that match no key in target, leaving out
    // null and 0.
    void rowsNameExistingRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, target);
        QFETCH(QString, key);
        // Both tables must exist, or the join below would fail with an error that does not name
        // the link. The message reads "table>target".
        QVERIFY2(core::Db->tableDef(table) && core::Db->tableDef(target), qPrintable(table + QLatin1Char('>') + target));
        // The LEFT JOIN keeps every row of t, and where no x.key equals t.field the x side is
        // null, so those rows are orphans. "t.field <> 0" drops 0 and also null, since a
        // comparison with null is never true. DISTINCT reports each missing key once. Example:
        // child rows with IDG 1, 1 and 7, against a groupp holding only 1, give the single value
        // 7.
        auto orphans = core::Db->openRecordset(QStringLiteral("SELECT DISTINCT t.%2 AS v FROM %1 AS t LEFT JOIN %3 AS x "
                                                              "ON t.%2 = x.%4 WHERE x.%4 Is Null AND t.%2 <> 0")
                                                   .arg(table, field, target, key),
                                               jet::RecordsetType::Snapshot);
        // When the Snapshot recordset fails to open, the database's last error is shown instead.
        QVERIFY2(orphans && orphans->isOpen(), qPrintable(core::Db->lastError().description));
        QStringList named;
        // Collects the orphan values as text for the failure message.
        for (; !orphans->eof(); orphans->moveNext())
            named << orphans->field(0).toString();
        // Fails with every orphan value listed, for example "no rows 7, 12".
        QVERIFY2(named.isEmpty(), qPrintable(QStringLiteral("no rows %1").arg(named.join(QStringLiteral(", ")))));
    }

    // Every number field of every table that is named like a key (ID...,
    // ..._ID_..., a journal's JRD) is a link above or known to name no row; a
    // table or a field added later cannot escape the check.
    void everyKeyLikeFieldIsChecked()
    {
        // Key-like fields of the schema that are in neither list.
        QStringList unchecked;
        // kLinks entries matched by some schema field, held by address.
        QSet<const Link *> seen;
        for (const QString &table : core::Db->tableNames()) {
            const std::optional<jet::TableDef> def = core::Db->tableDef(table);
            QVERIFY(def);
            for (const jet::FieldDef &f : def->fields) {
                // Only Long and Integer fields can hold a key, so a text field named ID... is
                // passed over.
                const bool number = f.type == jet::FieldType::Long || f.type == jet::FieldType::Integer;
                // A field is key-like if it starts with "id" (IDG, idr, id_storage), contains
                // "_id" (P_ID_ZAVOD, PR_ID_ZAVOD) or is JRD, all ignoring case.
                const bool keyLike = f.name.startsWith(QLatin1String("id"), Qt::CaseInsensitive)
                                     || f.name.contains(QLatin1String("_id"), Qt::CaseInsensitive)
                                     || sameName(f.name, "JRD");
                // Counter fields are skipped, because they hold the table's own key and do not
                // name another row.
                if (!number || !keyLike || (f.attributes & jet::AutoIncrField))
                    continue;
                // True when the table being walked and the current field match the listed pair.
                const auto listed = [&](const char *t, const char *n) { return sameName(table, t) && sameName(f.name, n); };
                // Finds the first entry for this field, or std::end(kLinks) when there is none.
                const Link *link = std::find_if(std::begin(kLinks), std::end(kLinks),
                                                [&](const Link &l) { return listed(l.table, l.field); });
                // Whether the field is listed as a number that names no row.
                const bool value = std::any_of(std::begin(kNotLinks), std::end(kNotLinks),
                                               [&](const auto &n) { return listed(n.first, n.second); });
                // A matched link is marked as seen. A field found in neither list is recorded as
                // "table.field".
                if (link != std::end(kLinks))
                    seen.insert(link);
                else if (!value)
                    unchecked << table + QLatin1Char('.') + f.name;
            }
        }
        // Fails listing each key-like field that no list covers.
        QVERIFY2(unchecked.isEmpty(), qPrintable(unchecked.join(QStringLiteral(", "))));
        // And every link above is a number field of the schema.
        QStringList unknown;
        // Reverse check: an entry that no schema field matched names a table or field that is
        // absent, is not a number field, or is a counter.
        for (const Link &l : kLinks) {
            // Lookup by address works because seen holds pointers into kLinks itself.
            if (!seen.contains(&l))
                unknown << QString::fromLatin1(l.table) + QLatin1Char('.') + QString::fromLatin1(l.field);
        }
        // Fails listing each entry that no schema field matched.
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestSampleLinks)
#include "tst_samplelinks.moc"
