// The vaccination editor opens new, stored and copied vaccinations with
// their fields and vaccines; it saves, copies with the vaccines and refuses
// with its messages; it asks before closing; its vaccine list commands go
// through the record editor.
#include "vaccinationfixture.h"

#include "platform/ui/combobox.h"
#include "platform/ui/listview.h"
#include "scriptedmessages.h"
#include "vaccination/frmsprav2.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <QLabel>

using vaccination::FrmSprav2;

namespace {

// Closing with unsaved changes shows this question. "Да" saves and closes, "Нет" closes without
// saving, and "Отмена" keeps the window open, as closing_data scripts.
const QString kCloseQuestion = QStringLiteral(
    "Были внесены изменения. Сохранить и закрыть? \"Да\" – сохранить, \"Нет\" – не сохранять, \"Отмена\" – не "
    "выходить.");
// The add, edit and copy commands of the vaccine list ask this when the vaccination has no stored
// key yet. Delete asks with a different wording.
const QString kSaveFirst = QStringLiteral("Необходимо сохранить прививку. Продолжить?");

// Finds a vaccination key by its exact name in the fixture data.
qint32 vaccinationKey(const QString &name)
{
    return qint32(core::LookupValue(QStringLiteral("select * from priviv where pname=\"%1\"").arg(name),
                                    QStringLiteral("IDPR"))
                      .toInt());
}

// Names of the vaccines linked to the vaccination through med_priv. It is compared with the
// window's list, so both must come out in the same order.
QStringList vaccinesOf(qint32 idpr)
{
    return VaccinationFixture::column(
        QStringLiteral("SELECT mname from meds, med_priv where idpr=%1 and med_priv.idm = meds.idm").arg(idpr));
}

// Texts of column 1 of the vaccine list in row order, in the form vaccinesOf returns.
QStringList listed(const FrmSprav2 &w)
{
    QStringList names;
    for (int r = 0; r < w.Спр2->rowCount(); ++r)
        names << w.Спр2->row(r)->text(1);
    return names;
}

// A vaccination editor whose row the database refuses to edit.
class LockedEditor : public FrmSprav2 {
protected:
    // Refusing every lock makes saving a stored row behave as if another user were editing it.
    bool lockRecord(jet::Recordset &) override { return false; }
};

// Sets the globals the editor reads in load(): kind, record key (0 for a new vaccination), copy
// flag and GroupId as the type filter. The window is shown only when load() succeeds, and the
// result goes out through the optional loaded pointer.
template <typename Editor = FrmSprav2>
std::unique_ptr<Editor> openEditor(qint32 id, bool copy = false, qint32 type = 0, bool *loaded = nullptr)
{
    core::CurrentKind = core::KindVaccinations;
    core::RecordId = id;
    core::CopyMode = copy;
    core::GroupId = type;
    auto w = std::make_unique<Editor>();
    const bool ok = w->load();
    if (loaded)
        *loaded = ok;
    if (ok)
        w->show();
    return w;
}

} // namespace

class TestVaccinationEditor : public QObject {
    Q_OBJECT
private slots:
    // LastTypeId is static and survives between windows (see lastTypeCarriesOver), so it is reset
    // before every test to keep a type chosen in one test out of the next.
    void init() { FrmSprav2::LastTypeId = 0; }
    void opens_data();
    void opens();
    void missing_data();
    void missing();
    void firstVaccinationNameLocked();
    void saves_data();
    void saves();
    void secondSaveEditsSameRow();
    void refusals_data();
    void refusals();
    void closing_data();
    void closing();
    void refusedEditBecomesReadOnly();
    void fieldBehaviour();
    void rowCommandsNeedStoredVaccination_data();
    void rowCommandsNeedStoredVaccination();
    void addEditCopyRows_data();
    void addEditCopyRows();
    void vaccineListKeys_data();
    void vaccineListKeys();
    void deleteRows_data();
    void deleteRows();
    void lastTypeCarriesOver();
};

