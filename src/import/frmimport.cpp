/*
 * Builds and runs the import dialog. The constructor lays out a row list, a status label and four
 * buttons, and Form_Load must run before the dialog is shown. Form_Load takes the kind from
 * CurrentKind and asks for a workbook, keeping its folder and filter in the settings. It reads the
 * field info when a database is open, sets the list's columns from the kind's layout and fills
 * rows from the active sheet. The buttons start the check or write pass, cancel, or open the
 * manual, and a header click sorts the list.
 */
#include "import/frmimport.h"

#include "core/userfile.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listsort.h"
#include "core/manual.h"
#include "core/registry.h"
#include "import/sheetreading.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"
#include "platform/xls/workbook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace import {

namespace {

// Settings section where the last workbook folder and filter index are kept between imports.
const QString kSection = QStringLiteral("User");
const QString kFilter = QStringLiteral("Таблица Microsoft Excel (*.xls)");

// VB's "subscript out of range", which a kind without a layout ends in.
constexpr int kErrSubscript = 9;

// Shows a fixed prefix, then the error number and description, with only an OK button.
void unexpectedError(int number, const QString &description)
{
    ui::messageBox(QStringLiteral("Произошла непредвиденная ошибка: ") + QString::number(number) + QLatin1Char(' ')
                       + description,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

} // namespace

frmImport::frmImport(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Импорт данных"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Sizes are given in twips and converted to pixels, and the fixed size keeps the dialog from
    // being resized.
    setFixedSize(ui::twipsToPixels(QSize(9270, 5760)));

    Спр = new ui::ListView(this);
    Спр->setObjectName(QStringLiteral("Спр"));
    Спр->setFixedSize(ui::twipsToPixels(QSize(9255, 5055)));
    Спр->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Спр->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The header reports a zero-based section, which Спр_ColumnClick shifts before sorting.
    connect(Спр->header(), &QHeaderView::sectionClicked, this, &frmImport::Спр_ColumnClick);

    auto *status = new QLabel(this);
    status->setObjectName(QStringLiteral("Label1_0"));
    status->setFixedSize(ui::twipsToPixels(QSize(9135, 255)));
    status->setStyleSheet(QStringLiteral("color: darkblue;"));
    // The label is kept as Label1[0], where Form_Load writes the row count.
    Label1.append(status);

    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(ui::twipsToPixels(QSize(1215, 315)));
        // With auto-default off, a focused button does not take over Enter, so only OKButton stays
        // the default.
        b->setAutoDefault(false);
        return b;
    };
    OKButton = button(QStringLiteral("OK"), "OKButton");
    OKButton->setDefault(true);
    CheckIt = button(QStringLiteral("Проверка"), "CheckIt");
    CancelButton = button(QStringLiteral("Отмена"), "CancelButton");
    Команда2 = button(QStringLiteral("Помощь"), "Команда2");
    connect(OKButton, &QPushButton::clicked, this, &frmImport::OKButton_Click);
    connect(CheckIt, &QPushButton::clicked, this, &frmImport::CheckIt_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmImport::CancelButton_Click);
    connect(Команда2, &QPushButton::clicked, this, &frmImport::Команда2_Click);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {OKButton, CheckIt, CancelButton, Команда2})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, ui::twipsToPixels(60, Qt::Vertical));
    layout->addWidget(Спр);
    layout->addWidget(status);
    layout->addLayout(buttons);
}

