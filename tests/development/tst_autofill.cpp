// "Заполнить": one mark per indicator of the chosen direction for the chosen
// child, in one assessment period and with one result type, as the fill
// parameter dialog answers; on the sample database, with the real dialog
// (frmInput) answered through the modal seam.
#include "devfixture.h"
#include "dialogs/frminput.h"
#include "dialogs/registerdialogs.h"
#include "platform/ui/combobox.h"
#include "platform/ui/modal.h"
#include "scriptedmessages.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using development::frmJrazv;

namespace {

// The only message the fill test expects with an information icon; every other expected message is
// checked against an exclamation icon, and fillCount grows by one only after this text.
const QString kDone = QStringLiteral("Автоматическое заполнение результатов освоения выполнено.");
// Expected when option 1 keeps cells that are already filled and none is left to write, as in the
// "filled cells kept" row; fillCount then stays unchanged.
const QString kNotDone = QStringLiteral("Автоматическое заполнение результатов освоения не было выполнено, попробуйте "
                                        "применить другие параметры.");
// The refusals test expects this and the next message before any parameter dialog appears, so
// dialog_->shown stays 0 and the mark count is unchanged.
const QString kNoChildren = QStringLiteral("Невозможно автоматически заполнить результат освоения у показателей, так "
                                           "как нет в группе детей!");
const QString kNoIndicators = QStringLiteral("Невозможно автоматически заполнить результат освоения у показателей, "
                                             "так как нет показателей развития!");
// Expected after the group's periods are deleted while a stored Combo4 month remains; the dialog
// then shows an empty period list.
const QString kNoPeriod = QStringLiteral("Невозможно автоматически заполнить результат освоения у показателей, так "
                                         "как у группы нет выбранного периода оценивания!");

// Answers the parameter dialog: the period and result type by their texts
// and the option, then OK; or Cancel. Keeps what the dialog showed.
class FillDialog {
public:
    // When set, answer records what the dialog showed and clicks Cancel without touching any
    // choice.
    bool cancel = false;
    // Period and result are matched against the entries with findText, so they must equal an
    // entry's text exactly.
    QString period;
    QString result;
    // Used as an index into Option2; the tests pass only 0 or 1.
    int option = 0;

    // Captured before any answer is set, so it holds the dialog's own preselection; option is -1
    // when neither radio button is checked.
    struct Seen {
        QString caption, okCaption;
        QList<core::ListItem> periods, results;
        int period = -1, result = -1, option = -1;
    };
    // Counts dialogs answered. The refusals test expects 0 because the form refuses before it
    // opens the dialog.
    int shown = 0;
    Seen seen;
    // The CurrentKind read while the dialog is open; after it closes, the tests expect the journal
    // kind again.
    qint16 kindSeen = 0;

private:
    // Pairs each entry's text with its key, so a test can check, for example, that "Сентябрь" is
    // keyed 9 and "Май" is keyed 5.
    static QList<core::ListItem> itemsOf(const ui::ComboBox *list)
    {
        QList<core::ListItem> items;
        for (int i = 0; i < list->count(); ++i)
            items.append({list->itemText(i), list->itemKey(i)});
        return items;
    }

    // Runs for each modal dialog shown while this object lives; a dialog of any other class fails
    // the test.
    void answer(QDialog *d)
    {
        auto *dialog = qobject_cast<dialogs::frmInput *>(d);
        // QVERIFY returns from answer on failure, so no button is clicked and nothing further is
        // recorded.
        QVERIFY(dialog);
        ++shown;
        kindSeen = core::CurrentKind;
        // Combo4 holds the periods and Combo3 the result types, in that order in Seen.
        seen = {dialog->windowTitle(), dialog->bPrint->text(), itemsOf(dialog->Combo4), itemsOf(dialog->Combo3),
                dialog->Combo4->currentIndex(), dialog->Combo3->currentIndex(),
                dialog->Option2[0]->isChecked() ? 0 : dialog->Option2[1]->isChecked() ? 1 : -1};
        if (cancel) {
            dialog->bCancel->click();
            return;
        }
        // The choices are set before OK, so the form reads them from the dialog.
        dialog->Combo4->setCurrentIndex(dialog->Combo4->findText(period));
        dialog->Combo3->setCurrentIndex(dialog->Combo3->findText(result));
        // Per the fill rows, option 0 replaces filled cells and option 1 keeps them.
        dialog->Option2[std::size_t(option)]->setChecked(true);
        // bPrint is the OK button; firstUseDialog checks its caption.
        dialog->bPrint->click();
    }

