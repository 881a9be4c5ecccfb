// The monthly development journal mode of the month journal window (kind
// 39) on the sample database: the grid and its stored results, the result
// cells with the popup, the record editor and the result box, AddBall and
// the recency order, the Delete key, the two fills and the workbook print.
// The window is made the way this mode is reached: with kind 39 as the
// current kind, not through the window opener.
#include "journalfixture.h"
#include "scriptedmessages.h"

#include "journals/razvmode.h"
#include "platform/ui/folders.h"
#include "platform/ui/keycodes.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

using journals::frmHPos;

namespace {

constexpr int kAgeGroup = 6;          // "Подготовительная к школе группа"
constexpr int kDirection = 1;         // "...: Социально-коммуникативное развитие"
const QString kGroup = QStringLiteral("Звёздочка");
// The children of Звёздочка in April 2019 by name, and the indicators of the
// direction for the age group in their order.
const QList<int> kChildren = {10, 8, 9};
const QList<int> kIndicators = {81, 82, 83, 84, 85, 86};

// Runs a query as a snapshot and returns every row as strings. A NULL field becomes the text
// "<null>", so a test can tell it apart from an empty string. A failed or empty query gives an
// empty list.
QList<QStringList> rows(const QString &sql)
{
    QList<QStringList> result;
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    // The loop stops early if the recordset could not be opened. A null pointer or a closed set
    // therefore reads as zero rows rather than failing.
    for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext()) {
        QStringList row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row << (rs->field(i).isNull() ? QStringLiteral("<null>") : rs->field(i).toString());
        result << row;
    }
    return result;
}

// Returns the first field of the first row as an int, or -1 when the query yields no row.
// Aggregates such as count(*) always yield a row, so -1 only shows up for lookups like "select
// IDREZ ... where" that match nothing.
int number(const QString &sql)
{
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    return rs && rs->isOpen() && !rs->eof() ? int(rs->field(0).toInt()) : -1;
}

// Executes a statement and returns whether the database reported success. Most callers ignore the
// result; init checks it for the staff cleanup.
bool run(const QString &sql)
{
    return core::Db->execute(sql);
}

// A header of April 2019 for the age group and group, returning its key.
int addHeader(int group, int ageGroup = kAgeGroup, int month = 4)
{
    // The year is fixed at 2019 and the month defaults to 4, matching the April 2019 sample the
    // window opens on. Passing month 5 gives a May header that the grid must not show.
    run(QStringLiteral("INSERT INTO j_razv (jmes, jyear, IDTG, IDG) VALUES (%1, 2019, %2, %3)").arg(month).arg(ageGroup).arg(group));
    // The new key is read back as the largest IDJR. That holds only while no other insert into
    // j_razv runs between the two calls.
    return number(QStringLiteral("select max(IDJR) from j_razv"));
}

void addPoint(int header, int child, int indicator, const QString &shortName, const QString &text, int kind = 0,
              int result = 0)
{
    // The literal NULL is written for a null QString, and a quoted value otherwise. This lets a
    // test store a point with no short name, so the window has to fall back to the kind's letter.
    // The text lands in RezOsv and the short name in RezOsvKr, in that order of the arg calls.
    run(QStringLiteral("INSERT INTO j_razv_point (IDJR, IDCH, IDO, IDB, IDREZ, RezOsv, RezOsvKr) VALUES "
                       "(%1, %2, %3, %4, %5, %6, %7)")
            .arg(header)
            .arg(child)
            .arg(indicator)
            .arg(kind)
            .arg(result)
            .arg(text.isNull() ? QStringLiteral("Null") : QLatin1Char('"') + text + QLatin1Char('"'))
            .arg(shortName.isNull() ? QStringLiteral("Null") : QLatin1Char('"') + shortName + QLatin1Char('"')));
}

// The first sheet of a workbook: shown values by cell reference and the
// merged areas, read from its XML parts.
struct Sheet {
    // Maps a cell reference such as "E9" to its text. Each <v> is looked up as an index into the
    // shared strings.
    QHash<QString, QString> values;
    // The "ref" of every mergeCell element, e.g. "A9:B11", in document order.
    QStringList merged;
    // The raw sheet XML, kept so a test can search it for column width settings.
    QString xml;

    // Reads one member of the xlsx zip archive through the external unzip tool. "-p" writes the
    // member to standard output, which is decoded as UTF-8. The call waits up to 30 seconds, and a
    // missing member or tool yields an empty string.
    static QString part(const QString &book, const QString &name)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), book, name});
        unzip.waitForFinished(30000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }

    // Parses the shared strings first, because sheet cells refer to them by index.
    explicit Sheet(const QString &book)
    {
        QStringList shared;
        QXmlStreamReader strings(part(book, QStringLiteral("xl/sharedStrings.xml")));
        // Each <si> opens a new entry and each <t> inside it is appended to that entry. A string
        // split into several formatted runs therefore comes out whole.
        while (!strings.atEnd()) {
            if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("si"))
                shared << QString();
            else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
                shared.last() += strings.readElementText();
        }
        // Only sheet1 is read; the workbook's other sheets are ignored.
        xml = part(book, QStringLiteral("xl/worksheets/sheet1.xml"));
        QXmlStreamReader sheet(xml);
        QString ref;
        // A <c> element sets the current reference, and the <v> that follows inside it is stored
        // under that reference. The reading relies on <v> coming after its own <c>. An index past
        // the shared list gives an empty string through QList::value.
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (sheet.name() == QLatin1String("c"))
                ref = sheet.attributes().value(QLatin1String("r")).toString();
            else if (sheet.name() == QLatin1String("v"))
                values[ref] = shared.value(sheet.readElementText().toInt());
            else if (sheet.name() == QLatin1String("mergeCell"))
                merged << sheet.attributes().value(QLatin1String("ref")).toString();
        }
    }
};

} // namespace

class TestRazvJournal : public QObject {
    Q_OBJECT

    std::unique_ptr<JournalFixture> f_;
    // Registered as the main window's shared popup. Its entries are created once in the
    // constructor and reused by every test.
    QMenu popup_;
    // Registered as the text popup. It has a single entry whose caption the window sets to a
    // cell's full text.
    QMenu textPopup_;
    // Set before a right press; the aboutToShow handler triggers this index and then closes the
    // menu.
    int popupChoice_ = -1;   // the entry the next popup chooses; -1 closes it
    QStringList popupSeen_;  // the visible captions of the last popup

