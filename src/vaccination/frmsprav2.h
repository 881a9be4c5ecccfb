// The vaccination editor FrmSprav2: one vaccination of the directory of
// vaccinations (kind 18, table priviv) in three fields, with the list of its
// vaccines (med_priv joined to meds) below them. The list window opens it
// for add, edit and copy; the vaccine rows are edited in the record editor.
#pragma once

#include "platform/jet/jet.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <set>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolBar;

namespace ui {
class ComboBox;
class ListRow;
class ListView;
} // namespace ui

namespace vaccination {

// One field of the editor's layout.
struct VaccinationField {
    QString caption;
    int widthFactor = 2;   // in units of UnitWidth
    int controlType = 0;   // 0 text, 1 list, 4 memo
    QString databaseField;
    int sizeOrList = 0;    // the maximum length, or the list code of a list
    int locked = 0;        // 1: read-only
    int inputClass = 0;
    int requirement = 0;   // 0 optional, 1 required, 2 required and unique
};

class FrmSprav2 : public QDialog {
    Q_OBJECT
public:
    explicit FrmSprav2(QWidget *parent = nullptr);
    ~FrmSprav2() override;

    // The load: reads CurrentKind, RecordId, CopyMode and GroupId and builds
    // the fields. False when the vaccination is gone: the message has been
    // shown and the window is not to be shown.
    bool load();

    // The activation: the row-action menu, the status panel, the list.
    void Form_Activate();
    // The toolbar and popup commands by button key.
    void Toolbar1_ButtonClick(const QString &key);
    // Checks and stores the vaccination (and, for a copy, its vaccines).
    void SaveVaccination();

    // The control of field i (nullptr outside the layout).
    QWidget *GetFieldControl(int i) const;
    void FocusNextField(int i);
    void MarkChanged();

    // The vaccine list and its commands.
    void FillVaccinesList();
    void ShowListStatus();
    void AddRow();
    void EditRow();
    void CopyRow();
    void DeleteSelectedRows();
    // key: the number from ui::windowsKeyCode.
    void ListKeyDispatch(int key, Qt::KeyboardModifiers modifiers);

    QAction *toolbarButton(const QString &key) const;

    // Set true by SaveVaccination when it stored the row; callers clear it first.
    bool osbn = false;

    // Controls, by their design names.
    QToolBar *Toolbar1 = nullptr;
    QWidget *Frame2 = nullptr;
    QPushButton *Ok = nullptr;
    QFrame *Frame1 = nullptr;
    std::vector<QLabel *> Label1;
    std::vector<QLineEdit *> Text1;        // text fields by field index (nullptr elsewhere)
    std::vector<ui::ComboBox *> Cm1;       // list fields
    std::vector<QPlainTextEdit *> Text2;   // memo fields
    ui::ListView *Спр2 = nullptr;
    QMenu *mnuDSS = nullptr;

    // Form-level state.
    int kind = 0;
    qint32 VaccinationId = 0;
    bool IsChanged = false;
    bool IsLoading = false;
    bool IsReadOnly = false;   // the database refused to edit the row
    std::vector<VaccinationField> FieldLayout;
    int FieldCount = 0;
    int RowInColumn = 0;
    int ColumnIndex = 0;
    int MaxRows = 0;
    int LabelAreaWidth = 2500;
    int UnitWidth = 2200;

    // The type of the last save while the program runs: a new vaccination's
    // type list starts with it.
    static qint32 LastTypeId;

protected:
    // Puts the stored row into edit mode; false when the database refuses.
    virtual bool lockRecord(jet::Recordset &recordset);

    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildWindow();
    void fillLayout();
    void LayoutFields();
    void placeLabel(int i);
    void loadStoredValue(int i, QWidget *control);
    void sizeWindow();
    bool QueryUnload();
    int fieldIndexOf(const QObject *widget) const;
    QString tag(const QWidget *control) const;
    void connectFieldEvents(int i);
    void listChoice(int i);
    void listTyped(int i);
    void leaveText(int i);
    bool checkFields();
    bool storeVaccination(qint32 *newKey);
    void becomeReadOnly();
    bool saveFirst(const QString &question, bool asked);
    void reselectAfterSave(bool keepSelection);
    void OpenRowEditor();
    void selectSingleRow(ui::ListRow *row);
    qint32 rowKey(const ui::ListRow *row) const;
    std::set<qint32> listedKeys() const;

    std::unique_ptr<jet::Recordset> record_;
};

// Shows the editor modally for the hand-over values the caller has just set
// (CurrentKind 18, RecordId, CopyMode, GroupId). Returns DialogResultFlag;
// RecordId then holds the vaccination's key and GroupId its type.
bool OpenVaccinationEditor(QWidget *parent = nullptr);

} // namespace vaccination