void TestVaccinationEditor::opens_data()
{
    QTest::addColumn<QString>("name");   // empty: a new vaccination
    QTest::addColumn<bool>("copy");
    QTest::addColumn<qint32>("groupId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("changed");

    // GroupId 2 picks the type directly. Key 9 matches no type, and with LastTypeId at 0 the list
    // shows "Реакция".
    QTest::newRow("new, type from the filter") << "" << false << qint32(2) << "Прививки: Новая прививка *" << "Прививка"
                                               << true;
    QTest::newRow("new, unknown type") << "" << false << qint32(9) << "Прививки: Новая прививка *" << "Реакция" << true;
    QTest::newRow("stored") << "Корь" << false << qint32(0) << "Прививки: Корь" << "Профилактическая прививка" << false;
    QTest::newRow("stored reaction") << "Манту" << false << qint32(2) << "Прививки: Манту" << "Реакция" << false;
    // A copy shows the source's name but counts as new: the title reads "Новая прививка *" and the
    // window starts changed.
    QTest::newRow("copy") << "Грипп" << true << qint32(0) << "Прививки: Новая прививка *" << "Прививка" << true;
}

void TestVaccinationEditor::opens()
{
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QFETCH(qint32, groupId);
    VaccinationFixture f;
    // The fixture's database must be usable, or no later check means anything.
    QVERIFY(f.isValid());
    // An empty name stands for a new vaccination with key 0; any other name must already exist.
    const qint32 id = name.isEmpty() ? 0 : vaccinationKey(name);
    QVERIFY(name.isEmpty() || id > 0);
    bool loaded = false;
    auto w = openEditor(id, copy, groupId, &loaded);
    QVERIFY(loaded);
    QTEST(w->windowTitle(), "title");
    QCOMPARE(w->Text1[0]->text(), name);
    QTEST(w->Cm1[1]->currentText(), "type");
    // New and copied vaccinations start changed because nothing of them is stored yet. A stored
    // one starts unchanged.
    QTEST(w->IsChanged, "changed");
    QCOMPARE(w->Label1[0]->text(), QStringLiteral("Наименование заболевания"));
    QCOMPARE(w->Label1[1]->text(), QStringLiteral("Тип прививки"));
    QCOMPARE(w->Label1[2]->text(), QStringLiteral("Примечание"));
    QCOMPARE(w->Спр2->headerText(1), QStringLiteral("Наименование вакцины"));
    QCOMPARE(listed(*w), id ? vaccinesOf(id) : QStringList());
    // Opening never counts as a save; the flag turns true only after a successful save.
    QVERIFY(!core::DialogResultFlag);
    // The row-action menu is visible while the editor is open. Closing, or a failed load, hides
    // it.
    QVERIFY(f.rowMenuVisible());
    // All five list commands are shown for new, stored and copied vaccinations alike.
    for (const char *key : {"keyAdd", "keyEdit", "keyCopy", "keyDel", "keyDelAll"})
        QVERIFY(w->toolbarButton(QLatin1String(key))->isVisible());
}

void TestVaccinationEditor::missing_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("word");
    QTest::newRow("edit") << false << "редактируемая";
    QTest::newRow("copy") << true << "копируемая";
}

