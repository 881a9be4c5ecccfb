/*
 * Builds the dispensary journal's print-parameter dialog from the table SetupFields fills. Each
 * declared field becomes one row inside Frame1, with a label on the left and a list, check box or
 * text box in a fixed column; headings get only a bold label. The constructor reads CurrentKind
 * and DispPrintOneYear, builds the rows, widens the layout for long captions and places OK and
 * Cancel under the frame. On the first show the group and year lists are set from the DispPrint
 * values. OK writes the chosen group and year back, counts the rows its query selects and closes
 * with DispPrintOk true only when there are some.
 */
#include "dialogs/frmprintdisp.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/registry.h"
#include "dialogs/formsize.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dialogs {

namespace {

// All sizes here are twips, as Place takes them; the frame is 100 twips narrower than the form.
constexpr int kFormWidth = 3600;
constexpr int kLabelLeft = 120;
constexpr int kControlLeft = 1400;
constexpr int kButtonTop = 100;   // below the frame

// Top of a field row inside the frame, 360 twips apart: row 0 at 240, row 5 (Конец, the six-field
// layout's last) at 2040, ending at 2355 inside the 2500-high frame.
int rowTop(int row)
{
    return 240 + 360 * row;
}

} // namespace

frmPrintDisp::frmPrintDisp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintDisp"));
    setWindowTitle(QStringLiteral("Параметры печати "));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // 1
    core::DispPrintOk = false;
    // 2, 3
    built_ = false;
    oneYear_ = core::DispPrintOneYear;
    // The one-year layout's two rows end at 915 twips, so 1000 holds them; the four-year layout's
    // six rows need 2500.
    const int frameHeight = oneYear_ ? 1000 : 2500;
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Place(Frame1, 0, 0, kFormWidth - 100, frameHeight);
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    // Neither is the form's default button.
    for (QPushButton *b : {OK, Cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // 4
    kind_ = quint8(core::CurrentKind);
    // kind_ must be set first: SetupFields leaves the table empty for any other kind, which gives
    // an empty frame and an OK that does nothing.
    SetupFields();
    // 5
    buildFields();
    // 6
    const int widen = labelOverflow();
    // The buttons sit 100 twips below the frame and move right by the same overflow as the frame,
    // so they stay aligned with it.
    Place(OK, 1005 + widen, frameHeight + kButtonTop, 1215, 315);
    Place(Cancel, 2325 + widen, frameHeight + kButtonTop, 1215, 315);
    // startYearChanged does nothing until this point.
    built_ = true;

    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
    // The close box and Esc count as "Отмена": no print for a dialog the
    // user walked away from.
    connect(this, &QDialog::rejected, this, [] { core::DispPrintOk = false; });
    // Height is frame, button and a 600-twip margin: the four-year layout gives 2500 + 315 + 600 =
    // 3415 twips; width is 3600 plus any overflow.
    SetFormSize(this, QSize(kFormWidth + widen, frameHeight + 315 + 600));
}

frmPrintDisp::~frmPrintDisp() = default;

// The group list is always row 0, which buildFields fills with its all-groups entry first and OK
// reads through Cm1.front(). The one-year layout adds only the year list. The four-year layout
// adds two status checks, a heading and start and end years, the end list locked so that only
// startYearChanged moves it.
void frmPrintDisp::SetupFields()
{
    fields_.clear();
    if (kind_ != core::KindDispensaryJournal)
        return;
    fields_.append({QStringLiteral("Группа"), 2, List, core::LsGroups, false});
    if (core::DispPrintOneYear) {
        fields_.append({QStringLiteral("Год"), 2, List, core::LsRegistrationYears, false});
        return;
    }
    fields_.append({QStringLiteral("Актуальные"), 2, CheckBox, 0, false});
    fields_.append({QStringLiteral("Снятые с учета"), 2, CheckBox, 0, false});
    fields_.append({QStringLiteral("Период"), 2, Heading, 0, false});
    fields_.append({QStringLiteral("Начало"), 2, List, core::LsRegistrationYears, false});
    fields_.append({QStringLiteral("Конец"), 2, List, core::LsDeregistrationYears, true});
}

// An unknown caption also gives 0, the group field's index; indexOf keeps -1 for the helpers
// below.
int frmPrintDisp::FieldIndexByCaption(const QString &caption) const
{
    return qMax(0, indexOf(caption));
}

int frmPrintDisp::indexOf(const QString &caption) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_.at(i).caption.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Every control vector gets one slot per field, null where the field has another kind of control,
// so one index from indexOf addresses all four. Heading rows get a label and no control.
void frmPrintDisp::buildFields()
{
    const std::size_t count = std::size_t(fields_.size());
    Label1.assign(count, nullptr);
    Text1.assign(count, nullptr);
    Cm1.assign(count, nullptr);
    Ch1.assign(count, nullptr);
    QWidget *previous = nullptr;
    for (int r = 0; r < fields_.size(); ++r) {
        const FieldDecl &d = fields_.at(r);
        const std::size_t i = std::size_t(r);
        QWidget *control = nullptr;
        if (d.controlKind == TextBox) {
            auto *text = new QLineEdit(Frame1);
            text->setObjectName(QStringLiteral("Text1_%1").arg(r));
            text->setReadOnly(d.locked);
            // For a text box listCode is the maximum length; 0 keeps QLineEdit's default.
            if (d.listCode > 0)
                text->setMaxLength(d.listCode);
            Place(text, kControlLeft, rowTop(r), d.widthFactor * 1000, 315);
            Text1[i] = text;
            control = text;
        } else if (d.controlKind == List) {
            auto *list = new ui::ComboBox(Frame1);
            list->setObjectName(QStringLiteral("Cm1_%1").arg(r));
            list->setEnabled(!d.locked);
            Place(list, kControlLeft, rowTop(r), d.widthFactor * 1000, 315);
            if (r == 0)
                core::FillList(list, d.listCode, false, 0, false, core::KindVaccinationJournal);   // "Все" first
            else
                core::FillList(list, d.listCode);
            // Each list starts on its first item; preselect may move it on the first show.
            if (list->count() > 0)
                list->setCurrentIndex(0);
            Cm1[i] = list;
            control = list;
        } else if (d.controlKind == CheckBox) {
            auto *check = new QCheckBox(Frame1);
            check->setObjectName(QStringLiteral("Ch1_%1").arg(r));
            // Status checks start ticked, so by default both current and deregistered records
            // count.
            check->setChecked(true);
            Place(check, kControlLeft, rowTop(r), 1215, 315);
            Ch1[i] = check;
            control = check;
        }
        auto *label = new QLabel(d.caption, Frame1);
        label->setObjectName(QStringLiteral("Label1_%1").arg(r));
        Label1[i] = label;
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (d.controlKind == Heading) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        // The label column is 1175 twips wide; labelOverflow widens it when a caption needs more.
        Place(label, kLabelLeft, rowTop(r), kControlLeft - 225, 255);
        if (control) {
            // The buddy gives the caption's mnemonic to its control; tab order chains only the
            // controls, skipping headings.
            label->setBuddy(control);
            if (previous)
                setTabOrder(previous, control);
            previous = control;
        }
    }
    // Only the four-year layout has Начало. The connection is made after filling, so the fill's
    // own index changes don't reach startYearChanged.
    if (ui::ComboBox *start = listOf(QStringLiteral("Начало")))
        connect(start, &QComboBox::currentIndexChanged, this, [this] { startYearChanged(); });
}

// Example: if the widest caption needs 1500 twips, the overflow is 1500 − 1175 = 325. Each label
// grows by 325, each non-label control in Frame1 moves 325 right, the frame grows by 325, and the
// constructor shifts the buttons and the form width by the same.
int frmPrintDisp::labelOverflow()
{
    // A caption wider than the label column in this font moves the controls,
    // the frame and the buttons to the right by the difference.
    int widest = 0;
    for (const QLabel *label : Label1)
        widest = qMax(widest, label->sizeHint().width());
    const int overflow = qMax(0, ui::pixelsToTwips(widest) - (kControlLeft - 225));
    if (overflow == 0)
        return 0;
    for (QLabel *label : Label1)
        label->resize(label->width() + ui::twipsToPixels(overflow), label->height());
    // Direct children suffice, since every field control is created on Frame1.
    for (QWidget *control : Frame1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLabel *>(control))
            control->move(control->x() + ui::twipsToPixels(overflow), control->y());
    }
    Frame1->resize(Frame1->width() + ui::twipsToPixels(overflow), Frame1->height());
    return overflow;
}