    // The record editor in kind 39 as the real one answers: it stores the
    // point of the handed journal, child and indicator with the first target
    // result, and hands the saved text back.
    struct Editor {
        // How many times the record editor service was called. Tests compare it to 0 or 1 to see
        // whether a press or a key opened the editor.
        int shown = 0;
        // Copies of core::DevEntryId, core::DevIndicatorId and core::DevRowId taken when the
        // editor was called. Tests expect entry to be the header key, child to be the child key 10
        // and indicator to be 81.
        qint32 entry = 0, child = 0, indicator = 0;
        // core::DevJournalPreset at the moment of the call. It is the text the window hands to the
        // editor, e.g. the trimmed typed text.
        QString preset;
        // core::DevJournalPresetOn at the call. It is true when the window asks the editor to
        // start from the preset.
        bool presetOn = false;
        // When false, the editor acts as if cancelled: it records the call but stores nothing and
        // leaves DialogResultFlag alone.
        bool save = true;
    } editor_;

public:
    // Builds the shared popup with frame::kSharedPopupEntries entries, with only the first
    // visible. The window is expected to set the captions and visibility before showing it.
    TestRazvJournal()
    {
        for (int i = 0; i < frame::kSharedPopupEntries; ++i) {
            QAction *a = popup_.addAction(QStringLiteral("mnu"));
            // Only entry 0 starts visible, so a popup the window never fills shows a single entry.
            a->setVisible(i == 0);
            // What the main window's handler of an entry does in kind 39.
            connect(a, &QAction::triggered, this, [a] {
                // Finds the REZ_OSV row whose "short name - name" equals the entry's caption,
                // restricted to the indicator in core::ListParamId, and puts its IDREZ in
                // core::PopupChoiceId. An entry "СК2 - Ребёнок разрешает споры..." under indicator
                // 82 thus yields IDREZ 82.
                core::PopupChoiceId = qint32(
                    core::LookupValue(QStringLiteral("select * from REZ_OSV where (KRAT_NAIM & \" - \" & naim = \"")
                                          + core::SqlQuote(a->text()) + QStringLiteral("\" And ido = ")
                                          + QString::number(core::ListParamId) + QStringLiteral(");"),
                                      QStringLiteral("IDREZ"))
                        .toInt());
                // Marks the popup choice as made, so the window goes on to store the chosen
                // result.
                core::DialogResultFlag = true;
            });
        }
        // A single entry, whose text the window replaces with the full name of the cell it pops up
        // for.
        textPopup_.addAction(QStringLiteral("mnu1"));
    }

private:
    // Sets kind 39 as the current kind before constructing the window, because the constructor
    // reads it to pick this mode. It then chooses the group Звёздочка and the direction. If the
    // window closes itself while loading, it is deleted and nullptr returned, so every test starts
    // with QVERIFY(w).
    frmHPos *open()
    {
        core::CurrentKind = core::KindDevelopmentJournal;
        auto *w = new frmHPos;
        // A window that closed during load is never added to the MDI area, so it has to be deleted
        // here.
        if (w->closedAtLoad()) {
            delete w;
            return nullptr;
        }
        f_->area().addSubWindow(w)->show();
        // The group is chosen first and the direction after it. The direction change is what loads
        // the grid for the age group, group and direction.
        JournalFixture::chooseGroup(w, kAgeGroup, kGroup);
        w->Cm3->setCurrentIndex(w->Cm3->findByData(kDirection));
        return w;
    }

    // Returns the grid row of an indicator, which is its index in IndicatorIds. Index r+1 holds
    // the indicator of grid row r+1, so indicator 81 gives row 1 and 86 gives row 6. An indicator
    // that is not shown gives the container's size, i.e. a row past the indicators.
    static int rowOfIndicator(frmHPos *w, int indicator)
    {
        return int(std::find(w->Razv->IndicatorIds.begin(), w->Razv->IndicatorIds.end(), indicator)
                   - w->Razv->IndicatorIds.begin());
    }

    // Moves the grid's current cell to the indicator's row and the given column. Column 2 is the
    // first child (10), 3 the second (8) and 4 the third (9).
    static void setCell(frmHPos *w, int indicator, int childColumn)
    {
        w->HF1->setCell(rowOfIndicator(w, indicator), childColumn);
    }

