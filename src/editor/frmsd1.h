// The record editor frmSD1: the modal dialog in which one record of almost
// every directory and journal is added, viewed, changed or copied, and which
// also serves as the small parameter dialogs of kinds 34, 51 and 101 and the
// development mark of kind 100. It has no fixed fields: its load takes the
// kind's FieldLayout and builds one caption and one control per field.
//
// The caller sets CurrentKind, RecordId, CopyMode and the hand-over values of
// its kind, and shows the editor with OpenRecordEditor() (recordeditor.h).
#pragma once

#include "editor/fieldlayout.h"
#include "editor/placement.h"
#include "platform/jet/jet.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace ui {
class ComboBox;
class DatePicker;
class YearSpinner;
} // namespace ui

namespace editor {

class frmSD1 : public QDialog {
    Q_OBJECT
public:
    explicit frmSD1(QWidget *parent = nullptr);
    ~frmSD1() override;

    // The form's load: opens the record, builds and fills the fields, sets
    // the caption. False when the record was not found: the message has been
    // shown and the editor must not be shown.
    bool load();

    // --- The editor's state, shared by the load, the save and the field rules
    int EditorKind = 0;
    QString RecordSql;
    std::unique_ptr<jet::Recordset> RecordRs;
    std::unique_ptr<jet::Recordset> ScratchRs;
    // The reads of the list cascades and the write-off balance query.
    std::unique_ptr<jet::Recordset> CascadeRecordset;
    QString CaptionText;
    bool IsModified = false;
    bool IsLoading = false;
    bool IsReadOnly = false;
    bool WasDismissed = false;
    qint32 GroupIdAtLoad = 0;
    QDate DateAtLoad;

    FieldLayout Layout;
    FormGeometry Geometry;

    // --- The field controls: field i owns element i of one array; the other
    // arrays hold nullptr at i. Label1 holds every field's caption label.
    std::vector<QLabel *> Label1;
    std::vector<QLineEdit *> Text1;
    std::vector<ui::ComboBox *> Cm1;
    std::vector<QCheckBox *> Ch1;
    std::vector<ui::DatePicker *> DT1;       // date fields
    std::vector<QTimeEdit *> DT1Time;        // time fields
    std::vector<QPlainTextEdit *> Text2;
    std::vector<ui::YearSpinner *> Text3;
    std::vector<QLabel *> Label3;
    // The value each control showed when the load finished (see setTag).
    std::vector<QString> Tags;

    QFrame *Frame1 = nullptr;
    QPushButton *Ok = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *Команда2 = nullptr;   // "Помощь"
    QPushButton *Command1 = nullptr;   // "Заполнить": hidden, no action

    // --- Field access -------------------------------------------------------
    int fieldCount() const { return Layout.size(); }
    // The first field whose caption equals the text, ignoring letter case; 0 when none.
    int FieldIndexByCaption(const QString &caption) const;
    // The control of field i (nullptr for a heading or a password).
    QWidget *FieldControl(int i) const;
    QString Tag(int i) const;
    void setTag(int i, const QString &tag);

    // Values as the field shows them.
    QString fieldText(int i) const;          // text, memo, year, list text, info line, date/time text
    int listIndex(int i) const;              // -1 when nothing is chosen or no list
    qint32 listKey(int i) const;             // the chosen item's key, 0 when none
    QDate dateValue(int i) const;            // null when empty or no date field
    bool isChecked(int i) const;

    void setFieldText(int i, const QString &text);
    void setFieldDate(int i, const QDate &date);
    void setFieldEnabled(int i, bool enabled);
    bool isFieldEnabled(int i) const;
    void setChecked(int i, bool checked);
    // SelectByKey: chooses the first item whose key equals the key; sets the
    // tag to its index when setTag. False (nothing changed) when no item has it.
    bool SelectByKey(int i, qint32 key, bool setTag = true);
    void selectPosition(int i, int position);

    // --- Field rules the load applies (the user's edits run them too) -------
    void MarkModified();
    void FocusNextField(int i);
    void Cm1_Click(int i);
    void Cm1_Change(int i);
    // keyCode: the number from ui::windowsKeyCode.
    void Cm1_KeyDown(int i, int keyCode, Qt::KeyboardModifiers shift);
    void Cm1_GotFocus(int i);
    void Cm1_LostFocus(int i);
    void Ch1_Click(int i);
    void DT1_Change(int i);
    void DT1_GotFocus(int i);
    void DT1_LostFocus(int i);
    void Text1_Change(int i);
    void Text1_LostFocus(int i);
    void Text2_Change(int i);
    void Text3_Change(int i);
    // The proposed position in the sex list for the three names: 0 "жен",
    // 1 "муж", -1 when all three are empty.
    static int ОпределитьПол(const QString &surname, const QString &firstName, const QString &patronymic);
    void CheckDuplicateDiseases();
    void RefillBatchList(int vaccineListIndex);
    // Keeps a group's age-group history or a child's group history.
    void Ж_ТипГрупп();
    void DismissalEnabling();
    void ExaminationEnabling();
    void MedCheckEnabling();
    void ChildReleaseFields();
    void ChB(bool allSections, int index);
    void RefillChildrenOfGroup();
    void dateCnh();
    void ShowBirthDate(int listIndex, int textIndex);
    void ShowChildAge(int listIndex, int textIndex);
    void ShowStorageRowInfo(int batchListIndex);
    void ShowStockRemainder();
    void ExpiryDateDefault();