void TestVaccinationEditor::missing()
{
    QFETCH(bool, copy);
    QFETCH(QString, word);
    VaccinationFixture f;
    // The gone record is reported once; nothing asks to save it.
    ScriptedMessages messages;
    // The message names the mode: "редактируемая" when editing and "копируемая" when copying.
    messages.expect(QStringLiteral("Не найдена ") + word + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
    bool loaded = true;
    // Key 99999 is not in the fixture, so load() fails and the window is never shown.
    auto w = openEditor(99999, copy, 0, &loaded);
    QVERIFY(!loaded);
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    // A failed load keeps RecordId as given but clears the copy flag.
    QCOMPARE(core::RecordId, 99999);
    QVERIFY(!core::CopyMode);
    QVERIFY(!f.rowMenuVisible());
}

void TestVaccinationEditor::firstVaccinationNameLocked()
{
    VaccinationFixture f;
    auto edit = openEditor(1);
    // Record 1's name cannot be edited in place, but a copy of it can be renamed.
    QVERIFY(edit->Text1[0]->isReadOnly());
    auto copy = openEditor(1, true);
    QVERIFY(!copy->Text1[0]->isReadOnly());
}

void TestVaccinationEditor::saves_data()
{
    QTest::addColumn<QString>("source");   // empty: a new vaccination
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("remark");

    // Surrounding blanks check that the name is trimmed before storing. The quoted name in the
    // next row checks that quotes survive the insert.
    QTest::newRow("new") << "" << false << "  Коклюш  " << 1 << "";
    QTest::newRow("new with remark") << "" << false << "Ротавирус \"РВ\"" << 2 << "по показаниям";
    QTest::newRow("edit") << "Корь" << false << "Корь (ЖКВ)" << 2 << "вторая доза";
    // Copying takes the source's vaccine links along to the new row.
    QTest::newRow("copy with vaccines") << "Гепатит А" << true << "Гепатит А, ревакцинация" << 2 << "";
}

void TestVaccinationEditor::saves()
{
    QFETCH(QString, source);
    QFETCH(bool, copy);
    QFETCH(QString, name);
    QFETCH(int, typeIndex);
    QFETCH(QString, remark);
    VaccinationFixture f;
    ScriptedMessages messages;
    const qint32 sourceId = source.isEmpty() ? 0 : vaccinationKey(source);
    const QStringList sourceVaccines = vaccinesOf(sourceId);
    const int before = f.count(QStringLiteral("select * from priviv"));
    auto w = openEditor(sourceId, copy);
    w->Text1[0]->setText(name);
    w->Cm1[1]->setCurrentIndex(typeIndex);
    w->Text2[2]->setPlainText(remark);
    // Typing marks the window changed and appends " *" to the title.
    QVERIFY(w->IsChanged);
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" *")));
    w->Ok->click();

    // A new or copied vaccination inserts one row under a new key, while an edit updates the
    // source row in place.
    const bool fresh = sourceId == 0 || copy;
    QCOMPARE(f.count(QStringLiteral("select * from priviv")), before + (fresh ? 1 : 0));
    QVERIFY(fresh ? w->VaccinationId != sourceId : w->VaccinationId == sourceId);
    const QString row = QStringLiteral("select * from priviv where idpr=%1").arg(w->VaccinationId);
    QCOMPARE(f.value(row, QStringLiteral("pname")), name.trimmed());
    // type_priv stores the index chosen in the type list.
    QCOMPARE(f.value(row, QStringLiteral("type_priv")), QString::number(typeIndex));
    QCOMPARE(f.value(row, QStringLiteral("comment")), remark);
    if (remark.isEmpty())
        QCOMPARE(f.count(row + QStringLiteral(" and comment is null")), 1);
    // The expected vaccines are the source's list for a copy, none for a new vaccination, and the
    // unchanged list for an edit.
    QCOMPARE(vaccinesOf(w->VaccinationId), copy ? sourceVaccines : (fresh ? QStringList() : sourceVaccines));
    QCOMPARE(vaccinesOf(sourceId), sourceVaccines);
    // Saving sets GroupId to the saved type.
    QCOMPARE(core::GroupId, typeIndex);
    QVERIFY(core::DialogResultFlag);
    QVERIFY(!w->IsChanged);
    // The copy flag is cleared after the first save, so a later save updates the new row.
    QVERIFY(!core::CopyMode);
    QVERIFY(!w->windowTitle().endsWith(QLatin1Char('*')));
    QCOMPARE(messages.shown().size(), 0);

    // Closing now asks nothing and hands the stored key back.
    w->close();
    // Closing hands the stored key back through RecordId.
    QCOMPARE(core::RecordId, w->VaccinationId);
    QVERIFY(!f.rowMenuVisible());
}

void TestVaccinationEditor::secondSaveEditsSameRow()
{
    VaccinationFixture f;
    auto w = openEditor(0);
    w->Text1[0]->setText(QStringLiteral("Клещевой энцефалит"));
    w->Cm1[1]->setCurrentIndex(1);
    w->Ok->click();
    const qint32 key = w->VaccinationId;
    QVERIFY(key > 0);
    // After saving, the title loses " *" but keeps "Новая прививка" rather than the stored name.
    QCOMPARE(w->windowTitle(), QStringLiteral("Прививки: Новая прививка"));
    w->Text1[0]->setText(QStringLiteral("Клещевой энцефалит (КЭ)"));
    // Any later edit marks the window changed again.
    QCOMPARE(w->windowTitle(), QStringLiteral("Прививки: Новая прививка *"));
    w->Ok->click();
    // The second save updates the row stored by the first: the key is the same and only one
    // matching row exists.
    QCOMPARE(w->VaccinationId, key);
    QCOMPARE(f.count(QStringLiteral("select * from priviv where pname like \"Клещевой*\"")), 1);

    // Saving without a change writes nothing and still counts as saved.
    core::DialogResultFlag = false;
    // The osbn flag is reset before the save and checked afterwards. A save with no changes leaves
    // it false yet still sets DialogResultFlag.
    w->osbn = false;
    w->SaveVaccination();
    QVERIFY(!w->osbn);
    QVERIFY(core::DialogResultFlag);
}