ui::ComboBox *frmPrintDisp::listOf(const QString &caption) const
{
    const int i = indexOf(caption);
    return i < 0 ? nullptr : Cm1.at(std::size_t(i));
}

QCheckBox *frmPrintDisp::checkOf(const QString &caption) const
{
    const int i = indexOf(caption);
    return i < 0 ? nullptr : Ch1.at(std::size_t(i));
}

void frmPrintDisp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first time: when the dialog becomes active again after its
    // own question, the hand-over values already hold the new choices, and
    // the end year would be taken for the start year.
    if (!preselected_) {
        preselected_ = true;
        preselect();
    }
}

// The group list is matched by item data against DispPrintGroupId; with no match it keeps its
// first item.
void frmPrintDisp::preselect()
{
    if (kind_ != core::KindDispensaryJournal || Cm1.empty())
        return;
    if (ui::ComboBox *group = Cm1.front()) {
        const int at = group->findByData(QVariant(int(core::DispPrintGroupId)));
        if (at >= 0)
            group->setCurrentIndex(at);
    }
    // Setting Начало fires startYearChanged, so Конец moves to the same position.
    ui::ComboBox *year = listOf(oneYear_ ? QStringLiteral("Год") : QStringLiteral("Начало"));
    if (!year || year->count() == 0)
        return;
    bool isNumber = false;
    // A year that is not a number selects the first item; a number not found in the list leaves
    // the current item.
    const int wanted = core::DispPrintYear.trimmed().toInt(&isNumber);
    if (!isNumber) {
        year->setCurrentIndex(0);
        return;
    }
    const int at = year->findByData(QVariant(wanted));
    if (at >= 0)
        year->setCurrentIndex(at);
}

