// The stock document editor frmPFSch: one order, receipt, expense or
// write-off of medicines (kinds 23 to 26) or one dispensary registration
// (kind 61), as a header built from the kind's descriptor above the list of
// the document's lines. Lines are edited in the record editor, which this
// window opens through the frame's record-editor service.
//
// The caller sets CurrentKind, RecordId, DocumentId (= RecordId), CopyMode
// and CopySourceId, then shows the editor with OpenStockDocumentEditor()
// (stockeditor.h). When the editor closes RecordId holds the document's key.
#pragma once

#include "platform/jet/jet.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace ui {
class ComboBox;
class DatePicker;
class ListRow;
class ListView;
} // namespace ui

namespace stock {

// Control-type codes of the header descriptor.
enum HeaderType : int { HtText = 0, HtList = 1, HtCheck = 2, HtDate = 3, HtTime = 6 };

// The header descriptor and the line columns of one kind: parallel arrays,
// one entry per header field or list column.
struct DocumentLayout {
    QStringList HeaderCaptions;
    QVector<int> HeaderWidthFactors;
    QVector<int> HeaderTypes;
    QStringList HeaderFields;
    QVector<int> HeaderLengths;
    QVector<int> HeaderLocked;
    QVector<int> HeaderRequired;
    QVector<int> HeaderInputClasses;

    QStringList LineCaptions;
    QStringList LineFields;
    QVector<int> LineWidthDivisors;
    QVector<int> LineMinWidths;
    QVector<int> LineAlignments;

    // The statement that reopens an existing header row; empty for kind 61.
    QString HeaderSql;
};

// The layout of a document kind (23 to 26, 61); empty for any other kind.
DocumentLayout LayoutOf(int kind, qint32 recordId);

// The lines statement of a kind for a document; the kind's empty statement
// while the key is below 1.
QString LinesSql(int kind, qint32 documentId);

class frmPFSch : public QDialog {
    Q_OBJECT
public:
    explicit frmPFSch(QWidget *parent = nullptr);
    ~frmPFSch() override;

    // The form's load. False when the editor must not be shown: the document
    // was not found, or a new write-off was abandoned.
    bool load();

    // Refills the lines list and the sum label.
    void ref();

    // --- Form state
    int FormKind = 0;
    QString sq1;
    std::unique_ptr<jet::Recordset> HeaderRecordset;
    std::unique_ptr<jet::Recordset> LinesRecordset;
    bool IsLoading = false;
    bool IsChanged = false;
    bool IsHeaderSaved = false;
    bool IsOpenedAsCopy = false;
    bool IsLineCopyDeclined = false;
    bool IsClosingSilently = false;
    bool IsReadOnly = false;
    DocumentLayout Layout;

    // --- Controls. Header field k owns element k of the array its type
    // selects; the other arrays hold nullptr at k.
    QToolBar *Toolbar1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QWidget *Frame3 = nullptr;
    std::vector<QLabel *> Label1;
    std::vector<QLineEdit *> Text1;
    std::vector<ui::ComboBox *> Cm1;
    std::vector<QCheckBox *> Ch1;
    std::vector<ui::DatePicker *> DT1;
    ui::ListView *Спр = nullptr;
    QLabel *Summa = nullptr;
    QWidget *Frame4 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text4 = nullptr;
    QWidget *Frame2 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *bCancel = nullptr;
    QPushButton *bPrint = nullptr;

    QAction *toolbarButton(const QString &key) const;
    QString Tag(const QWidget *control) const;

    // --- Operations
    void MarkChanged();
    int FieldIndexByCaption(const QString &caption) const;
    QString NextDocNumber() const;
    void FillDocNumber();
    // Validates and writes the header; DialogResultFlag tells the outcome.
    void SaveHeader();
    // The OK command: checks, saves and sets the document's status; true
    // when the window was closed.
    bool OKButton_Click();
    void Toolbar1_ButtonClick(const QString &key);
    void AddLine();
    void EditLine();
    void CopyLine();
    void DeleteSelectedLines();
    void DeleteAllLines();
    void Form_Activate();
    // Closing through "Отмена", Esc or the close box, with the save question.
    void bCancel_Click();

    // The header field's control (any type); nullptr when it has none.
    QWidget *HeaderControl(int k) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void buildToolbar();
    void BuildHeaderControls();
    // False when the window is to close before it is shown.
    bool CompleteLoad();
    bool AutomaticWriteOff();
    void CopyLines();
    void SetCaption();
    void Form_Resize();
    void placeSumma();
    void showSum(double sum);
    void showStoredSum();
    void setTag(QWidget *control, const QString &tag);
    void connectHeaderControl(int k);
    void Cm1_Click(int k);
    void Ch1_Click(int k);
    void GroupChanged();
    bool SaveFirst();
    bool refuseField(const QString &text, QWidget *focus, bool critical = false);
    bool FieldChecks();
    bool RegistrationRules();
    bool WriteHeader();
    bool ApproveChecks();
    bool WriteStatus(bool executed);
    void openCurrentLine(bool copy);
    void OpenLineEditor();
    QString currentRowText(int fromEnd) const;
    void selectOnly(ui::ListRow *row);
    ui::ListRow *rowByLineKey(qint32 key) const;
    bool queryUnload();
    void Unload();
    void closeWindow(int result);
    void showNotOpened(const QString &caption);
    // "Печать": the stored document as its paper form.
    void bPrint_Click();
    // "Меню" and "Меню-требование" of the print button's menu.
    void PrintMenu(bool requisition);
    void saveError(const jet::Error &error);
    // Commits the transaction when ok, else rolls it back and shows the
    // save error; returns whether the changes are stored.
    bool endTransaction(bool ok, jet::Error failure);
    // After a rolled-back first write: the document has no row again.
    void forgetUnsavedHeader();

    bool closingAllowed_ = false;
};

} // namespace stock