    // Held as a member, so its lifetime is the FillDialog's; init creates a new FillDialog for
    // each test and cleanup resets it.
    ui::ScopedModalHandler handler_{[this](QDialog *d) { answer(d); }};
};

// The marks of the child in the month and the direction, by indicator
// text: result type short name, target result key and text.
QList<QStringList> marksIn(int child, int month, const QString &direction)
{
    // Joins each mark through its journal row, period, indicator, result type, parameter and
    // direction, and filters by child, month and direction name. Rows come out sorted by indicator
    // name, so the expected lists in fill_data must follow the same order. Columns are oname,
    // shname, idrez and reztext.
    return DevFixture::rows(QStringLiteral(
                                "select o.oname, b.shname, p.idrez, p.reztext from j_razw_det_point as p, j_razw_det "
                                "as j, period_ozenki as po, ozenka as o, balls as b, param as pa, groupp_param as gp "
                                "where p.jrd=j.jrd and j.idch=%1 and po.idperoz=p.idperoz and po.mes=%2 and "
                                "o.ido=p.ido and b.idb=p.idb and pa.idpar=o.idpar and gp.idgp=pa.idgp and "
                                "gp.gpname=\"%3\" order by o.oname")
                                .arg(child)
                                .arg(month)
                                .arg(direction));
}

// The query must name its count column n.
int count(const QString &sql)
{
    return int(DevFixture::number(sql, QStringLiteral("n")));
}

} // namespace

// One fixture serves the whole run. Tests that write to the database wrap their changes in
// ScratchChanges so the changes are rolled back.
class TestJournalFill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void refusals_data();
    void refusals();
    void firstUseDialog();
    void storedAnswersPreselect();
    void fill_data();
    void fill();
    void cancelChangesNothing();
    void noDialogInThisVersion();

private:
    std::unique_ptr<DevFixture> fx_;
    std::unique_ptr<FillDialog> dialog_;
};

// registerParameterDialogs provides the ParameterDialog service that Command2 opens;
// noDialogInThisVersion clears it and then calls this again.
void TestJournalFill::initTestCase()
{
    fx_ = std::make_unique<DevFixture>();
    QVERIFY(fx_->isValid());
    dialogs::registerParameterDialogs();
}

// Forgetting the stored choices makes each test start from the dialog's defaults. Clearing
// statusTexts lets a test read only its own status lines.
void TestJournalFill::init()
{
    fx_->closeAll();
    DevFixture::forgetChoices();
    fx_->statusTexts.clear();
    dialog_ = std::make_unique<FillDialog>();
}

void TestJournalFill::cleanup()
{
    dialog_.reset();
    fx_->closeAll();
}

// The ParameterDialog service is cleared here because the fixture's destructor clears only the
// record editor service.
void TestJournalFill::cleanupTestCase()
{
    frame::RegisterService(frame::Service::ParameterDialog, {});
    fx_.reset();
}

// Each row gives an SQL change that leads to a refusal, the group to open, and the message
// expected.
void TestJournalFill::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");

    QTest::newRow("no children in the group")
        << "INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (3, 4, 1, #09/01/2020#)" << "Солнышко"
        << kNoChildren;
    QTest::newRow("no indicators of the direction for the age group")
        << "DELETE * FROM ozenka WHERE idpar IN (SELECT idpar FROM param WHERE idtg=1 AND idgp=2)" << "Капелька"
        << kNoIndicators;
}

// The journal opens with no child chosen. The real button is clicked, so its message goes through
// ScriptedMessages, which expects exactly the given text.
void TestJournalFill::refusals()
{
    QFETCH(QString, change);
    QFETCH(QString, group);
    QFETCH(QString, message);
    // Started before execute, so the row's change is undone when scratch goes out of scope.
    ScratchChanges scratch;
    QVERIFY(DevFixture::execute(change));
    frmJrazv *w = fx_->openOn(group, QStringLiteral("Познавательное развитие"), QString());
    QVERIFY(w);
    const int marks = count(QStringLiteral("select count(*) as n from j_razw_det_point"));
    {
        // The inner scope closes ScriptedMessages before the dialog and mark-count checks run.
        ScriptedMessages messages;
        messages.expect(message);
        w->Command2->click();
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    }
    QCOMPARE(dialog_->shown, 0);
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det_point")), marks);
}