    // The window over a stored result "Текст" of the first child and
    // indicator, that cell pressed once (the next pass over it opens the
    // editor) and the focus in the result box; nullptr when it would not.
    frmHPos *openWithTheBoxFocused()
    {
        // Stores one point for child 10 and indicator 81 in a fresh April header of group 4, so
        // the window opens with a stored result in row 1, column 2.
        addPoint(addHeader(4), 10, 81, QStringLiteral("СК1"), QStringLiteral("Текст"));
        frmHPos *w = open();
        if (!w)
            return nullptr;
        setCell(w, 81, 2);
        // A left press on the cell loads its result into the box. Only a second press on the same
        // cell would open the editor.
        w->HF1_MouseDown(1);
        // The window has to be active before setFocus can actually move the focus, so the test
        // waits for activation and gives up with nullptr on timeout.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w->window()))
            return nullptr;
        // A mouse focus reason makes the box count as entered by the user. A later move of the
        // focus can then be judged as a real leaving.
        w->Razv->Text3->setFocus(Qt::MouseFocusReason);
        return w->Razv->Text3->hasFocus() ? w : nullptr;
    }

private Q_SLOTS:
    // Runs before every test. It creates the fixture, empties the staff table, registers the
    // scripted main window parts and the record editor, and makes both popups answer by
    // themselves.
    void init()
    {
        f_ = std::make_unique<JournalFixture>();
        QVERIFY(f_->isValid());
        // The sample's staff rows name journals that do not exist; the new
        // journals here would take their numbers.
        QVERIFY(run(QStringLiteral("DELETE * FROM j_pers")));
        // The status setter appends to the fixture's list, so tests can check both the last status
        // and whether progress texts appeared at all.
        frame::Elements e;
        e.setStatus = [this](const QString &text) { f_->statusTexts << text; };
        // Returns the last status text. When none has been set, index -1 makes QList::value return
        // an empty string.
        e.status = [this] { return f_->statusTexts.value(f_->statusTexts.size() - 1); };
        e.mainWindow = &f_->area();
        e.sharedPopup = &popup_;
        e.textPopup = &textPopup_;
        frame::RegisterMainWindow(e);
        popupChoice_ = -1;
        // Resets the editor record and popupChoice_, because the fixture object is shared by all
        // test functions.
        editor_ = {};
        // The editor answers the way the real one does in kind 39. It stores a point with short
        // name "ЗР" under the handed header, child and indicator, and hands the text back. The
        // text is the preset when the preset is on, otherwise "Записано редактором".
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            ++editor_.shown;
            editor_.entry = core::DevEntryId;
            editor_.child = core::DevIndicatorId;
            editor_.indicator = core::DevRowId;
            editor_.preset = core::DevJournalPreset;
            editor_.presetOn = core::DevJournalPresetOn;
            // With save false the editor returns before touching the database or DialogResultFlag,
            // the way a cancelled editor leaves things.
            if (!editor_.save)
                return;
            // leftPressLoadsThenOpensTheEditor expects "Записано редактором" in the box after the
            // second press, although the preset was the saved text. That only holds while the
            // preset flag is off there.
            const QString text = core::DevJournalPresetOn ? core::DevJournalPreset : QStringLiteral("Записано редактором");
            addPoint(core::DevEntryId, core::DevIndicatorId, core::DevRowId, QStringLiteral("ЗР"), text);
            core::DevJournalText = text;
            core::DialogResultFlag = true;
        });
        // The popup answers by itself once it is up.
        connect(&popup_, &QMenu::aboutToShow, this, [this] {
            popupSeen_.clear();
            for (QAction *a : popup_.actions())
                if (a->isVisible())
                    popupSeen_ << a->text();
            // An out-of-range choice such as the default -1 triggers nothing and only closes the
            // menu, i.e. the user dismisses the popup.
            QTimer::singleShot(0, this, [this] {
                const QList<QAction *> entries = popup_.actions();
                if (popupChoice_ >= 0 && popupChoice_ < entries.size())
                    entries[popupChoice_]->trigger();
                popup_.close();
            });
        });
        // The text popup records its single caption and closes at once, so a test can check that
        // the name cell's full text was shown.
        connect(&textPopup_, &QMenu::aboutToShow, this, [this] {
            popupSeen_ = {textPopup_.actions().first()->text()};
            QTimer::singleShot(0, &textPopup_, &QMenu::close);
        });
    }

    // Removes the editor and parameter dialog handlers first, since they capture this and the
    // current test's locals. It then disconnects the popup handlers added by init, so they are not
    // connected twice in the next test. Finally it fails if any message box went unanswered, and
    // destroys the fixture.
    void cleanup()
    {
        frame::RegisterService(frame::Service::RecordEditor, {});
        frame::RegisterService(frame::Service::ParameterDialog, {});
        // init connects new lambdas on every run. Without this disconnect, each popup would answer
        // twice from the second test on.
        popup_.disconnect(this);
        textPopup_.disconnect(this);
        QCOMPARE(f_->env().unhandledDialogs(), 0);
        f_.reset();
    }

    // The grid has one header row plus one row per indicator (1 + 6 = 7). It has two label columns
    // plus one column per child (2 + 3 = 5). The children are ordered by name, not by key: 10, 8,
    // 9.
    void gridShowsIndicatorsByChildren()
    {
        // The window opener sends kind 39 to the individual development journal, never here.
        QCOMPARE(int(core::WindowClassOfKind(core::KindDevelopmentJournal)), int(core::WindowClass::DevelopmentJournal));
        // Opening kind 39 through the fixture's opener is expected to fail and leave the MDI area
        // empty. Only open() reaches this mode.
        QVERIFY(!f_->open(core::KindDevelopmentJournal));
        QVERIFY(f_->area().subWindowList().isEmpty());

        frmHPos *w = open();
        QVERIFY(w);
        QVERIFY(w->Razv);
        QVERIFY(!w->button(QStringLiteral("prishel"))->isVisible());
        QCOMPARE(w->button(QStringLiteral("keyFiltr"))->toolTip(), QStringLiteral("Заполнить автоматически"));
        QCOMPARE(w->List1->item(0)->text(), kGroup);   // no "Все группы" in this mode
        QCOMPARE(f_->statusTexts.last(), QStringLiteral("Готово"));
        // 7 rows = header + six indicators of direction 1 for age group 6; 5 columns = the two
        // label columns + three children.
        QCOMPARE(w->HF1->rows(), 7);
        QCOMPARE(w->HF1->cols(), 5);
        QCOMPARE(w->DaysInMonth, qint16(6));
        QCOMPARE(w->HF1->text(0, 0), QStringLiteral("Группа показателей"));
        QCOMPARE(w->HF1->text(0, 1), QStringLiteral("Описание показателя/Фамилия, имя ребенка"));
        QCOMPARE((QStringList{w->HF1->text(0, 2), w->HF1->text(0, 3), w->HF1->text(0, 4)}),
                 (QStringList{QStringLiteral("Морозов Кирилл"), QStringLiteral("Новиков Даниил"),
                              QStringLiteral("Фёдорова Полина")}));
        // RowIds is indexed by grid column, so the child of column c+2 is kChildren[c].
        for (int c = 0; c < 3; ++c)
            QCOMPARE(w->RowIds[size_t(c + 2)], kChildren[c]);
        for (int r = 0; r < 6; ++r)
            QCOMPARE(w->Razv->IndicatorIds[size_t(r + 1)], kIndicators[r]);
        // The slot after the last indicator row holds 0, meaning "no indicator". Row 0 has no
        // indicator in the same way.
        QCOMPARE(w->Razv->IndicatorIds[7], 0);
        QCOMPARE(w->HF1->text(1, 1), QStringLiteral("Самостоятельно организует совместную игру со сверстниками"));
        // Each indicator group is one merged cell over its rows.
        QCOMPARE(w->HF1->text(1, 0), QStringLiteral("Общение и сотрудничество"));
        // Rows 1 to 3 share one group and rows 4 to 6 another, so each group cell spans 3 rows.
        QCOMPARE(w->HF1->rowSpan(1, 0), 3);
        QCOMPARE(w->HF1->text(4, 0), QStringLiteral("Безопасность и труд"));
        QCOMPARE(w->HF1->rowSpan(4, 0), 3);
        QVERIFY(w->Razv->Frame3->isVisible());
        QVERIFY(w->Razv->Text3->isReadOnly());
        QVERIFY(!w->Razv->Command3->isEnabled());

        // A direction without indicators for the age group gives an empty grid.
        run(QStringLiteral("DELETE * FROM ozenka WHERE IDO IN (81, 82, 83, 84, 85, 86)"));
        // After the indicators are deleted, a reload keeps only the header row, 1 row.
        w->LoadJournal();
        QCOMPARE(w->HF1->rows(), 1);
        // With no direction chosen the load stops and reports the missing direction in the status.
        w->Cm3->setCurrentIndex(-1);
        QCOMPARE(f_->statusTexts.last(), QStringLiteral("Ошибка: не выбрано направление развития детей."));
    }

    // Only points of the shown month and age group whose indicator is on the grid are drawn. The
    // checks show that group 7's header for the same month and age group is drawn too. May's
    // header and indicator 99 leave their cells empty.
    void storedResultsAreDrawn()
    {
        const int own = addHeader(4);
        addPoint(own, 10, 81, QStringLiteral("СК1"), QStringLiteral("Текст"), 1, 81);
        // Kind 2 without a short name is drawn as "Ч", as the check at (2, 3) expects.
        addPoint(own, 8, 82, QString(), QStringLiteral("Текст"), 2);          // no short name: the kind's
        addPoint(own, 9, 99, QStringLiteral("ХЭ1"), QStringLiteral("Текст"));  // indicator not shown
        // Child 9 sits in column 4 and indicator 83 in row 3, so this point is expected at (3, 4)
        // even though its header belongs to group 7.
        addPoint(addHeader(7), 9, 83, QStringLiteral("СК3"), QStringLiteral("Текст"));   // another group's journal
        addPoint(addHeader(4, kAgeGroup, 5), 10, 84, QStringLiteral("СК4"), QStringLiteral("Текст"));   // May
        frmHPos *w = open();
        QVERIFY(w);
        QCOMPARE(w->HF1->text(1, 2), QStringLiteral("СК1"));
        QCOMPARE(w->HF1->text(2, 3), QStringLiteral("Ч"));
        QCOMPARE(w->HF1->text(3, 4), QStringLiteral("СК3"));
        // Stored results are centred in their cells.
        QVERIFY(w->HF1->isCentered(1, 2));
        QCOMPARE(w->HF1->text(4, 2), QString());
        int filled = 0;
        // Counts non-empty cells over the result area, i.e. rows from 1 and columns from 2.
        // Exactly the three points above are expected, so the excluded ones drew nothing anywhere.
        for (int r = 1; r < w->HF1->rows(); ++r)
            for (int c = 2; c < w->HF1->cols(); ++c)
                filled += w->HF1->text(r, c).isEmpty() ? 0 : 1;
        QCOMPARE(filled, 3);
    }

    // AddBall stores a result for the current cell. It creates the month's header and staff rows
    // when missing and makes the result rank 1 in IDTEN, the recency order. Before the call the
    // ranks are 82→1, 83→2, 84→3 and 90→7. After AddBall(85) every non-zero rank moves up by one
    // and 85 takes rank 1: 85→1, 82→2, 83→3, 84→4, 90→8.
    void addBallStoresResultAndLeadsTheOrder()
    {
        // IDREZ - 81 gives ranks 1, 2, 3 for results 82, 83, 84.
        run(QStringLiteral("UPDATE REZ_OSV SET IDTEN = IDREZ - 81 WHERE IDREZ BETWEEN 82 AND 84"));   // ranks 1, 2, 3
        // A gap in the ranks (7 after 3) is kept; 90 only shifts to 8 and is not renumbered to 5.
        run(QStringLiteral("UPDATE REZ_OSV SET IDTEN = 7 WHERE IDREZ = 90"));
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 81, 3);
        w->Razv->AddBall(85);
        // The month's journal of the child's group, with the group's staff.
        const int header = number(QStringLiteral("select IDJR from j_razv where jmes=4 and jyear=2019 and IDTG=6 and IDG=4"));
        QVERIFY(header > 0);
        // The staff of group 4 (7 and 8) are copied to the new header. init emptied j_pers, so any
        // rows found here came from AddBall.
        QCOMPARE(rows(QStringLiteral("select IDP from j_pers where IDJR=%1 order by IDP").arg(header)),
                 (QList<QStringList>{{QStringLiteral("7")}, {QStringLiteral("8")}}));
        // RezOsvKr and RezOsv are filled from result 85's short and full name. IDB is expected to
        // equal the result key 85.
        QCOMPARE(rows(QStringLiteral("select IDCH, IDO, IDB, IDREZ, RezOsvKr, RezOsv from j_razv_point")),
                 (QList<QStringList>{{QStringLiteral("8"), QStringLiteral("81"), QStringLiteral("85"), QStringLiteral("85"),
                                      QStringLiteral("СК5"), QStringLiteral("Ребёнок доводит начатое дело до конца")}}));
        QCOMPARE(w->HF1->text(1, 3), QStringLiteral("СК5"));
        // The current cell stays on (1, 3) after the grid is redrawn.
        QCOMPARE(w->HF1->row(), 1);
        QCOMPARE(w->HF1->col(), 3);
        QCOMPARE(w->Razv->Text3->toPlainText(), QStringLiteral("Ребёнок доводит начатое дело до конца"));
        const QString ranks = QStringLiteral("select IDREZ, IDTEN from REZ_OSV where IDTEN <> 0 order by IDTEN");
        const QList<QStringList> expected{{QStringLiteral("85"), QStringLiteral("1")}, {QStringLiteral("82"), QStringLiteral("2")},
                                          {QStringLiteral("83"), QStringLiteral("3")}, {QStringLiteral("84"), QStringLiteral("4")},
                                          {QStringLiteral("90"), QStringLiteral("8")}};
        QCOMPARE(rows(ranks), expected);

        // The same result again: the first rank stays as it is; the header is reused.
        setCell(w, 82, 3);
        w->Razv->AddBall(85);
        QCOMPARE(rows(ranks), expected);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv")), 1);
        QCOMPARE(number(QStringLiteral("select count(*) from j_pers where IDJR=%1").arg(header)), 2);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv_point")), 2);

        // No result, or a cell without an indicator: nothing is stored.
        w->Razv->AddBall(0);
        // Row 0 is the header row, where IndicatorIds holds no indicator, so AddBall(86) stores
        // nothing there.
        w->HF1->setCell(0, 3);
        w->Razv->AddBall(86);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv_point")), 2);
    }

    // Indicator 81 gets fourteen extra results R02 to R15. The first chosenBefore of them have
    // ranks 1, 2, … and the rest rank 0. With 3 chosen, the ten offered entries are the
    // never-chosen СК1 and R05 to R10, followed by R02, R03, R04 in rank order; R11 to R15 do not
    // fit. With 11 chosen, only the ranked R02 to R11 are offered, in rank order.
    void popupOffersRecentResults_data()
    {
        QTest::addColumn<int>("chosenBefore");
        QTest::addColumn<QStringList>("offered");
        // Fifteen results of indicator 81: the sample's СК1 and fourteen more,
        // R02 to R15; the first chosenBefore of them were chosen, R02 last.
        QStringList neverChosen{QStringLiteral("СК1 - Ребёнок самостоятельно организует совместную игру со сверстниками")};
        for (int i = 5; i <= 10; ++i)
            neverChosen << QStringLiteral("R%1 - Результат %1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("three chosen") << 3
                                      << neverChosen + QStringList{QStringLiteral("R02 - Результат 02"),
                                                                   QStringLiteral("R03 - Результат 03"),
                                                                   QStringLiteral("R04 - Результат 04")};
        QStringList ranked;
        for (int i = 2; i <= 11; ++i)
            ranked << QStringLiteral("R%1 - Результат %1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("eleven chosen") << 11 << ranked;
    }

    void popupOffersRecentResults()
    {
        QFETCH(int, chosenBefore);
        QFETCH(QStringList, offered);
        // Rank i-1 for R0i while i-1 ≤ chosenBefore: with 3 chosen, R02→1, R03→2, R04→3 and all
        // later ones 0.
        for (int i = 2; i <= 15; ++i)
            run(QStringLiteral("INSERT INTO REZ_OSV (NAIM, KRAT_NAIM, IDTEN, IDTG, IDO) VALUES (\"Результат %1\", \"R%1\", %2, 6, 81)")
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(i - 1 <= chosenBefore ? i - 1 : 0));
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 81, 2);
        // Fills the shared popup directly, without showing it, and reads back the entries the
        // window made visible.
        w->Razv->fillResultPopup();
        QStringList shown;
        for (int i = 0; i < frame::kSharedPopupEntries; ++i)
            if (frame::SharedPopupEntry(i)->isVisible())
                shown << frame::SharedPopupEntry(i)->text();
        QCOMPARE(shown, offered);
        QVERIFY(!w->Razv->ResultPopupEmpty);
    }

    // A right press (button 2) shows the result popup. Choosing its first entry stores that
    // result, draws the short name and moves the result to rank 1. The test also covers an
    // indicator without results, digit keys and the name column.
    void rightPressStoresTheChosenResult()
    {
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 82, 2);
        popupChoice_ = 0;
        // popupChoice_ 0 makes the popup trigger its first entry, which sets core::PopupChoiceId
        // through the constructor's lookup.
        w->HF1_MouseDown(2);
        QCOMPARE(popupSeen_, QStringList{QStringLiteral("СК2 - Ребёнок разрешает споры словами, без помощи взрослого")});
        QCOMPARE(w->HF1->text(2, 2), QStringLiteral("СК2"));
        QCOMPARE(number(QStringLiteral("select IDREZ from j_razv_point where IDCH=10 and IDO=82")), 82);
        QCOMPARE(number(QStringLiteral("select IDTEN from REZ_OSV where IDREZ=82")), 1);
        // LastCellRow records the row of the last handled cell, 2 for indicator 82.
        QCOMPARE(w->Razv->LastCellRow, qint16(2));
        QVERIFY(w->Razv->Command3->isEnabled());

        // An indicator without target results for the age group: one empty entry, nothing stored.
        run(QStringLiteral("DELETE * FROM REZ_OSV WHERE IDO=83"));
        setCell(w, 83, 2);
        w->HF1_MouseDown(2);
        QCOMPARE(popupSeen_, QStringList{QString()});
        QVERIFY(w->Razv->ResultPopupEmpty);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv_point")), 1);

        // A digit stores the result that the popup offers at that place.
        setCell(w, 84, 2);
        // Digit 1 stores the popup's first entry, СК4 for indicator 84. Digit 2 finds no second
        // entry and stores no further point, so the count stays at 2.
        w->HF1_KeyDown('1');
        QCOMPARE(w->HF1->text(4, 2), QStringLiteral("СК4"));
        w->HF1_KeyDown('2');
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv_point")), 2);

        // The indicator's name cell shows the full name in the text popup.
        w->HF1->setCell(3, 1);
        w->HF1_MouseDown(1);
        QCOMPARE(popupSeen_, QStringList{w->HF1->text(3, 1)});
    }

    // The first left press on a result cell loads its stored text into the box and sets
    // core::ListParamId to the indicator and core::DevPresetId to the direction. A second press on
    // the same cell calls the record editor with the header, child and indicator and shows the
    // text the editor saved. The check on core::DevJournalText shows the window clears it after
    // taking the text.
    void leftPressLoadsThenOpensTheEditor()
    {
        const int header = addHeader(4);
        addPoint(header, 10, 81, QStringLiteral("СК1"), QStringLiteral("Сохраненный текст"));
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 81, 2);
        w->HF1_MouseDown(1);
        QCOMPARE(w->Razv->Text3->toPlainText(), QStringLiteral("Сохраненный текст"));
        QCOMPARE(editor_.shown, 0);
        QCOMPARE(core::ListParamId, 81);
        QCOMPARE(core::DevPresetId, kDirection);

        // The second press on the same cell opens the record editor for it.
        w->HF1_MouseDown(1);
        QCOMPARE(editor_.shown, 1);
        QCOMPARE(editor_.entry, header);
        QCOMPARE(editor_.child, 10);
        QCOMPARE(editor_.indicator, 81);
        QCOMPARE(editor_.preset, QStringLiteral("Сохраненный текст"));
        QCOMPARE(w->Razv->Text3->toPlainText(), QStringLiteral("Записано редактором"));
        QCOMPARE(core::DevJournalText, QString());

        // The last two child columns are no result cells: nothing loads or opens.
        w->Razv->Text3->setPlainText(QStringLiteral("x"));
        setCell(w, 81, 3);
        w->HF1_MouseDown(1);
        w->HF1_MouseDown(1);
        QCOMPARE(editor_.shown, 1);
        QCOMPARE(w->Razv->Text3->toPlainText(), QStringLiteral("x"));
    }

    // Two presses of the Add key on a cell act like the two left presses: the first loads and the
    // second opens the editor. The header and its two staff rows are created before the editor is
    // called, so they remain after a cancel. The box stays empty because the editor handed nothing
    // back.
    void editorOfAMonthWithoutJournalMakesOne()
    {
        frmHPos *w = open();
        QVERIFY(w);
        editor_.save = false;
        setCell(w, 84, 2);
        w->HF1_KeyDown(ui::vk::Add);
        w->HF1_KeyDown(ui::vk::Add);
        QCOMPARE(editor_.shown, 1);
        // Cancelled, yet the journal and its staff are there; the box is empty.
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv where IDG=4")), 1);
        QCOMPARE(number(QStringLiteral("select count(*) from j_pers where IDJR in (select IDJR from j_razv where IDG=4)")), 2);
        QCOMPARE(w->Razv->Text3->toPlainText(), QString());
    }

    void applyPresetsANewResultAndSavesAnEditedOne()
    {
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 85, 2);
        w->HF1_MouseDown(1);
        // A typed text for an empty cell: "Применить" opens the editor preset with it.
        w->Razv->Text3->setPlainText(QStringLiteral("  Свой текст  "));
        w->Razv->Command3->click();
        QCOMPARE(editor_.shown, 1);
        QVERIFY(editor_.presetOn);
        QCOMPARE(editor_.preset, QStringLiteral("Свой текст"));
        QCOMPARE(rows(QStringLiteral("select RezOsv from j_razv_point where IDO=85")),
                 QList<QStringList>{{QStringLiteral("Свой текст")}});

        // Editing the text of a stored result marks the caption; leaving the
        // cell asks, and Yes writes the text.
        const QString caption = w->windowTitle();
        // CellHasResult is set by hand so the window treats the box as showing a stored result.
        // Its edit then marks the caption with " *".
        w->Razv->CellHasResult = true;
        w->Razv->Text3->setPlainText(QStringLiteral("Исправленный текст"));
        QCOMPARE(w->windowTitle(), caption + QStringLiteral(" *"));
        {
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Сохранить изменения?"), ui::Button::Yes);
            setCell(w, 86, 2);
            w->HF1_MouseDown(1);
        }
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(rows(QStringLiteral("select RezOsv from j_razv_point where IDO=85")),
                 QList<QStringList>{{QStringLiteral("Исправленный текст")}});
    }

    // After the press in openWithTheBoxFocused, the Dev ids name the stored point: header, child
    // 10, indicator 81. Leaving the box by a mouse click on the grid opens the editor once and
    // clears ResultPopupEmpty.
    void leavingTheBoxAfterAPressOpensTheEditor()
    {
        frmHPos *w = openWithTheBoxFocused();
        QVERIFY(w);
        QVERIFY(w->Razv->CellHasResult);
        QCOMPARE(core::DevEntryId, number(QStringLiteral("select max(IDJR) from j_razv")));
        QCOMPARE(core::DevIndicatorId, 10);
        QCOMPARE(core::DevRowId, 81);
        // Set by hand so the check after leaving shows the handler resets it.
        w->Razv->ResultPopupEmpty = true;
        // A click on the grid leaves the box.
        w->HF1->setFocus(Qt::MouseFocusReason);
        QCOMPARE(editor_.shown, 1);
        QVERIFY(!w->Razv->ResultPopupEmpty);
    }

    // Only a real leaving of the result box runs its focus-lost handler: the
    // focus going to another control of the window by the mouse, Tab or
    // Shift+Tab. Its context menu, another window and a dialog coming up take
    // the focus for a while without leaving the box.
    void onlyARealLeavingOfTheBoxCounts_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("editorShown");
        QTest::newRow("click on the grid") << "click" << 1;
        QTest::newRow("Tab") << "tab" << 1;
        QTest::newRow("Shift+Tab") << "backtab" << 1;
        QTest::newRow("the box's context menu") << "menu" << 0;
        QTest::newRow("another window activated") << "window" << 0;
        QTest::newRow("a dialog comes up") << "dialog" << 0;
        QTest::newRow("the focus in another journal window") << "journal" << 0;
    }

    // The helper leaves the box focused with the editor not yet called. Each row then moves the
    // focus one way, and the editor count must be 1 for a real leaving and 0 otherwise.
    void onlyARealLeavingOfTheBoxCounts()
    {
        QFETCH(QString, how);
        QFETCH(int, editorShown);
        frmHPos *w = openWithTheBoxFocused();
        QVERIFY(w);
        QCOMPARE(editor_.shown, 0);
        QVERIFY(w->Razv->CellHasResult);

        QWidget other;
        QDialog dialog(w);
        QMenu menu(w->Razv->Text3);
        menu.addAction(QStringLiteral("Копировать"));
        // The other journal is created without a parent. Only the "journal" row hands it to the
        // MDI area, which then owns it.
        auto *otherJournal = new QWidget;
        auto *field = new QLineEdit(otherJournal);
        if (how == QLatin1String("click")) {
            w->HF1->setFocus(Qt::MouseFocusReason);
        } else if (how == QLatin1String("tab")) {
            QTest::keyClick(w->Razv->Text3, Qt::Key_Tab);
        } else if (how == QLatin1String("backtab")) {
            QTest::keyClick(w->Razv->Text3, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (how == QLatin1String("menu")) {
            menu.popup(w->Razv->Text3->mapToGlobal(QPoint(5, 5)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            menu.close();
        } else if (how == QLatin1String("window")) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else if (how == QLatin1String("dialog")) {
            dialog.setModal(true);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            dialog.close();
        } else {
            QMdiSubWindow *sub = f_->area().addSubWindow(otherJournal);
            // The pointer is cleared once the sub-window owns the widget, so the delete below does
            // not free it a second time.
            otherJournal = nullptr;
            sub->show();
            f_->area().setActiveSubWindow(sub);
            field->setFocus(Qt::MouseFocusReason);
            QVERIFY(field->hasFocus());
        }
        // Deletes the widget in every row except "journal", where the MDI area owns it.
        delete otherJournal;
        // Delivers pending focus events before the count is read, since focus changes from
        // activation arrive through the event queue.
        QCoreApplication::processEvents();
        QCOMPARE(editor_.shown, editorShown);
    }

    // Real key presses on a result cell with a stored result. "+" and "-" of
    // either keyboard and the unshifted "=" load the cell's result into the
    // box; a digit 1 to 9 stores that entry of the popup; Delete deletes the
    // result; Insert and Space only set the pointer state. Every other key,
    // "." "," and "%&'(" among them, does nothing.
    void realKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("outcome");
        // Each row holds the key, its modifiers as int, and the expected outcome: loads, stores,
        // deletes, left button, right button or nothing.
        const auto row = [](const char *name, Qt::Key key, Qt::KeyboardModifiers modifiers, const char *outcome) {
            QTest::newRow(name) << int(key) << int(modifiers) << QString::fromLatin1(outcome);
        };
        row("+", Qt::Key_Plus, Qt::ShiftModifier, "loads");
        row("=", Qt::Key_Equal, Qt::NoModifier, "loads");
        row("-", Qt::Key_Minus, Qt::NoModifier, "loads");
        row("keypad +", Qt::Key_Plus, Qt::KeypadModifier, "loads");
        row("keypad -", Qt::Key_Minus, Qt::KeypadModifier, "loads");
        row("1", Qt::Key_1, Qt::NoModifier, "stores");
        row("keypad 1", Qt::Key_1, Qt::KeypadModifier, "stores");
        row("0", Qt::Key_0, Qt::NoModifier, "nothing");
        row("Delete", Qt::Key_Delete, Qt::NoModifier, "deletes");
        row("keypad Delete", Qt::Key_Delete, Qt::KeypadModifier, "deletes");
        row("Insert", Qt::Key_Insert, Qt::NoModifier, "left button");
        row("Space", Qt::Key_Space, Qt::NoModifier, "right button");
        row(".", Qt::Key_Period, Qt::NoModifier, "nothing");
        row(",", Qt::Key_Comma, Qt::NoModifier, "nothing");
        row("keypad .", Qt::Key_Period, Qt::KeypadModifier, "nothing");
        row("keypad ,", Qt::Key_Comma, Qt::KeypadModifier, "nothing");
        row("%", Qt::Key_Percent, Qt::ShiftModifier, "nothing");
        row("&", Qt::Key_Ampersand, Qt::ShiftModifier, "nothing");
        row("'", Qt::Key_Apostrophe, Qt::NoModifier, "nothing");
        row("(", Qt::Key_ParenLeft, Qt::ShiftModifier, "nothing");
        row("_", Qt::Key_Underscore, Qt::ShiftModifier, "nothing");
        row("A", Qt::Key_A, Qt::NoModifier, "nothing");
        row("Enter", Qt::Key_Return, Qt::NoModifier, "nothing");
        row("Backspace", Qt::Key_Backspace, Qt::NoModifier, "nothing");
    }

    void realKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, outcome);
        // A kind-1 point of child 10 and indicator 81, with result 81 and text "Текст", so each
        // key's effect on the stored row can be seen.
        const int header = addHeader(4);
        addPoint(header, 10, 81, QStringLiteral("СК1"), QStringLiteral("Текст"), 1, 81);
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 81, 2);
        // Cleared so the test can check which button state, if any, the key set.
        w->LastMouseButton = 0;
        const QString point = QStringLiteral("select IDREZ, RezOsv from j_razv_point where IDCH=10 and IDO=81");
        QCOMPARE(rows(point), (QList<QStringList>{{QStringLiteral("81"), QStringLiteral("Текст")}}));
        // A real key click on the grid, so the grid's own key handling decides what HF1_KeyDown
        // sees. No key may open the editor.
        QTest::keyClick(w->HF1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(editor_.shown, 0);
        const QList<QStringList> after = rows(point);
        // Delete removes the point and empties the cell.
        if (outcome == QLatin1String("deletes")) {
            QVERIFY(after.isEmpty());
            QCOMPARE(w->HF1->text(1, 2), QString());
            return;
        }
        QCOMPARE(after.size(), 1);
        // The stored point now names the popup's first entry, and its full name from REZ_OSV is
        // both the stored text and the box's text.
        if (outcome == QLatin1String("stores")) {
            // The first entry of the popup, with its full name in the box.
            const QString name = rows(QStringLiteral("select NAIM from REZ_OSV where IDREZ=%1").arg(after[0][0])).value(0).value(0);
            QVERIFY(!name.isEmpty());
            QCOMPARE(after[0][1], name);
            QCOMPARE(w->Razv->Text3->toPlainText(), name);
            return;
        }
        QCOMPARE(after[0], (QStringList{QStringLiteral("81"), QStringLiteral("Текст")}));
        QCOMPARE(w->Razv->Text3->toPlainText(), outcome == QLatin1String("loads") ? QStringLiteral("Текст") : QString());
        // "loads" and "left button" expect state 1, "right button" expects 2, and every other
        // outcome expects 0. The stored row and the cell's "СК1" must stay unchanged in all of
        // these cases.
        const int button = outcome == QLatin1String("loads") || outcome == QLatin1String("left button") ? 1
                           : outcome == QLatin1String("right button")                               ? 2
                                                                                                    : 0;
        QCOMPARE(w->LastMouseButton, button);
        QCOMPARE(w->HF1->text(1, 2), QStringLiteral("СК1"));
    }

    // The first delete removes child 10's point but keeps the header, because child 8's point
    // remains. The second delete removes that last point, and with it the header and its staff
    // row. The third, on column 4, removes the point of another age group's header and leaves
    // j_razv empty.
    void deleteRemovesThePointAndAnEmptyJournal()
    {
        const int own = addHeader(4);
        addPoint(own, 10, 81, QStringLiteral("СК1"), QStringLiteral("а"));
        addPoint(own, 8, 81, QStringLiteral("СК1"), QStringLiteral("б"));
        run(QStringLiteral("INSERT INTO j_pers (IDP, IDJR) VALUES (7, %1)").arg(own));
        // Age group 3 instead of 6, same month and group 4. This header's point of child 9 and
        // indicator 82 lies under the key cell used last.
        const int other = addHeader(4, 3);   // another age group's journal of the month
        addPoint(other, 9, 82, QStringLiteral("СК2"), QStringLiteral("в"));
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 81, 2);
        // Passed to HF1_KeyDown as the key code; the checks that follow show the point being
        // removed.
        w->HF1_KeyDown(46);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv_point where IDJR=%1").arg(own)), 1);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv where IDJR=%1").arg(own)), 1);
        QCOMPARE(w->HF1->text(1, 2), QString());
        QCOMPARE(w->HF1->text(1, 3), QStringLiteral("СК1"));
        QCOMPARE(w->HF1->row(), 1);
        setCell(w, 81, 3);
        w->HF1_KeyDown(46);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv where IDJR=%1").arg(own)), 0);
        QCOMPARE(number(QStringLiteral("select count(*) from j_pers where IDJR=%1").arg(own)), 0);
        // A key cell that is no result cell still deletes; so does a point of another age group.
        setCell(w, 82, 4);
        w->HF1_KeyDown(46);
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv")), 0);
        // LastCellColumn records the column of the handled cell, 4 here.
        QCOMPARE(w->Razv->LastCellColumn, qint16(4));
    }

    // Three of child 10's indicators already hold a result with short name "Х". Filling the child
    // asks before replacing each one. Cancel for 82 keeps it (IDREZ 0, "Х"). No for 84 means
    // replace everywhere, so 85 is replaced without a second question. The empty 81, 83 and 86 get
    // their first results.
    void fillChildAsksBeforeReplacing()
    {
        frmHPos *w = open();
        QVERIFY(w);
        // The window is already open, so the header made here is found by the fill.
        addPoint(addHeader(4), 10, 82, QStringLiteral("Х"), QStringLiteral("старый"));
        addPoint(number(QStringLiteral("select max(IDJR) from j_razv")), 10, 84, QStringLiteral("Х"), QStringLiteral("старый"));
        addPoint(number(QStringLiteral("select max(IDJR) from j_razv")), 10, 85, QStringLiteral("Х"), QStringLiteral("старый"));
        w->HF1->setCell(1, 2);
        const QString question = QStringLiteral("Целевой ориентир уже заполнен. \"Да\" - заменить только в данном случае, "
                                                "\"Нет\" - заменять у всех показателей, \"Отмена\" - не заменять.");
        {
            ScriptedMessages messages;
            // Exactly two questions are expected. A third one would be left unanswered and fail
            // the scoped check.
            messages.expect(question, ui::Button::Cancel).expect(question, ui::Button::No);
            // The fill is reached through the keyFiltr button's menu, by the action named
            // "keyZapReb".
            for (QAction *a : w->button(QStringLiteral("keyFiltr"))->menu()->actions())
                if (a->objectName() == QLatin1String("keyZapReb"))
                    a->trigger();
        }
        QCOMPARE(rows(QStringLiteral("select IDO, IDREZ, RezOsvKr from j_razv_point where IDCH=10 order by IDO")),
                 (QList<QStringList>{{"81", "81", "СК1"}, {"82", "0", "Х"}, {"83", "83", "СК3"}, {"84", "84", "СК4"},
                                     {"85", "85", "СК5"}, {"86", "86", "СК6"}}));
        // All points go into the one existing header; no second header is created.
        QCOMPARE(number(QStringLiteral("select count(*) from j_razv")), 1);
        for (int r = 1; r <= 6; ++r)
            QVERIFY(!w->HF1->text(r, 2).isEmpty());
    }

    // A second result for indicator 83 makes the fill ask each child through the parameter dialog
    // (kind 10 while it runs). The first child takes the other result. The second closes the
    // dialog and gets nothing. The third presses OK without a choice, which brings the message "Не
    // выбран результат освоения." Only the first child's point is stored, and the kind returns to
    // 39.
    void fillIndicatorChoosesAmongSeveralResults()
    {
        run(QStringLiteral("INSERT INTO REZ_OSV (NAIM, KRAT_NAIM, IDTEN, IDTG, IDO) VALUES (\"Другой результат\", \"ДР\", 0, 6, 83)"));
        // The inserted result has the highest IDREZ, so max() returns its key.
        const int other = number(QStringLiteral("select max(IDREZ) from REZ_OSV"));
        frmHPos *w = open();
        QVERIFY(w);
        setCell(w, 83, 3);
        // The dialog: the first child gets the other result, the second
        // closes it, the third presses OK without a choice.
        QList<std::function<void()>> answers{
            [&] {
                QCOMPARE(core::CurrentKind, qint16(10));
                QCOMPARE(core::InputPrep.Combo5.items.size(), 2);
                QCOMPARE(core::InputPrep.caption, QStringLiteral("Выберите результат освоения"));
                core::InputChoiceId = qint32(other);
                core::DialogResultFlag = false;
            },
            [] {},
            [] { core::DialogResultFlag = false; }};
        // Each dialog call runs the next scripted answer. Calls past the three answers do nothing,
        // and answers.isEmpty() later proves all three were used.
        frame::RegisterService(frame::Service::ParameterDialog, [&] {
            if (!answers.isEmpty())
                answers.takeFirst()();
        });
        {
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Не выбран результат освоения."));
            w->Razv->FillIndicatorResults();
        }
        QVERIFY(answers.isEmpty());
        QCOMPARE(rows(QStringLiteral("select IDCH, IDREZ, RezOsvKr, RezOsv from j_razv_point")),
                 (QList<QStringList>{{"10", QString::number(other), "ДР", "Другой результат"}}));
        QCOMPARE(w->HF1->text(3, 2), QStringLiteral("ДР"));
        QCOMPARE(int(core::CurrentKind), int(core::KindDevelopmentJournal));

        // Row 0 has no indicator: nothing happens, no reload.
        w->HF1->setCell(0, 2);
        // Counts the "Готово" statuses, which appear once per load. An unchanged count shows the
        // grid was not reloaded.
        const int loads = int(f_->statusTexts.count(QStringLiteral("Готово")));
        w->Razv->FillIndicatorResults();
        QCOMPARE(int(f_->statusTexts.count(QStringLiteral("Готово"))), loads);
    }

    // Printing asks for the group and writes an xlsx file into the Документы folder. It posts 50%
    // and 100% progress statuses, reports the file name and starts one process that the fixture
    // records. The sheet is read back through Sheet, which needs the unzip tool. Rows 9 to 14 hold
    // the six indicators, and the legend begins two rows below, at row 16.
    void printWritesTheWorkbook()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(), "unzip missing");
        const int header = addHeader(4);
        run(QStringLiteral("INSERT INTO j_pers (IDP, IDJR) VALUES (8, %1)").arg(header));
        addPoint(header, 10, 81, QStringLiteral("СК1"), QStringLiteral("Ребёнок самостоятельно организует совместную игру со сверстниками"),
                 0, 81);
        addPoint(header, 8, 82, QStringLiteral("СК2"), QStringLiteral("Свой текст воспитателя"), 0, 82);
        frmHPos *w = open();
        QVERIFY(w);
        // The target folder is created first, because the print writes into it.
        QDir(ui::dataPath(QStringLiteral("Документы"))).mkpath(QStringLiteral("."));
        const QString file = QStringLiteral("Журнал развития Апрель 2019 г. Звёздочка.xlsx");
        {
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Печатать журнал по выбранной группе \"Звёздочка\"?"), ui::Button::Ok)
                .expect(QStringLiteral("Печатная форма журнала развития выполнена и сохранена в файле \"") + file
                        + QStringLiteral("\"."));
            w->bPrint_Click();
        }
        QCOMPARE(f_->statusTexts.last(), QStringLiteral("Печатная форма журнала развития выполнена."));
        QVERIFY(f_->statusTexts.contains(QStringLiteral("Идет создание печатной формы журнала. Выполнено: 50%")));
        QVERIFY(f_->statusTexts.contains(QStringLiteral("Идет создание печатной формы журнала. Выполнено: 100%")));
        const QString path = QDir(ui::dataPath(QStringLiteral("Документы"))).filePath(file);
        QCOMPARE(f_->env().processes().size(), 1);
        const Sheet sheet(path);
        // C1 to C4 hold the direction, the month, the age group with the quoted group, and the
        // staff member from j_pers (IDP 8).
        QCOMPARE(sheet.values.value(QStringLiteral("C1")), w->Cm3->currentText());
        QCOMPARE(sheet.values.value(QStringLiteral("C2")), QStringLiteral("Апрель 2019 г."));
        QCOMPARE(sheet.values.value(QStringLiteral("C3")), w->Cm2->currentText() + QStringLiteral(" \"Звёздочка\""));
        QCOMPARE(sheet.values.value(QStringLiteral("C4")), QStringLiteral("Тарасова Ирина Владимировна"));
        QCOMPARE(sheet.values.value(QStringLiteral("E5")), QStringLiteral("Морозов Кирилл"));
        QCOMPARE(sheet.values.value(QStringLiteral("G5")), QStringLiteral("Фёдорова Полина"));
        QCOMPARE(sheet.values.value(QStringLiteral("A9")), QStringLiteral("Общение и сотрудничество"));
        QCOMPARE(sheet.values.value(QStringLiteral("A12")), QStringLiteral("Безопасность и труд"));
        QCOMPARE(sheet.values.value(QStringLiteral("C9")), w->HF1->text(1, 1));
        QCOMPARE(sheet.values.value(QStringLiteral("E9")), QStringLiteral("СК1"));
        // The point with its own text, differing from result 82's name, is expected as "СК2 -
        // Откл1".
        QCOMPARE(sheet.values.value(QStringLiteral("F10")), QStringLiteral("СК2 - Откл1"));
        // Each area is checked on its own, so a failure names the missing area.
        for (const char *area : {"C1:D1", "C4:D4", "E5:E8", "G5:G8", "A9:B11", "A12:B14", "C9:D9", "C14:D14", "C17:E17"})
            QVERIFY2(sheet.merged.contains(QString::fromLatin1(area)), area);
        // The legend under the table, from the last row + 2.
        QCOMPARE(sheet.values.value(QStringLiteral("B16")), QStringLiteral("СК1"));
        QCOMPARE(sheet.values.value(QStringLiteral("C16")), QStringLiteral("Ребёнок самостоятельно организует совместную игру со сверстниками"));
        QCOMPARE(sheet.values.value(QStringLiteral("B17")), QStringLiteral("СК2"));
        // A string prefix check: column E (5) has a width starting with 15.
        QVERIFY(sheet.xml.contains(QStringLiteral("<col min=\"5\" max=\"5\" width=\"15")));

        // The next print of the same month and group takes a new name; Cancel prints nothing.
        {
            ScriptedMessages messages;
            // answer(Ok) confirms the first print's question without checking its text. The
            // expected message shows the clash with the existing file adds " (1)". The final
            // Cancel answers the second call's question, so no third file appears.
            messages.answer(ui::Button::Ok)
                .expect(QStringLiteral("Печатная форма журнала развития выполнена и сохранена в файле \"Журнал развития "
                                       "Апрель 2019 г. Звёздочка (1).xlsx\"."))
                .answer(ui::Button::Cancel);
            w->bPrint_Click();
            w->bPrint_Click();
        }
        // Exactly two files: the first print and the " (1)" copy.
        QCOMPARE(QDir(ui::dataPath(QStringLiteral("Документы"))).entryList(QDir::Files).size(), 2);
    }

    // With no indicators the grid has only its header row. Printing shows the "пуст" warning and
    // starts no process.
    void printOfAnEmptyGridWarns()
    {
        frmHPos *w = open();
        QVERIFY(w);
        run(QStringLiteral("DELETE * FROM ozenka WHERE IDO IN (81, 82, 83, 84, 85, 86)"));
        w->LoadJournal();
        ScriptedMessages messages;
        messages.expect(QStringLiteral("\"Журнал развития\" пуст. Сначала заполните журнал, после чего можно будет "
                                       "распечатать документ."));
        w->bPrint_Click();
        QCOMPARE(f_->env().processes().size(), 0);
    }

    // Builds a grid by hand with ResultKindCount 3. It has 1 + 16 + 3 = 20 rows and 2 + 16 + 3 + 1
    // = 22 columns, so C = 22 and R = 20. Row 1 holds one "Н" and fifteen "С" in columns 2 to 17.
    // UpdateResultPercentages(1, 2) writes row 1's shares into columns 20 (Н), 19 (С) and 18 (Ч).
    // It writes column 2's share into row 19, and the averages into row 19's summary cells.
    void percentagesOfTheResultKinds()
    {
        frmHPos *w = open();
        QVERIFY(w);
        // A grid with the three result kinds' summary rows and columns and a last column.
        w->Razv->ResultKindCount = 3;
        w->HF1->clearCells();
        w->HF1->setRows(1 + 16 + 3);
        w->HF1->setCols(2 + 16 + 3 + 1);
        for (int j = 2; j < 18; ++j)
            w->HF1->setText(1, j, j == 2 ? QStringLiteral("Н") : QStringLiteral("С"));
        // A figure in the summary row (19) under column 3, in the "Н" kind. It enters the average
        // of that row.
        w->HF1->setText(19, 3, QStringLiteral("12,5"));   // a figure of the first kind "Н"
        w->Razv->UpdateResultPercentages(1, 2);
        const int C = w->HF1->cols();
        const int R = w->HF1->rows();
        // 1 of 16 is 6.25, which rounds half to even to 6.2. 15 of 16 is 93.75, which rounds to
        // 93.8, shown with a decimal comma.
        QCOMPARE(w->HF1->text(1, C - 2), QStringLiteral("6,2"));    // Н: 1 of 16, halves to even
        QCOMPARE(w->HF1->text(1, C - 3), QStringLiteral("93,8"));   // С: 15 of 16
        QCOMPARE(w->HF1->text(1, C - 4), QStringLiteral("0"));      // Ч
        QVERIFY(w->HF1->cellFont(1, C - 2).bold());
        QCOMPARE(w->HF1->text(R - 1, 2), QStringLiteral("100"));    // column 2: one "Н"
        // The average of the "Н" row's figures 100 and 12,5: 12,5 enters as 12.
        QCOMPARE(w->HF1->text(R - 1, C - 2), QStringLiteral("56"));
    }
};

QTEST_MAIN(TestRazvJournal)
#include "tst_razvjournal.moc"