void TestVaccinationEditor::refusals_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("message");

    const QString fill = QStringLiteral("Необходимо обязательно заполнить поле \"Наименование заболевания\".");
    // The name is checked before the type, so an empty name with no type reports only the name.
    QTest::newRow("empty name, no type") << "" << false << "" << -1 << fill;
    QTest::newRow("blanks only") << "" << false << "   " << 1 << fill;
    QTest::newRow("no type") << "" << false << "Бешенство" << -1
                             << "Необходимо обязательно выбрать строку в списке \"Тип прививки\".";
    // The duplicate check ignores letter case, so "КОРЬ" clashes with the stored "Корь".
    QTest::newRow("duplicate in other case") << "" << false << "КОРЬ" << 1
                                             << "Значение \"КОРЬ\" поля \"Наименование заболевания\" уже имеется в другой "
                                                "строке справочника. Измените введенное значение.";
    // A copy is a different row, so keeping the source's name is a duplicate.
    QTest::newRow("copy under the source's name") << "Краснуха" << true << "Краснуха" << 1
                                                  << "Значение \"Краснуха\" поля \"Наименование заболевания\" уже имеется "
                                                     "в другой строке справочника. Измените введенное значение.";
    // The name is trimmed before the comparison: "корь " clashes with "Корь", and the message
    // quotes the trimmed text.
    QTest::newRow("renamed to another's name") << "Краснуха" << false << "корь " << 1
                                               << "Значение \"корь\" поля \"Наименование заболевания\" уже имеется в "
                                                  "другой строке справочника. Измените введенное значение.";
}

void TestVaccinationEditor::refusals()
{
    QFETCH(QString, source);
    QFETCH(bool, copy);
    QFETCH(QString, name);
    QFETCH(int, typeIndex);
    QFETCH(QString, message);
    VaccinationFixture f;
    const qint32 sourceId = source.isEmpty() ? 0 : vaccinationKey(source);
    const int before = f.count(QStringLiteral("select * from priviv"));
    auto w = openEditor(sourceId, copy);
    w->Text1[0]->setText(name);
    w->Cm1[1]->setCurrentIndex(typeIndex);
    const QString title = w->windowTitle();
    ScriptedMessages messages;
    messages.expect(message);
    w->osbn = false;
    w->Ok->click();
    // Every refusal is an exclamation message. osbn stays false, the window stays changed with its
    // title unchanged, the key stays the same, and no row is written.
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    QVERIFY(!w->osbn);
    QVERIFY(w->IsChanged);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->VaccinationId, sourceId);
    QCOMPARE(f.count(QStringLiteral("select * from priviv")), before);
    if (!source.isEmpty())
        QCOMPARE(f.value(QStringLiteral("select * from priviv where idpr=%1").arg(sourceId), QStringLiteral("pname")),
                 source);
}

void TestVaccinationEditor::closing_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("name");        // typed before closing; empty: nothing typed
    QTest::addColumn<int>("answer");          // the answer to the question; -1: no question
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("rowsAdded");

    const int yes = int(ui::Button::Yes);
    const int no = int(ui::Button::No);
    const int cancel = int(ui::Button::Cancel);
    QTest::newRow("new, no") << "" << false << "" << no << true << 0;
    QTest::newRow("new, cancel") << "" << false << "" << cancel << false << 0;
    // "Да" with an empty name fails the save with the name message, so the window stays open.
    QTest::newRow("new, yes with an empty name") << "" << false << "" << yes << false << 0;
    QTest::newRow("new, yes") << "" << false << "Бешенство" << yes << true << 1;
    // An unchanged stored vaccination closes without a question.
    QTest::newRow("stored, unchanged") << "Корь" << false << "" << -1 << true << 0;
    QTest::newRow("stored, changed, no") << "Корь" << false << "Корь 2" << no << true << 0;
    // A copy starts changed, so closing it asks even when nothing was typed.
    QTest::newRow("copy, no") << "Корь" << true << "" << no << true << 0;
}