// init has removed the stored choices, so the dialog opens on its first period, first result type
// and first option.
void TestJournalFill::firstUseDialog()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Капелька"), QStringLiteral("Познавательное развитие"),
                         QStringLiteral("Петрова Дарья"));
    QVERIFY(w);
    dialog_->cancel = true;
    w->Command2_Click();
    QCOMPARE(dialog_->shown, 1);
    // This is the kind in effect while the dialog is open, not the journal kind checked after it
    // closes.
    QCOMPARE(dialog_->kindSeen, qint16(2));
    QCOMPARE(dialog_->seen.caption, QStringLiteral("Заполнение результатов освоения"));
    QCOMPARE(dialog_->seen.okCaption, QStringLiteral("ОК"));
    // The group's periods as the table holds them, the result types by short name.
    QCOMPARE(dialog_->seen.periods.size(), 2);
    QCOMPARE(dialog_->seen.periods.at(0).text, QStringLiteral("Сентябрь"));
    QCOMPARE(dialog_->seen.periods.at(0).key, 9);
    QCOMPARE(dialog_->seen.periods.at(1).text, QStringLiteral("Май"));
    QCOMPARE(dialog_->seen.periods.at(1).key, 5);
    QCOMPARE(dialog_->seen.results.size(), 3);
    QCOMPARE(dialog_->seen.results.at(0).text, QStringLiteral("Н"));
    QCOMPARE(dialog_->seen.results.at(1).text, QStringLiteral("С"));
    QCOMPARE(dialog_->seen.results.at(2).text, QStringLiteral("Ч"));
    QCOMPARE(dialog_->seen.results.at(1).key, 3);
    QCOMPARE(dialog_->seen.period, 0);
    QCOMPARE(dialog_->seen.result, 0);
    QCOMPARE(dialog_->seen.option, 0);
}

// One FillDialog answers both openings. The first completes a fill, and the second is cancelled
// only to read what was preselected.
void TestJournalFill::storedAnswersPreselect()
{
    ScratchChanges scratch;
    frmJrazv *w = fx_->openOn(QStringLiteral("Капелька"), QStringLiteral("Познавательное развитие"),
                         QStringLiteral("Петрова Дарья"));
    QVERIFY(w);
    dialog_->period = QStringLiteral("Май");
    dialog_->result = QStringLiteral("Ч");
    dialog_->option = 1;
    {
        ScriptedMessages messages;
        messages.expect(kDone);
        w->Command2_Click();
    }
    // After OK with "Май", "Ч" and option 1, the settings hold Combo4 "5", Combo3 "2" and Option2
    // "1". The next opening shows period index 1, result index 2 and option 1.
    QCOMPARE(DevFixture::setting(QStringLiteral("Combo4")), QStringLiteral("5"));
    QCOMPARE(DevFixture::setting(QStringLiteral("Combo3")), QStringLiteral("2"));
    QCOMPARE(DevFixture::setting(QStringLiteral("Option2")), QStringLiteral("1"));
    // The next time the dialog opens on them, found by month and by key.
    dialog_->cancel = true;
    w->Command2_Click();
    QCOMPARE(dialog_->seen.period, 1);
    QCOMPARE(dialog_->seen.result, 2);
    QCOMPARE(dialog_->seen.option, 1);
}