    // --- Saving and closing -------------------------------------------------
    // "OK", Ctrl+Enter: checks the record, writes it with its side effects in
    // one transaction and closes the editor. A refused or failed save leaves
    // the editor open with the user's input.
    void Ok_Click();
    // "Отмена" and Esc.
    void Cancel_Click();
    // "Помощь".
    void ShowHelp();
    // True when the pair of date fields is in order (or cannot be checked);
    // otherwise says so, focuses the second field and returns false.
    bool CheckDateOrder(int first, int second);

protected:
    // Puts the opened row into edit mode (the database's row lock); false
    // when the database refuses, and the editor then opens read-only.
    virtual bool lockRecord(jet::Recordset &recordset);
    // Stores the row in its recordset; tests replace it to make a store fail.
    virtual bool storeRow(jet::Recordset &recordset);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The load's steps (frmsd1.cpp).
    bool openRecord();
    void buildRecordSql();
    void buildFields();
    void applyGeometry();
    void finishLoad();
    void setCaptionText();
    void moveInitialFocus();
    void connectField(int i);
    bool isNewRecord() const;

    // Building one field of each type (fieldbuild.cpp).
    void buildText(int i);
    void buildDate(int i);
    void buildCheckBox(int i);
    void buildTime(int i);
    void buildMemo(int i);
    void buildYear(int i);
    void buildInfoLine(int i);
    void buildLabel(int i);
    QDate newRecordDate(int i) const;
    QDate storedRecordDate(int i, bool *setTagFromValue) const;

    // List fields (listfields.cpp).
    void buildList(int i);
    bool fillListOfKind(int i);
    bool presetFromOpener(int i);
    void loadStoredListValue(int i);
    void finalListPresets(int i);
    void fillList(int i, int code, bool useParameters, qint32 parameter1, qint32 parameter2);

    // The finishing steps (loadfinish.cpp).
    void developmentMarkRecord();
    void developmentMarkFinish();
    void vaccinationFieldsAtLoad();
    void kindStatesBeforeGeometry();
    void kindStatesAfterGeometry();

    // The stored value of the edited row's column; Null and *ok false when
    // there is no current row or no such column.
    jet::Value storedValue(const QString &column, bool *ok = nullptr) const;
    bool hasCurrentRow() const;

    QWidget *controlAt(int i) const;

    // The save (save.cpp, validation.cpp). runSave is true when the editor
    // was closed by it.
    bool runSave();
    bool earlyKindSteps(bool *ended);
    bool typedDatesTaken();
    bool futureDateQuestions();
    bool fieldLoop();
    bool fieldHook(int i);
    bool kindRulesAfterLoop();
    bool checkUnique(int i);
    bool refuse(const QString &text, int field);
    bool refuseOnWidget(const QString &text, QWidget *focus);
    bool queryFailed(const jet::Error &error);
    bool rowExists(const QString &sql, bool *exists);
    bool countRows(const QString &sql, int *count);
    bool lookup(const QString &sql, const QString &field, jet::Value *value);
    bool developmentMarkSave();
    bool olderDevelopmentMarkSave();
    void fillDaySave();
    bool seriesRequirement();
    bool percentageCheck();
    bool expenseQuestion();
    bool writeOffCheck();
    bool childRules(bool hook);
    bool vaccineRowRule();
    bool assessmentPeriodRule();
    bool fixedDayCostRule();
    bool vaccinationJournalRules();
    bool reactionRules();
    bool quarantineRules();
    bool parasiteRules();
    bool morbidityRules();
    bool staffRules();
    bool oneRowPerDayRules();
    bool wholeRecordDuplicate();
    bool dateOrderChecks();
    bool quartzPeriod();
    bool writeRecord(bool *stored);
    bool duplicateLineCheck(jet::Recordset &row, bool fresh);
    jet::Error writeFields(jet::Recordset &row);
    bool groupFirstAndLastRows();
    bool closingSteps(bool wrote, bool *stayOpen);
    bool attendanceRewrite(const QDate &oldFirst, const QDate &oldLast);
    bool historyStep();
    void closeEditor(bool saved);
    int fieldIndexOf(const QObject *widget) const;
    void installFieldFilters();
    QDate PeriodBefore1;
    QDate PeriodBefore2;
    bool InSave = false;

    // Kind 38's presets, set while its lists are built.
    qint32 PresetParamId = 0;
    qint32 PresetParamAreaId = 0;
    qint32 PresetParamAgeGroupId = 0;
    bool closingAllowed_ = false;
};

} // namespace editor