void TestVaccinationEditor::closing()
{
    QFETCH(QString, source);
    QFETCH(bool, copy);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(int, rowsAdded);
    VaccinationFixture f;
    const qint32 sourceId = source.isEmpty() ? 0 : vaccinationKey(source);
    const int before = f.count(QStringLiteral("select * from priviv"));
    // GroupId 1 gives a new vaccination a type, so "Да" with a name can save.
    auto w = openEditor(sourceId, copy, 1);
    if (!name.isEmpty())
        w->Text1[0]->setText(name);
    // -5 is a marker showing whether closing handed a key back. Only a close that completes
    // overwrites it.
    core::RecordId = -5;
    ScriptedMessages messages;
    if (answer >= 0)
        messages.expect(kCloseQuestion, ui::Button(answer));
    if (answer == int(ui::Button::Yes) && name.isEmpty())
        messages.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Наименование заболевания\"."));
    w->close();
    QCOMPARE(w->isVisible(), !closes);
    if (answer >= 0) {
        // The close question offers "Да", "Нет" and "Отмена" with an exclamation icon.
        QCOMPARE(messages.shown().first().buttons, ui::Buttons::YesNoCancel);
        QCOMPARE(messages.shown().first().icon, ui::Icon::Exclamation);
    }
    QCOMPARE(f.count(QStringLiteral("select * from priviv")), before + rowsAdded);
    QCOMPARE(core::RecordId, closes ? w->VaccinationId : -5);
    if (closes) {
        QVERIFY(!core::CopyMode);
        // After "Да" the key is the newly stored row, found by the typed name. Otherwise it is the
        // source key, which is 0 for a new vaccination.
        QCOMPARE(w->VaccinationId, rowsAdded ? vaccinationKey(name) : sourceId);
    }
    // The row-action menu is hidden whenever closing was attempted.
    QVERIFY(!f.rowMenuVisible());
    // A window still open is closed with "Нет" so it does not outlive the test.
    if (!closes) {
        messages.expect(kCloseQuestion, ui::Button::No);
        w->close();
    }
}