// Copies Начало's position onto Конец when Конец has that many items. The two lists have different
// sources and are matched by position, not by year value.
void frmPrintDisp::startYearChanged()
{
    if (!built_ || kind_ != core::KindDispensaryJournal || oneYear_)
        return;
    ui::ComboBox *start = listOf(QStringLiteral("Начало"));
    ui::ComboBox *end = listOf(QStringLiteral("Конец"));
    if (start && end && start->currentIndex() < end->count())
        end->setCurrentIndex(start->currentIndex());
}

// For another kind, or without a group list, it returns and leaves the dialog open.
void frmPrintDisp::OK_Click()
{
    if (kind_ != core::KindDispensaryJournal || Cm1.empty() || !Cm1.front())
        return;
    // 1, 2 The group; its children are matched by the group's key, as the
    // dispensary list window matches them.
    const ui::ComboBox *group = Cm1.front();
    // Key 0, or no current item, drops the group condition so children of every group count. The
    // key is handed back through DispPrintGroupId either way.
    const qint32 groupKey = group->currentIndex() >= 0 ? group->itemKey(group->currentIndex()) : 0;
    const QString groupCondition =
        groupKey == 0 ? QString() : QStringLiteral(" and groupp.idg = ") + QString::number(groupKey);
    core::DispPrintGroupId = groupKey;
    // 3
    if (const ui::ComboBox *year = listOf(oneYear_ ? QStringLiteral("Год") : QStringLiteral("Конец"));
        year && year->currentIndex() >= 0)
        core::DispPrintYear = QString::number(year->itemKey(year->currentIndex()));

    // DispPrintYear now holds the key of the chosen year: from Год, or in the four-year layout
    // from Конец, the range's last year. Without a current item it keeps its earlier value.
    QString sql;
    if (oneYear_) {
        // 4 The tuberculosis records registered in the year.
        sql = QStringLiteral("select * from (((j_disp inner join ( select idch from child,groupp where child.idg = "
                             "groupp.idg ")
              + groupCondition
              + QStringLiteral(" ) as ch on j_disp.idch=ch.idch) )left join ill on j_disp.idi=ill.idi) where "
                               "year(datebeg) =")
              + core::DispPrintYear + QStringLiteral(" and ill.iname = \"Туберкулез\"");
    } else {
        // 5 The control visits of the chosen records in the four years.
        const QCheckBox *current = checkOf(QStringLiteral("Актуальные"));
        const QCheckBox *removed = checkOf(QStringLiteral("Снятые с учета"));
        const bool wantCurrent = current && current->isChecked();
        const bool wantRemoved = removed && removed->isChecked();
        QString statusCondition;
        // Both ticked: Option1 true and no status condition. One ticked: Option1 false, Option2
        // tells which, and the condition keeps records without an end date (current) or with one
        // (deregistered). Neither: message, and the dialog stays open.
        if (wantCurrent && wantRemoved) {
            core::DispPrintOption1 = true;
        } else if (!wantCurrent && !wantRemoved) {
            ui::messageBox(QStringLiteral("Не выбрано ни одного статуса записей. Выберите \"Актуальные\" и/или "
                                          "\"Снятые с учета\""),
                           ui::Buttons::Ok, ui::Icon::Critical);
            return;
        } else {
            core::DispPrintOption1 = false;
            core::DispPrintOption2 = wantCurrent;
            statusCondition = wantCurrent ? QStringLiteral(" and dateend is null")
                                          : QStringLiteral(" and dateend is not null");
        }
        // Four years ending at DispPrintYear: a year Y gives year(years) from Y − 3 to Y.
        sql = QStringLiteral("select * from ((j_disp inner join ( select idch from child,groupp where child.idg = "
                             "groupp.idg ")
              + groupCondition
              + QStringLiteral(" ) as ch on j_disp.idch=ch.idch) left join j_disp_was on j_disp.idjd = "
                               "j_disp_was.idjd) where year(years) >=")
              + QString::number(core::DispPrintYear.toInt() - 3) + QStringLiteral(" and year(years) <=")
              + core::DispPrintYear + statusCondition;
    }
    // 6
    if (core::CountRows(sql) != 0) {
        // DispPrintOk becomes true only here, and only when the choice selects at least one row.
        core::DispPrintOk = true;
        accept();
        return;
    }
    // 7 "Да" keeps the dialog open for other choices, still without a print.
    const ui::Button answer =
        ui::messageBox(QStringLiteral("Нет ни одной контрольной явки, удовлетворяющей запросу. Изменить данные? "
                                      "\"Да\" - изменить, \"Нет\" - отменить печать"),
                       ui::Buttons::YesNo, ui::Icon::Exclamation);
    core::DispPrintOk = false;
    // "Нет" or closing the question rejects, and the rejected handler clears DispPrintOk again.
    if (answer != ui::Button::Yes)
        reject();
}

void frmPrintDisp::Cancel_Click()
{
    core::DispPrintOk = false;
    reject();
}

} // namespace dialogs
