// The import dialog "Импорт данных": it asks for a workbook, reads the rows
// of one directory from its active sheet into a list, checks them
// ("Проверка") and writes them into the directory's table ("OK").
#pragma once

#include "import/importindex.h"
#include "import/importlayout.h"
#include "platform/jet/jet.h"
#include "platform/ui/listview.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <map>

class QLabel;
class QPushButton;

namespace import {

class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);

    // Takes the kind from CurrentKind, asks for the workbook and reads its
    // active sheet into the list. False when the dialog is to close before
    // it is shown: the file choice was cancelled, or the workbook could not
    // be read (after saying so).
    bool Form_Load();

    // The check pass (true) or the write pass (false) over the list's rows.
    void RunImportPass(bool check);
    // Writes the history row of the group or child just added (kinds 3 and
    // 4); false when the database refused it.
    bool Ж_ТипГрупп1();

    ui::ListView *Спр = nullptr;
    QList<QLabel *> Label1;
    QPushButton *OKButton = nullptr;
    QPushButton *CheckIt = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *Команда2 = nullptr;

    int ImportKind = 0;
    ImportLayout Layout;
    ImportFieldInfo FieldInfo;

    qint16 SortColumn = 0;
    bool SortDescending = false;
    qint32 ImportRowKey = 0;
    qint32 ImportRowTargetId = 0;
    QDate ImportRowDate;

private:
    // The handlers of the buttons and of a click on a column header.
    void OKButton_Click();
    void CheckIt_Click();
    void CancelButton_Click();
    void Команда2_Click();
    void Спр_ColumnClick(int section);

    struct RowState;
    QString chooseWorkbook(bool *cancelled, int *filterIndex);
    void prepareList();
    bool readWorkbook(const QString &path);
    bool convertRow(jet::Recordset &rs, const QStringList &raw, RowState &state);
    void lookupColumn(jet::Recordset &rs, int i, const QString &text, RowState &state);
    void plainColumn(jet::Recordset &rs, int i, const QString &text, RowState &state);
    void uniqueness(const jet::Recordset &rs, int i, const QString &text, RowState &state);
    bool addMissingChildHistory(jet::Error *error);
    void finishCheck(int count);

    // What a pass looks names up in, each read by one query when the pass
    // first needs it and dropped when the pass ends.
    NameIndex &passIndex(const IndexQuery &query);
    IndexQuery uniqueIndexQuery(int i) const;
    bool resultsProgrammeExists();
    void addStoredRow(const jet::Recordset &rs);
    void endPass();
    std::map<QString, NameIndex> PassIndexes;
    ContainedNames PassAgeGroups;
    int PassResultsProgramme = -1;   // kind 65: whether the results' programme exists; -1 not read yet
};

// Shows the import dialog over the main window for CurrentKind, as the list
// window's import button asks; registered as frame::Service::WorkbookImport.
void RunWorkbookImport();
void registerWorkbookImport();

} // namespace import