void TestVaccinationEditor::refusedEditBecomesReadOnly()
{
    VaccinationFixture f;
    const qint32 id = vaccinationKey(QStringLiteral("Корь"));
    // A LockedEditor loads normally but fails the lock when saving.
    auto w = openEditor<LockedEditor>(id);
    w->Text1[0]->setText(QStringLiteral("Корь новая"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral(
        "Извините, но эта строка (или соседняя строка) данного справочника редактируется другим пользователем. "
        "Одновременное внесение изменений несколькими пользователями в одну строку может привести к порче данных. "
        "Попробуйте отредактировать строку в другое время. Сейчас возможен только просмотр."));
    w->osbn = false;
    // The refused lock shows its message and switches the window to read-only: the name can no
    // longer be edited, Ok is disabled and the stored name is unchanged.
    w->SaveVaccination();
    QVERIFY(!w->osbn);
    QVERIFY(w->IsReadOnly);
    QVERIFY(w->Text1[0]->isReadOnly());
    QVERIFY(!w->Ok->isEnabled());
    QCOMPARE(f.value(QStringLiteral("select * from priviv where idpr=%1").arg(id), QStringLiteral("pname")),
             QStringLiteral("Корь"));
    // Nothing can be stored, so closing asks nothing.
    w->close();
    QVERIFY(!w->isVisible());
    // Only the lock message was shown, so the read-only window closed without the close question
    // despite the typed name.
    QCOMPARE(messages.shown().size(), 1);
}

void TestVaccinationEditor::fieldBehaviour()
{
    VaccinationFixture f;
    auto w = openEditor(vaccinationKey(QStringLiteral("Корь")));
    QVERIFY(!w->IsChanged);
    // Choosing the type already chosen marks nothing; another one does, once.
    w->Cm1[1]->setCurrentIndex(w->Cm1[1]->currentIndex());
    QVERIFY(!w->IsChanged);
    w->Cm1[1]->setCurrentIndex(2);
    QVERIFY(w->IsChanged);
    QCOMPARE(w->windowTitle(), QStringLiteral("Прививки: Корь *"));
    w->Cm1[1]->setCurrentIndex(0);
    // Going back to the original type does not remove the change mark.
    QCOMPARE(w->windowTitle(), QStringLiteral("Прививки: Корь *"));

    // Leaving the name turns "." into ",".
    auto other = openEditor(vaccinationKey(QStringLiteral("Грипп")));
    // The name is only corrected when it loses focus, which needs an active window, so the test
    // waits for activation before moving focus.
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    other->Text1[0]->setFocus();
    other->Text1[0]->setText(QStringLiteral("Грипп (р.в.)"));
    other->Text2[2]->setFocus();
    QCOMPARE(other->Text1[0]->text(), QStringLiteral("Грипп (р,в,)"));

    // Enter in the name moves to the type list, in the type list to the remark.
    other->Text1[0]->setFocus();
    QTest::keyClick(other->Text1[0], Qt::Key_Return);
    // Focus may land either on the type list or on its line edit, depending on whether the combo
    // box is editable.
    QVERIFY(other->Cm1[1]->hasFocus() || other->Cm1[1]->lineEdit()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(other->Text2[2]->hasFocus());
    // Both windows were changed, so each close asks once; both questions are answered "Нет".
    ScriptedMessages messages({ui::Button::No, ui::Button::No});
    other->close();
    w->close();
    QCOMPARE(messages.shown().size(), 2);
}

void TestVaccinationEditor::rowCommandsNeedStoredVaccination_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");
    QTest::newRow("add") << "keyAdd" << kSaveFirst;
    QTest::newRow("edit") << "keyEdit" << kSaveFirst;
    QTest::newRow("copy") << "keyCopy" << kSaveFirst;
    QTest::newRow("delete") << "keyDel" << "Сначала необходимо сохранить прививку. Продолжить?";
}

void TestVaccinationEditor::rowCommandsNeedStoredVaccination()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    VaccinationFixture f;
    auto w = openEditor(0);
    w->Text1[0]->setText(QStringLiteral("Бешенство"));
    // The new vaccination has a name and a type but no stored key yet.
    w->Cm1[1]->setCurrentIndex(1);
    {
        // "Нет" leaves everything as it was.
        ScriptedMessages messages;
        messages.expect(question, ui::Button::No);
        w->Toolbar1_ButtonClick(command);
        // "Нет" is asked with a question icon, and neither opens the row editor nor stores the
        // vaccination.
        QCOMPARE(messages.last().icon, ui::Icon::Question);
        QCOMPARE(f.editorRuns, 0);
        QCOMPARE(w->VaccinationId, 0);
    }
    ScriptedMessages messages;
    messages.expect(question, ui::Button::Yes);
    // Copying right after the store finds an empty vaccine list and reports that instead of
    // opening the editor.
    if (command == QLatin1String("keyCopy"))
        messages.expect(QStringLiteral("Нет строк для копирования!"));
    w->Toolbar1_ButtonClick(command);
    // "Да" stores the vaccination first, so it has a key before the command goes on.
    QVERIFY(w->VaccinationId > 0);
    QCOMPARE(f.value(QStringLiteral("select * from priviv where idpr=%1").arg(w->VaccinationId), QStringLiteral("pname")),
             QStringLiteral("Бешенство"));
    // Only adding reaches the row editor: the stored vaccination has no rows yet.
    QCOMPARE(f.editorRuns, command == QLatin1String("keyAdd") ? 1 : 0);
    // The list command makes the vaccine list the active list view.
    QCOMPARE(core::ActiveListView.data(), w->Спр2);
    w->close();
}

void TestVaccinationEditor::addEditCopyRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("stores");       // the scripted row editor stores a row
    QTest::addColumn<bool>("copyMode");     // as the row editor finds it
    QTest::addColumn<QString>("selected");  // the vaccine selected afterwards

    // "Хаврикс" is the vaccine the scripted editor stores. A cancelled add leaves nothing
    // selected, and a cancelled edit keeps the second row selected.
    QTest::newRow("add") << "keyAdd" << true << false << "Хаврикс";
    QTest::newRow("add cancelled") << "keyAdd" << false << false << "";
    QTest::newRow("edit") << "keyEdit" << true << false << "Хаврикс";
    QTest::newRow("edit cancelled") << "keyEdit" << false << false << "second";
    QTest::newRow("copy") << "keyCopy" << true << true << "Хаврикс";
}