// Setup SQL runs inside the test's transaction before the journal opens; marksOfChild is the
// child's total mark count across all periods after the fill.
void TestJournalFill::fill_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("childId");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("message");
    // The marks of the month afterwards, by indicator: short name and text
    // ("target" standing for the indicator's own target result).
    QTest::addColumn<QList<QStringList>>("marks");
    QTest::addColumn<int>("marksOfChild");

    // These indicator texts also key the grid rows through gridRow.
    const QString sizes = QStringLiteral("Различает предметы по величине: большой и маленький");
    const QString pyramid = QStringLiteral("Собирает пирамидку из трёх-четырёх колец");
    // The child starts with no journal row. The fill creates one and writes one mark per indicator
    // of the direction, two in all.
    QTest::newRow("child without a journal")
        << QStringList{} << "Капелька" << "Познавательное развитие" << "Петрова Дарья" << 5 << "Сентябрь" << "С" << 0
        << kDone
        << QList<QStringList>{{sizes, "С", "Ребёнок различает предметы по величине: большой и маленький"},
                              {pyramid, "С", "Ребёнок собирает пирамидку из трёх-четырёх колец"}}
        << 2;
    // Without a target result the mark takes the result type's full name.
    QTest::newRow("indicator without a target result")
        << QStringList{"DELETE * FROM REZ_OSV WHERE ido IN (SELECT ido FROM ozenka WHERE oname=\"" + pyramid + "\")"}
        << "Капелька" << "Познавательное развитие" << "Петрова Дарья" << 5 << "Май" << "Н" << 0 << kDone
        << QList<QStringList>{{sizes, "Н", "Ребёнок различает предметы по величине: большой и маленький"},
                              {pyramid, "Н", "Показатель не сформирован"}}
        << 2;
    const QString retell = QStringLiteral("Пересказывает знакомую сказку с помощью взрослого");
    const QString vowels = QStringLiteral("Чётко произносит гласные звуки");
    const QString poems = QStringLiteral("Читает наизусть короткие стихи");
    // Option 0 overwrites the child's September marks in place. Every cell gets "Н" with its
    // target text, and the total stays 30 because nothing is added.
    QTest::newRow("filled cells replaced")
        << QStringList{} << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << 2 << "Сентябрь" << "Н" << 0
        << kDone << QList<QStringList>{{retell, "Н", "target"}, {vowels, "Н", "target"}, {poems, "Н", "target"}}
        << 30;
    // Option 1 leaves all three filled cells as they were ("Ч", "С", "С"), so nothing is written
    // and kNotDone is shown.
    QTest::newRow("filled cells kept") << QStringList{} << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << 2
                                       << "Сентябрь" << "Н" << 1 << kNotDone
                                       << QList<QStringList>{{retell, "Ч", "target"},
                                                             {vowels, "С", "target"},
                                                             {poems, "С", "target"}}
                                       << 30;
    // ido 27 is the vowels mark removed, and ido 28 is the retelling mark with its own text.
    // Option 1 fills only the emptied cell, so the total goes from 29 back to 30.
    QTest::newRow("empty cells filled, others kept")
        << QStringList{"DELETE * FROM j_razw_det_point WHERE jrd=1 AND ido=27 AND idperoz=1",
                       "UPDATE j_razw_det_point SET reztext=\"своими словами\" WHERE jrd=1 AND ido=28 AND idperoz=1"}
        << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << 2 << "Сентябрь" << "Н" << 1 << kDone
        << QList<QStringList>{{retell, "Ч", "своими словами"}, {vowels, "Н", "target"}, {poems, "С", "target"}}
        << 30;
    // Replacing takes nothing of the old mark along.
    QTest::newRow("replaced mark loses its text")
        << QStringList{"UPDATE j_razw_det_point SET reztext=\"своими словами\", ofMan=1 WHERE jrd=1 AND ido=28 AND "
                       "idperoz=1"}
        << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << 2 << "Сентябрь" << "Ч" << 0 << kDone
        << QList<QStringList>{{retell, "Ч", "target"}, {vowels, "Ч", "target"}, {poems, "Ч", "target"}} << 30;
}

void TestJournalFill::fill()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, group);
    QFETCH(QString, direction);
    QFETCH(QString, child);
    QFETCH(int, childId);
    QFETCH(QString, period);
    QFETCH(QString, result);
    QFETCH(int, option);
    QFETCH(QString, message);
    QFETCH(QList<QStringList>, marks);
    // Setup and fill are both rolled back when the test ends.
    ScratchChanges scratch;
    for (const QString &sql : setup)
        QVERIFY2(DevFixture::execute(sql), qPrintable(core::Db->lastError().description));
    frmJrazv *w = fx_->openOn(group, direction, child);
    QVERIFY(w);
    // Counted before the fill to prove that only the chosen child's marks change.
    const int otherMarks = count(
        QStringLiteral("select count(*) as n from j_razw_det_point as p, j_razw_det as j where p.jrd=j.jrd and j.idch<>%1")
            .arg(childId));
    dialog_->period = period;
    dialog_->result = result;
    dialog_->option = option;
    const int fills = w->fillCount();
    {
        ScriptedMessages messages;
        messages.expect(message);
        // Clicking the button goes through its signal, unlike the direct Command2_Click calls in
        // other tests.
        w->Command2->click();
        QCOMPARE(messages.last().icon, message == kDone ? ui::Icon::Information : ui::Icon::Exclamation);
    }
    // After the dialog closes, CurrentKind is the journal again and DevMarkChildId holds the
    // chosen child.
    QCOMPARE(core::CurrentKind, qint16(core::KindDevelopmentJournal));
    QCOMPARE(core::DevMarkChildId, childId);
    QCOMPARE(w->fillCount(), fills + (message == kDone ? 1 : 0));

    // The data uses only these two periods, so any text other than "Май" maps to 9.
    const int month = period == QStringLiteral("Май") ? 5 : 9;
    const QList<QStringList> stored = marksIn(childId, month, direction);
    QCOMPARE(stored.size(), marks.size());
    for (int i = 0; i < marks.size(); ++i) {
        const QStringList &row = stored.at(i);
        QCOMPARE(row.at(0), marks.at(i).at(0));
        QCOMPARE(row.at(1), marks.at(i).at(1));
        // The indicator's target result for the group's age group, or none.
        const QString target = core::LookupValue(
                                   QStringLiteral("select r.idrez from REZ_OSV as r, ozenka as o, param as p where "
                                                  "r.ido=o.ido and o.idpar=p.idpar and r.idtg=p.idtg and o.oname=\"%1\"")
                                       .arg(row.at(0)),
                                   QStringLiteral("idrez"))
                                   .toString();
        QCOMPARE(row.at(2), target.isEmpty() ? QStringLiteral("0") : target);
        // "target" is resolved to the naim of that REZ_OSV row; any other expected text is
        // compared as it stands.
        const QString text = marks.at(i).at(2) == QLatin1String("target")
            ? core::LookupValue(QStringLiteral("select naim from REZ_OSV where idrez=") + target, QStringLiteral("naim"))
                  .toString()
            : marks.at(i).at(2);
        QCOMPARE(row.at(3), text);
        // The grid shows the stored marks.
        QCOMPARE(w->HF1->text(DevFixture::gridRow(w, row.at(0)), DevFixture::gridColumn(w, period)), row.at(1));
    }
    // The fill reuses or creates exactly one journal row for the child.
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det where idch=%1").arg(childId)), 1);
    // QTEST compares against the row's marksOfChild column.
    QTEST(count(QStringLiteral("select count(*) as n from j_razw_det_point as p, j_razw_det as j where p.jrd=j.jrd "
                               "and j.idch=%1")
                    .arg(childId)),
          "marksOfChild");
    // Other children's marks are untouched; replaced marks carry no criteria.
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det_point as p, j_razw_det as j where p.jrd=j.jrd "
                                  "and j.idch<>%1")
                       .arg(childId)),
             otherMarks);
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det_point as p, j_razw_det as j where p.jrd=j.jrd "
                                  "and j.idch=%1 and not p.ofMan is null")
                       .arg(childId)),
             0);
}