QString frmImport::chooseWorkbook(bool *cancelled, int *filterIndex)
{
    // Falls back to the data folder and to filter index "1" when nothing has been saved yet.
    const QString folder = ui::getSetting(kSection, QStringLiteral("frmImpFile"), ui::dataFolder());
    *filterIndex = ui::getSetting(kSection, QStringLiteral("frmImpFltr"), QStringLiteral("1")).toInt();
    QFileDialog dialog(frame::MainWindow(), QStringLiteral("Импорт"), folder, kFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The one filter is the only one to select, whatever index was kept.
    dialog.selectNameFilter(kFilter);
    *cancelled = ui::execModal(&dialog) != QDialog::Accepted;
    if (*cancelled)
        return {};
    *filterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    const QStringList files = dialog.selectedFiles();
    // An empty result is reported by Form_Load as "no file name chosen".
    return files.isEmpty() ? QString() : files.first();
}

void frmImport::prepareList()
{
    // The list is hidden while columns and rows are built, and readWorkbook shows it again.
    Спр->hide();
    // Column 0 comes before one column per layout field, so layout field i lands in list column
    // i+1.
    QStringList captions{QStringLiteral("Сортировка")};
    QList<Qt::Alignment> alignments{Qt::AlignLeft};
    for (int i = 0; i < Layout.size(); ++i) {
        captions.append(Layout.ImportCaptions.at(i));
        const int a = Layout.ImportAlignments.at(i);
        // Alignment code 1 is right, 2 is centred, and any other value is left.
        alignments.append(a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    Спр->setColumns(captions, alignments);
    const double width = Спр->width();
    for (int i = 0; i < Layout.size(); ++i) {
        const double divisor = Layout.ImportWidthDivisors.at(i);
        // A list width of 620 px with divisor 4 gives a 155 px column, while a divisor of zero or
        // below gives width 0, which hides the column.
        Спр->setColumnWidth(i + 1, divisor > 0 ? int(std::lround(width / divisor)) : 0);
    }
}

bool frmImport::readWorkbook(const QString &path)
{
    xls::Error error;
    const std::unique_ptr<xls::Workbook> book = xls::Workbook::open(path, &error);
    if (!book) {
        unexpectedError(error.number, error.description);
        return false;
    }
    // An empty layout is reported as error 9 before any row is read.
    if (Layout.isEmpty()) {
        unexpectedError(kErrSubscript, QStringLiteral("Индекс выходит за пределы допустимого диапазона"));
        return false;
    }
    const QList<QStringList> rows = ReadImportRows(book->activeSheet(), ImportKind, Layout, FieldInfo);
    for (const QStringList &row : rows)
        Спр->addRow(QStringList{QString()} + row);
    Спр->show();
    return true;
}

bool frmImport::Form_Load()
{
    // The kind is captured once, and later passes use ImportKind even if CurrentKind changes.
    ImportKind = core::CurrentKind;
    Layout = ImportLayoutOf(ImportKind);

    bool cancelled = false;
    int filterIndex = 1;
    const QString path = chooseWorkbook(&cancelled, &filterIndex);
    if (cancelled)
        return false;
    if (path.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Не было выбрано имя файла."), ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    if (!core::UserFileAllowed(path))
        return false;
    // The folder and filter are saved only after the file has passed every check above.
    ui::saveSetting(kSection, QStringLiteral("frmImpFile"), QFileInfo(path).absolutePath());
    ui::saveSetting(kSection, QStringLiteral("frmImpFltr"), QString::number(filterIndex));

    if (core::Db)
        FieldInfo = ReadImportFieldInfo(Layout, core::KindTables(ImportKind), *core::Db);
    prepareList();
    // The sheet is read only under filter index 1; otherwise the list keeps its columns with no
    // rows, and the count shows 0.
    if (filterIndex == 1 && !readWorkbook(path))
        return false;

    Label1[0]->setText(QStringLiteral("Строк: ") + QString::number(Спр->rowCount())
                       + QStringLiteral(". Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
    frame::SetStatusText(QStringLiteral("Данные загружены в окно диалога."));
    return true;
}

void frmImport::OKButton_Click()
{
    RunImportPass(false);
}

void frmImport::CheckIt_Click()
{
    RunImportPass(true);
}

void frmImport::CancelButton_Click()
{
    reject();
}

void frmImport::Команда2_Click()
{
    core::OpenUserManual();
}

// Clicking the same column again flips the direction, while a new column keeps the current
// direction.
void frmImport::Спр_ColumnClick(int section)
{
    // Header indexes count from 1; the first (hidden) column does not sort.
    const int index = section + 1;
    if (index < 2)
        return;
    if (index == SortColumn)
        SortDescending = !SortDescending;
    SortColumn = qint16(index);
    core::SortListByColumn(Спр, index, SortDescending, core::SortText, 0);
}

void RunWorkbookImport()
{
    frmImport dialog(frame::MainWindow());
    // When Form_Load returns false, the stack dialog is destroyed without ever being shown.
    if (dialog.Form_Load())
        ui::execModal(&dialog);
}

void registerWorkbookImport()
{
    frame::RegisterService(frame::Service::WorkbookImport, RunWorkbookImport);
}

} // namespace import