void TestVaccinationEditor::addEditCopyRows()
{
    QFETCH(QString, command);
    QFETCH(bool, stores);
    QFETCH(bool, copyMode);
    QFETCH(QString, selected);
    VaccinationFixture f;
    const qint32 id = vaccinationKey(QStringLiteral("Корь"));
    const qint32 added = qint32(core::LookupValue(QStringLiteral("select * from meds where mname=\"Хаврикс\""),
                                                  QStringLiteral("IDM"))
                                    .toInt());
    auto w = openEditor(id);
    QVERIFY(w->Спр2->rowCount() >= 2);
    // The second row is made current, so edit and copy act on it.
    w->Спр2->setCurrentItem(w->Спр2->row(1));
    const QString second = w->Спр2->row(1)->text(1);
    const qint32 secondKey = w->Спр2->row(1)->text(2).toInt();
    // GroupId 7 shows which commands pass it through unchanged: add and edit keep it, while copy
    // opens with 0.
    core::GroupId = 7;

    struct Seen {
        int kind = -1;
        qint32 recordId = -1;
        qint32 documentId = -1;
        bool copyMode = false;
        qint32 groupId = -1;
    } seen;
    // Scripted row editor: it records the globals it is opened with and reports stores through
    // DialogResultFlag. For an edit it relinks the second row's vaccine (RecordId is its idm) to
    // "Хаврикс"; for add and copy it inserts a new link.
    f.recordEditor = [&] {
        seen = {core::CurrentKind, core::RecordId, core::DocumentId, core::CopyMode, core::GroupId};
        core::DialogResultFlag = stores;
        if (!stores)
            return;
        if (command == QLatin1String("keyEdit"))
            VaccinationFixture::exec(QStringLiteral("update med_priv set idm=%1 where idpr=%2 and idm=%3")
                                         .arg(added)
                                         .arg(id)
                                         .arg(core::RecordId));
        else
            VaccinationFixture::exec(QStringLiteral("insert into med_priv (idpr, idm) values (%1, %2)").arg(id).arg(added));
        core::CurrentKind = 3;   // whatever the editor leaves, the window takes its own kind again
        if (command != QLatin1String("keyEdit"))
            core::RecordId = id;   // a new row hands back its vaccination
    };
    w->Toolbar1_ButtonClick(command);
    QCOMPARE(f.editorRuns, 1);
    QCOMPARE(seen.kind, int(core::KindVaccinations));
    // The vaccination's key reaches the row editor as DocumentId.
    QCOMPARE(seen.documentId, id);
    QCOMPARE(seen.copyMode, copyMode);
    // Add opens with RecordId 0, while edit and copy open with the key in column 2 of the current
    // row.
    QCOMPARE(seen.recordId, command == QLatin1String("keyAdd") ? 0 : secondKey);
    QCOMPARE(seen.groupId, command == QLatin1String("keyCopy") ? 0 : 7);
    // The window restores its own kind and clears the copy flag, whatever the row editor left.
    QCOMPARE(core::CurrentKind, qint16(core::KindVaccinations));
    QVERIFY(!core::CopyMode);
    // The list is reloaded from the database after the editor returns.
    QCOMPARE(listed(*w), vaccinesOf(id));
    const QList<ui::ListRow *> chosen = w->Спр2->selectedItems();
    if (selected.isEmpty()) {
        QVERIFY(chosen.isEmpty());
    } else {
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first()->text(1), selected == QLatin1String("second") ? second : selected);
    }
    // The row editor's outcome is not a save of the vaccination.
    QVERIFY(!core::DialogResultFlag);
    w->close();
    // Closing hands back the vaccination's key, not the key the row editor left in RecordId.
    QCOMPARE(core::RecordId, id);
}

void TestVaccinationEditor::vaccineListKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome");   // "editor", "delete" or ""
    const int keypad = int(Qt::KeypadModifier);
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << "editor";
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "editor";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << "editor";
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << "editor";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "delete";
    QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << keypad << "delete";
    // Shift+Delete on the list does nothing.
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "";
    // Keys whose Qt codes are the numbers of Insert, Delete and the arrows.
    QTest::newRow(".") << int(Qt::Key_Period) << 0 << "";
    QTest::newRow("keypad .") << int(Qt::Key_Period) << keypad << "";
    QTest::newRow("-") << int(Qt::Key_Minus) << 0 << "";
    QTest::newRow("%") << int(Qt::Key_Percent) << int(Qt::ShiftModifier) << "";
    QTest::newRow("(") << int(Qt::Key_ParenLeft) << int(Qt::ShiftModifier) << "";
    QTest::newRow("x") << int(Qt::Key_X) << 0 << "";
}