// Cancelling leaves the marks, the child's journal row count, fillCount and the Combo4 setting as
// they were. The answers are stored only on OK.
void TestJournalFill::cancelChangesNothing()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Капелька"), QStringLiteral("Познавательное развитие"),
                         QStringLiteral("Петрова Дарья"));
    QVERIFY(w);
    const int marks = count(QStringLiteral("select count(*) as n from j_razw_det_point"));
    const int fills = w->fillCount();
    dialog_->cancel = true;
    w->Command2->click();
    QCOMPARE(dialog_->shown, 1);
    // DialogResultFlag is true after Cancel.
    QCOMPARE(core::DialogResultFlag, true);
    QCOMPARE(core::CurrentKind, qint16(core::KindDevelopmentJournal));
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det_point")), marks);
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det where idch=5")), 0);
    QCOMPARE(w->fillCount(), fills);
    QCOMPARE(DevFixture::setting(QStringLiteral("Combo4")), QStringLiteral("<none>"));
}

void TestJournalFill::noDialogInThisVersion()
{
    ScratchChanges scratch;
    frmJrazv *w = fx_->openOn(QStringLiteral("Капелька"), QStringLiteral("Познавательное развитие"),
                         QStringLiteral("Петрова Дарья"));
    QVERIFY(w);
    // A group without periods leaves the stored month without a period of
    // the group: the fill refuses and writes nothing.
    QVERIFY(DevFixture::execute(QStringLiteral("DELETE * FROM period_ozenki WHERE idg=3")));
    DevFixture::storeSetting(QStringLiteral("Combo4"), QStringLiteral("9"));
    dialog_->period = QStringLiteral("Сентябрь");
    dialog_->result = QStringLiteral("С");
    {
        ScriptedMessages messages;
        messages.expect(kNoPeriod);
        w->Command2_Click();
    }
    QCOMPARE(dialog_->seen.periods.size(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det where idch=5")), 0);

    // A parameter dialog that does not open fills nothing and says so.
    frame::RegisterService(frame::Service::ParameterDialog, {});
    w->Command2_Click();
    // Registered again before the checks, so a failing comparison still leaves the service in
    // place for later tests.
    dialogs::registerParameterDialogs();
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Не удалось открыть окно \"Заполнение результатов освоения\"."));
    QCOMPARE(core::CurrentKind, qint16(core::KindDevelopmentJournal));
    QCOMPARE(count(QStringLiteral("select count(*) as n from j_razw_det where idch=5")), 0);
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestJournalFill)
#include "tst_autofill.moc"