// Real key presses on the vaccine list: the editor opens, or the deletion
// asks, only for the keys of the list's commands.
void TestVaccinationEditor::vaccineListKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    VaccinationFixture f;
    const qint32 id = vaccinationKey(QStringLiteral("Корь"));
    auto w = openEditor(id);
    QVERIFY(w->Спр2->rowCount() >= 1);
    w->Спр2->setCurrentItem(w->Спр2->row(0));
    const QStringList before = vaccinesOf(id);
    // The editor is scripted to cancel, so no key changes the data.
    f.recordEditor = [] { core::DialogResultFlag = false; };
    {
        ScriptedMessages messages;
        if (outcome == QLatin1String("delete"))
            messages.expect(QStringLiteral("Удалить выделенную строку?"), ui::Button::No);
        // Each key goes to the list as a real key event, so the list's own key handling decides
        // the outcome.
        QTest::keyClick(w->Спр2, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(f.editorRuns, outcome == QLatin1String("editor") ? 1 : 0);
    // The vaccines never change: the deletion is answered "Нет" and the editor cancels.
    QCOMPARE(vaccinesOf(id), before);
    w->close();
}

void TestVaccinationEditor::deleteRows_data()
{
    QTest::addColumn<QList<int>>("rows");   // rows selected
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deleted");

    QTest::newRow("one") << QList<int>{0} << "Удалить выделенную строку?" << int(ui::Button::Yes) << 1;
    QTest::newRow("two") << QList<int>{0, 2} << "Удалить выделенные строки?" << int(ui::Button::Yes) << 2;
    QTest::newRow("none selected") << QList<int>{} << "Удалить выделенную строку?" << int(ui::Button::Yes) << 0;
    QTest::newRow("answered no") << QList<int>{1} << "Удалить выделенную строку?" << int(ui::Button::No) << 0;
}

void TestVaccinationEditor::deleteRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(int, deleted);
    VaccinationFixture f;
    const qint32 id = vaccinationKey(QStringLiteral("Краснуха"));
    // Two extra links make sure the list has at least three rows, enough for rows 0 and 2.
    VaccinationFixture::exec(QStringLiteral("insert into med_priv (idpr, idm) values (%1, 1)").arg(id));
    VaccinationFixture::exec(QStringLiteral("insert into med_priv (idpr, idm) values (%1, 2)").arg(id));
    auto w = openEditor(id);
    const QStringList before = listed(*w);
    QVERIFY(before.size() >= 3);
    // Only the rows given by the data row are selected. With none selected the singular question
    // is still asked, and "Да" deletes nothing.
    w->Спр2->clearSelection();
    QStringList gone;
    for (int r : rows) {
        w->Спр2->row(r)->setSelected(true);
        gone << w->Спр2->row(r)->text(1);
    }
    ScriptedMessages messages;
    messages.expect(question, ui::Button(answer));
    w->Toolbar1_ButtonClick(QStringLiteral("keyDel"));
    // The deletion question has "Нет" as its default button.
    QCOMPARE(messages.last().defaultButton, ui::Button::No);
    QStringList expected = before;
    if (answer == int(ui::Button::Yes)) {
        for (const QString &g : gone)
            expected.removeOne(g);
        // The status bar reports how many rows were deleted, 0 when none were selected.
        QCOMPARE(f.statusTexts.last(), QStringLiteral("Удалено строк: %1").arg(deleted));
    }
    QCOMPARE(listed(*w), expected);
    QCOMPARE(vaccinesOf(id), expected);
    if (deleted > 0)
        QCOMPARE(w->Спр2->selectedItems().size(), 1);
    w->close();
}

void TestVaccinationEditor::lastTypeCarriesOver()
{
    VaccinationFixture f;
    auto w = openEditor(vaccinationKey(QStringLiteral("Корь")));
    // Saving a stored vaccination with type index 2 sets LastTypeId.
    w->Cm1[1]->setCurrentIndex(2);
    w->Ok->click();
    w->close();
    // The next new vaccination starts with that type when the filter's key is no type.
    auto next = openEditor(0, false, 9);
    // Filter key 9 is no type, so the new window falls back to LastTypeId.
    QCOMPARE(next->Cm1[1]->currentText(), QStringLiteral("Прививка"));
    // The new window starts changed, so closing it asks; "Нет" closes it without saving.
    ScriptedMessages messages({ui::Button::No});
    next->close();
    // A stored reaction still shows its own type.
    auto reaction = openEditor(vaccinationKey(QStringLiteral("Манту")));
    QCOMPARE(reaction->Cm1[1]->currentText(), QStringLiteral("Реакция"));
    // The type list's Tag property holds the stored type as text, "0" for this reaction.
    QCOMPARE(reaction->Cm1[1]->property("Tag").toString(), QStringLiteral("0"));
}

QTEST_MAIN(TestVaccinationEditor)
#include "tst_vaccinationeditor.moc"
