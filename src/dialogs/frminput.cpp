/*
 * Builds a modal, fixed-size parameter dialog whose visible frames depend on a mode read from
 * core::CurrentKind when it is constructed: a period of two dates, a year pair or single year, a
 * single list, group-and-child card options, a choice of which children, the development journal's
 * fill choices, or a result of mastering. The constructor creates every control, shows the frames
 * of the mode and sizes the form. prepare then fills the lists and presets from an
 * InputPreparation and sizes the form again, and handBack copies the chosen indexes and options
 * back. Print stores the mode's answers in core globals and the "User" settings, clears
 * core::DialogResultFlag and accepts; any rejection sets that flag back to true.
 */
#include "dialogs/frminput.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/manual.h"
#include "core/typeahead.h"
#include "dialogs/formsize.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <functional>

namespace dialogs {

// The up-down arrows beside the first year box: a spinner whose own text is
// hidden, reporting mouse presses and releases on its arrows.
class UpDown : public QSpinBox {
public:
    // The spinner's own text is hidden so that only its arrows show; the year they step is written
    // into Txt1[0] beside them.
    explicit UpDown(QWidget *parent) : QSpinBox(parent)
    {
        lineEdit()->hide();
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    // Optional callbacks, run after the spinner's own mouse handling; either may be left empty.
    std::function<void()> mouseDown;
    std::function<void()> mouseUp;

protected:
    // The base handling runs first, so an arrow pressed has already stepped the value when
    // mouseDown runs.
    void mousePressEvent(QMouseEvent *event) override
    {
        QSpinBox::mousePressEvent(event);
        if (mouseDown)
            mouseDown();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QSpinBox::mouseReleaseEvent(event);
        if (mouseUp)
            mouseUp();
    }
};

namespace {

// Section of the settings that every remembered field of this dialog is read from and written to.
const QString kUser = QStringLiteral("User");

// Range of the year arrows; a year typed outside it leaves the arrows where they are.
constexpr int kFirstSpinnerYear = 1999;
constexpr int kLastSpinnerYear = 2050;

// Setting keys carry the mode number, e.g. key("TYI", 7) gives "TYI7", so each mode remembers its
// own fields.
QString key(const char *literal, int mode)
{
    return QString::fromLatin1(literal) + QString::number(mode);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // The label is fitted to its text first; only its position comes from twips.
    label->adjustSize();
    MoveTo(label, left, top);
    return label;
}

QGroupBox *makeFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &twips, bool bold)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    // Frames lie at the same places (Frm3 fills Frame1, Frame3, Frame5 and Frame6 start at the top
    // left); a filled background keeps the frame on top from showing what lies under it.
    frame->setAutoFillBackground(true);
    if (bold) {
        QFont f = frame->font();
        f.setBold(true);
        frame->setFont(f);
    }
    Place(frame, twips.x(), twips.y(), twips.width(), twips.height());
    return frame;
}

ui::ComboBox *makeList(QWidget *parent, const QString &name, int left, int top, int width)
{
    auto *list = new ui::ComboBox(parent);
    list->setObjectName(name);
    // Every list gets the same height of 315 twips; only position and width vary.
    Place(list, left, top, width, 315);
    // A list inside a bold frame would inherit the bold font, so it is set back to normal.
    if (parent->font().bold()) {
        QFont f = list->font();
        f.setBold(false);
        list->setFont(f);
    }
    return list;
}

template <typename Button>
Button *makeButton(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                   int height, bool wrap)
{
    auto *button = new Button(caption, parent);
    button->setObjectName(name);
    // Buttons are never bold, even inside a bold frame.
    QFont f = button->font();
    f.setBold(false);
    button->setFont(f);
    // The label WrapCaption makes is a new child of the frame and would inherit a bold frame font,
    // so it is given the button's normal font.
    if (wrap) {
        QLabel *label = WrapCaption(button, caption, left, top, width, height);
        label->setFont(f);
    } else {
        Place(button, left, top, width, height);
    }
    return button;
}

void fillList(ui::ComboBox *list, const core::InputList &source)
{
    // Each item keeps its key as item data. An empty source leaves the list with no current item
    // (index -1).
    list->clear();
    for (const core::ListItem &item : source.items)
        list->addItem(item.text, int(item.key));
    if (list->count() == 0)
        return;
    // A chosen index out of range falls back to the first item: chosen 5 with 3 items selects
    // index 0.
    const int chosen = source.chosen >= 0 && source.chosen < list->count() ? source.chosen : 0;
    list->setCurrentIndex(chosen);
}

// A partially checked box counts as set.
bool isSet(const QCheckBox *check)
{
    return check->checkState() != Qt::Unchecked;
}

// Flags are stored in the settings as "1" or "0".
QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A whole year as VB's CInt reads a year box: blanks around it allowed,
// within the 16-bit range.
std::optional<int> yearOf(const QString &text)
{
    // " 2009 " reads as 2009; "20a" and "40000" give no year.
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok || year < -32768 || year > 32767)
        return std::nullopt;
    return year;
}

} // namespace

// A school year beginning in January lies in one calendar year (offset 0); any other start month
// spans two, so with start month 9 the first year 2009 pairs with 2010.
int frmInput::YearOffset(int schoolYearStartMonth)
{
    return schoolYearStartMonth == 1 ? 0 : 1;
}

frmInput::frmInput(QWidget *parent) : QDialog(parent)
{
    // True means cancelled; only Print clears it.
    core::DialogResultFlag = true;
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("Бракераж готовой продукции"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Outer size of the form in twips, caption and borders included; buildLayout and prepare
    // change it and SetFormSize applies it.
    formTwips_ = QSize(4575, 2325);
    buildControls();

    // The mode is read once here; the change handlers read core::CurrentKind again each time they
    // run.
    loadMode_ = core::CurrentKind;
    buildLayout(loadMode_);

    connect(DT1, &ui::DatePicker::dateChanged, this, [this] { DT1_Change(); });
    connect(DT2, &ui::DatePicker::dateChanged, this, [this] { DT2_Change(); });
    // Steps made with the arrows, the keyboard or the wheel all report here.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this] { UpDown1_Change(); });
    // A press brings the second year in step with the first text; the release writes the stepped
    // value.
    UpDown1->mouseDown = [this] { UpDown1_MouseDown(); };
    UpDown1->mouseUp = [this] { UpDown1_Change(); };
    connect(Txt1[0], &QLineEdit::textChanged, this, [this] { Txt1_Change(); });
    connect(Txt1[1], &QLineEdit::textChanged, this, [this] { Txt1_Change(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(Combo5, &QComboBox::currentIndexChanged, this, [this] { Combo5_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancel_Click(); });
    // Opens the user manual; the dialog stays open.
    connect(Команда2, &QPushButton::clicked, this, [] { core::OpenUserManual(); });
    // Cancel, Esc and the close box all end here.
    connect(this, &QDialog::rejected, this, [] { core::DialogResultFlag = true; });

    // Sized only after buildLayout, whose changes to formTwips_ and control places it must see.
    SetFormSize(this, formTwips_);
}

frmInput::~frmInput() = default;

void frmInput::buildControls()
{
    // Period.
    Frame1 = makeFrame(this, QStringLiteral("Frame1"), QStringLiteral("Выберите период:"), QRect(0, 120, 4575, 975),
                       false);
    Label1 = makeLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("С:"), 120, 240);
    Label2 = makeLabel(Frame1, QStringLiteral("Label2"), QStringLiteral("По:"), 2280, 240);
    DT1 = new ui::DatePicker(Frame1);
    DT1->setObjectName(QStringLiteral("DT1"));
    DT1->setCaption(QStringLiteral("Начало периода"));
    Place(DT1, 120, 480, 1935, 315);
    DT2 = new ui::DatePicker(Frame1);
    DT2->setObjectName(QStringLiteral("DT2"));
    DT2->setCaption(QStringLiteral("Конец периода"));
    Place(DT2, 2280, 480, 2055, 315);
    // Both dates start at today unless the mode or prepare sets others.
    DT1->setDate(ui::today());
    DT2->setDate(ui::today());

    // Years, inside the period frame.
    Frm3 = makeFrame(Frame1, QStringLiteral("Frm3"), QStringLiteral("Выберите год:"), QRect(0, 0, 4575, 975), false);
    // Frm3 covers the period frame's controls and is shown only in modes 7 and 8.
    Frm3->hide();
    Label3[0] = makeLabel(Frm3, QStringLiteral("Label3_0"), QStringLiteral("C:"), 240, 240);
    Label3[1] = makeLabel(Frm3, QStringLiteral("Label3_1"), QStringLiteral("По:"), 2400, 240);
    // Starting texts; modes 7 and 8 replace them in applyYearRule.
    Txt1[0] = new QLineEdit(QStringLiteral("2009"), Frm3);
    Txt1[0]->setObjectName(QStringLiteral("Txt1_0"));
    Txt1[0]->setToolTip(QStringLiteral("год"));
    Place(Txt1[0], 240, 480, 1440, 375);
    UpDown1 = new UpDown(Frm3);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setToolTip(QStringLiteral("Выберите год"));
    UpDown1->setRange(kFirstSpinnerYear, kLastSpinnerYear);
    UpDown1->setSingleStep(1);
    UpDown1->setValue(kFirstSpinnerYear);
    Place(UpDown1, 1681, 480, 255, 375);
    Txt1[1] = new QLineEdit(QStringLiteral("2010"), Frm3);
    Txt1[1]->setObjectName(QStringLiteral("Txt1_1"));
    Txt1[1]->setToolTip(QStringLiteral("год"));
    // The second year is never typed: Txt1_Change derives it from the first year plus the year
    // offset.
    Txt1[1]->setReadOnly(true);
    Place(Txt1[1], 2400, 480, 1695, 375);

    // A single list.
    Frame2 = makeFrame(this, QStringLiteral("Frame2"), QStringLiteral("Выберите плановый день:"),
                       QRect(0, 120, 4575, 975), false);
    Frame2->hide();
    Cm1 = makeList(Frame2, QStringLiteral("Cm1"), 240, 360, 4095);

    // Group, child and the card options.
    Frame3 = makeFrame(this, QStringLiteral("Frame3"), QStringLiteral("Параметры:"), QRect(0, 0, 3735, 2295), true);
    Frame3->hide();
    Label4 = makeLabel(Frame3, QStringLiteral("Label4"), QStringLiteral("Группа:"), 60, 270);
    Combo1 = makeList(Frame3, QStringLiteral("Combo1"), 840, 240, 2775);
    Label5 = makeLabel(Frame3, QStringLiteral("Label5"), QStringLiteral("ФИО:"), 60, 630);
    Combo2 = makeList(Frame3, QStringLiteral("Combo2"), 840, 600, 2775);
    // The same two captions serve Frame3 and Frame5, so both cards offer the same options.
    const QString fullName = QStringLiteral("Печатать полное наименование результата освоения");
    const QString markedOnly = QStringLiteral("Печатать только те показатели, у которых установлена оценка");
    Check1 = makeButton<QCheckBox>(Frame3, QStringLiteral("Check1"), fullName, 120, 1080, 3495, 450, true);
    Check2 = makeButton<QCheckBox>(Frame3, QStringLiteral("Check2"), markedOnly, 120, 1560, 3495, 450, true);

    // Which children and the card options.
    Frame5 = makeFrame(this, QStringLiteral("Frame5"), QStringLiteral("Параметры:"), QRect(0, 0, 3735, 2295), true);
    Frame5->hide();
    const QString scopes[3] = {QStringLiteral("Все дети"), QStringLiteral("Дети выбранной группы"),
                               QStringLiteral("Выбранный ребенок")};
    const int scopeTops[3] = {240, 550, 840};
    for (int i = 0; i < 3; ++i) {
        Option1[std::size_t(i)] = makeButton<QRadioButton>(Frame5, QStringLiteral("Option1_%1").arg(i), scopes[i], 120,
                                                           scopeTops[i], 3495, 300, false);
    }
    Check4 = makeButton<QCheckBox>(Frame5, QStringLiteral("Check4"), fullName, 120, 1200, 3495, 450, true);
    Check3 = makeButton<QCheckBox>(Frame5, QStringLiteral("Check3"), markedOnly, 120, 1650, 3495, 450, true);
    // All four card options start checked.
    for (QCheckBox *check : {Check1, Check2, Check4, Check3})
        check->setChecked(true);

    // The development journal's fill.
    Frame6 = makeFrame(this, QStringLiteral("Frame6"), QStringLiteral("Параметры:"), QRect(0, 0, 4215, 1815), true);
    Frame6->hide();
    Label7 = makeLabel(Frame6, QStringLiteral("Label7"), QStringLiteral("Период:"), 120, 270);
    Combo4 = makeList(Frame6, QStringLiteral("Combo4"), 1320, 240, 2775);
    Label6 = makeLabel(Frame6, QStringLiteral("Label6"), QStringLiteral("Результат :"), 120, 630);
    Combo3 = makeList(Frame6, QStringLiteral("Combo3"), 1320, 600, 2775);
    Option2[0] = makeButton<QRadioButton>(Frame6, QStringLiteral("Option2_0"),
                                          QStringLiteral("Заменить, если ячейки были заполнены"), 120, 960, 3975, 360,
                                          true);
    Option2[1] = makeButton<QRadioButton>(Frame6, QStringLiteral("Option2_1"),
                                          QStringLiteral("Оставить заполненные ячейки без изменений"), 120, 1320, 3975,
                                          360, true);
    // Replacing filled cells is the default fill choice.
    Option2[0]->setChecked(true);
    // makeLabel sized these labels in the bold frame font; after unbolding they are fitted again.
    for (QLabel *label : {Label4, Label5, Label6, Label7}) {
        QFont f = label->font();
        f.setBold(false);
        label->setFont(f);
        label->adjustSize();
    }

    // A result of mastering.
    Frame4 = makeFrame(this, QStringLiteral("Frame4"), QStringLiteral("Выберите результат освоения:"),
                       QRect(0, 0, 4575, 2175), false);
    Frame4->hide();
    Combo5 = makeList(Frame4, QStringLiteral("Combo5"), 120, 240, 4335);
    Label8 = makeLabel(Frame4, QStringLiteral("Label8"), QStringLiteral("Полное наименование результата освоения:"), 120,
                       680);
    // Shows the full name of the result chosen in Combo5.
    Label9 = new QLabel(Frame4);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setWordWrap(true);
    Label9->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(Label9, 120, 960, 4335, 1095);

    // Buttons.
    bPrint = new QPushButton(QStringLiteral("Печать"), this);
    bPrint->setObjectName(QStringLiteral("bPrint"));
    // Print is the default button, so Enter prints.
    bPrint->setDefault(true);
    bPrint->setAutoDefault(true);
    Place(bPrint, 0, 1320, 1215, 315);
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    Place(bCancel, 1320, 1320, 1215, 315);
    Команда2 = new QPushButton(QStringLiteral("Помощь"), this);
    Команда2->setObjectName(QStringLiteral("Команда2"));
    Команда2->setAutoDefault(false);
    Place(Команда2, 3360, 1320, 1215, 315);
}

void frmInput::setFormHeight(int heightTwips)
{
    formTwips_.setHeight(heightTwips);
}

void frmInput::setFormWidth(int widthTwips)
{
    formTwips_.setWidth(widthTwips);
}

// Reads the current places back from the pixel geometry, puts the button row 50 twips under the
// frame and sets the form height to frame height plus button height plus 500. For Frame6 (top 0,
// height 1815): buttons at 1865, form height 2630; Help goes 50 twips right of Cancel, Print keeps
// its left edge.
void frmInput::buttonRowUnder(const QGroupBox *frame)
{
    const QRect f = ui::pixelsToTwips(frame->geometry());
    const QRect cancel = ui::pixelsToTwips(bCancel->geometry());
    const int top = f.y() + f.height() + 50;
    setFormHeight(f.height() + 315 + 500);
    MoveTo(Команда2, cancel.x() + cancel.width() + 50, top);
    MoveTo(bCancel, cancel.x(), top);
    MoveTo(bPrint, ui::pixelsToTwips(bPrint->pos()).x(), top);
}

// Modes not listed keep the period frame with its two dates as built.
void frmInput::buildLayout(int mode)
{
    switch (mode) {
    case 1:
        Frame2->setTitle(QStringLiteral("Выберите день из плана-меню:"));
        break;
    case 2:
        Frame6->show();
        Frame1->hide();
        buttonRowUnder(Frame6);
        // The form is as wide as Frame6 plus a margin of 50 twips.
        setFormWidth(4215 + 50);
        break;
    case 4:
        Frame2->setTitle(QStringLiteral("Выберите план-меню:"));
        break;
    case 5:
    case 6:
        DT2->setEnabled(false);
        break;
    case 7:
    case 8: {
        Frm3->show();
        if (mode == 7) {
            // Mode 7 shows the year pair; the dates and year labels behind Frm3 are hidden.
            setFormHeight(2100);
            for (QWidget *w : std::initializer_list<QWidget *>{DT1, DT2, Label3[0], Label3[1]})
                w->hide();
        } else {
            // Mode 8 asks for one year, so the second box goes and the first box and its arrows
            // move towards the centre.
            for (QWidget *w : std::initializer_list<QWidget *>{Txt1[1], Label3[0], Label3[1], DT1, DT2})
                w->hide();
            MoveTo(UpDown1, 2800, 400);
            MoveTo(Txt1[0], 1500, 400);
        }
        // Sets the starting years from the remembered one or from today.
        applyYearRule(mode);
        break;
    }
    case 9:
        Frame1->setTitle(QStringLiteral("Выберите дату:"));
        DT1->setCaption(QStringLiteral("Дата"));
        // Mode 9 asks for one remembered date.
        rememberedDate(DT1, key("DTI1_", 9));
        for (QWidget *w : std::initializer_list<QWidget *>{DT2, Label1, Label2})
            w->hide();
        MoveTo(DT1, 1500, 400);
        break;
    case 10:
        for (QWidget *w : std::initializer_list<QWidget *>{Frame3, Frame1, Frame2, Frm3})
            w->hide();
        Frame4->show();
        buttonRowUnder(Frame4);
        break;
    case 24:
        Frame2->setTitle(QStringLiteral("Выберите невыполненный заказ:"));
        break;
    case 50:
    case 52:
        Frame3->show();
        for (QWidget *w : std::initializer_list<QWidget *>{Frame1, Frame2, Frm3})
            w->hide();
        setFormWidth(3735 + 200);
        buttonRowUnder(Frame3);
        MoveTo(Frame3, 50, 0);
        if (mode == 50) {
            setWindowTitle(QStringLiteral("Личная диагностическая карта"));
            for (ui::ComboBox *list : {Combo1, Combo2}) {
                list->setEditable(true);
                // Type-ahead runs only while core::CurrentKind is still 50 when the user types.
                connect(list->lineEdit(), &QLineEdit::textEdited, this, [list] {
                    if (core::CurrentKind == 50)
                        core::ComboTypeAhead(list);
                });
            }
        } else {
            setWindowTitle(QStringLiteral("Карта наблюдения"));
            // In mode 52 the full-name option cannot be changed, and Print reads it only in mode
            // 50.
            Check1->setEnabled(false);
        }
        break;
    case 51:
        Frame5->show();
        for (QWidget *w : std::initializer_list<QWidget *>{Frame1, Frame3, Frame2, Frm3})
            w->hide();
        setFormWidth(3735 + 200);
        buttonRowUnder(Frame3);   // same place and size as Frame5
        MoveTo(Frame5, 50, 0);
        setWindowTitle(QStringLiteral("Личная диагностическая карта"));
        break;
    case 57:
        Frame1->setTitle(QStringLiteral("Отчет по иммунной прослойке"));
        rememberedDate(DT1, key("DTI1_", 57));
        rememberedDate(DT2, key("DTI2_", 57));
        // The change handlers are connected only after buildLayout, so the remembered dates reach
        // the globals only through these lines.
        core::InputDate1 = DT1->date();
        core::ResultDate = DT2->date();
        break;
    default:
        break;
    }
}

// In mode 7 the offset comes from the start month in table inf. With no remembered year and offset
// 1 the pair is the previous and the current calendar year; a remembered 2009 with offset 1 gives
// 2009 and 2010. Mode 8 takes the remembered year, else the current one.
void frmInput::applyYearRule(int mode)
{
    if (mode == 7) {
        // The month may be stored as a number or as text; text that is no number reads as 0, which
        // gives offset 1.
        const jet::Value month = core::LookupValue(QStringLiteral("select * from inf"), QStringLiteral("mes"));
        yearOffset_ = YearOffset(month.isNumber() ? int(month.toInt()) : month.toString().toInt());
    }
    const int remembered = yearOf(ui::getSetting(kUser, key("TYI", mode), QStringLiteral("0"))).value_or(0);
    const int current = ui::today().year();
    int first = 0;
    {
        // Both texts are written with their change handling blocked, so the second year is not
        // recomputed while the pair is being set.
        const QSignalBlocker b0(Txt1[0]);
        const QSignalBlocker b1(Txt1[1]);
        if (mode == 7) {
            int second = 0;
            if (remembered == 0) {
                first = yearOffset_ == 0 ? current : current - 1;
                second = current;
            } else {
                first = remembered;
                second = remembered + yearOffset_;
            }
            Txt1[1]->setText(QString::number(second));
        } else {
            first = remembered != 0 ? remembered : current;
        }
        Txt1[0]->setText(QString::number(first));
    }
    // QSpinBox clamps to its range, so a remembered 1990 shows 1999 on the arrows while the text
    // keeps 1990.
    const QSignalBlocker spinner(UpDown1);
    UpDown1->setValue(first);
}

// Takes the remembered date when it parses and its year is not 1899; otherwise shows today and
// stores it, so the key holds a date from then on.
void frmInput::rememberedDate(ui::DatePicker *picker, const QString &settingKey)
{
    const QDate stored = ui::parseDate(ui::getSetting(kUser, settingKey));
    // A date in 1899 counts as no remembered date.
    if (stored.isValid() && stored.year() != 1899) {
        picker->setDate(stored);
        return;
    }
    picker->setDate(ui::today());
    ui::saveSetting(kUser, settingKey, ui::formatDate(picker->date()));
}

// Called after construction and before the dialog is shown; empty captions keep those set by
// buildLayout.
void frmInput::prepare(const core::InputPreparation &prep)
{
    if (!prep.caption.isEmpty())
        setWindowTitle(prep.caption);
    if (!prep.okCaption.isEmpty())
        bPrint->setText(prep.okCaption);
    if (!prep.listCaption.isEmpty())
        Frame2->setTitle(prep.listCaption);
    if (prep.showList) {
        Frame2->show();
        Frame1->hide();
    }
    if (prep.fitToList) {
        const QRect f = ui::pixelsToTwips(Frame2->geometry());
        // With Frame2 at top 120 and height 975 the form becomes 120 + 975 + 650 + 315 = 2060
        // twips high, and the buttons move to top 1180.
        setFormHeight(f.y() + f.height() + 650 + 315);
        for (QPushButton *b : {bPrint, bCancel, Команда2})
            MoveTo(b, ui::pixelsToTwips(b->pos()).x(), 1180);
    }
    fillList(Cm1, prep.Cm1);
    fillList(Combo1, prep.Combo1);
    fillList(Combo4, prep.Combo4);
    fillList(Combo3, prep.Combo3);
    fillList(Combo5, prep.Combo5);
    if (prep.option1 >= 0 && prep.option1 < int(Option1.size()))
        Option1[std::size_t(prep.option1)]->setChecked(true);
    // Any value other than 1 selects replacing filled cells.
    Option2[prep.option2 == 1 ? 1 : 0]->setChecked(true);
    if (prep.date1.isValid())
        DT1->setDate(prep.date1);
    if (prep.date2.isValid())
        DT2->setDate(prep.date2);
    // Sized again because prepare may have changed formTwips_ and the frames shown; SetFormSize
    // grows the form to fit every visible control.
    SetFormSize(this, formTwips_);
}

// A list with no items hands back -1; option1 is -1 when no scope button is checked.
void frmInput::handBack(core::InputPreparation &prep) const
{
    prep.Cm1.chosen = Cm1->currentIndex();
    prep.Combo1.chosen = Combo1->currentIndex();
    prep.Combo4.chosen = Combo4->currentIndex();
    prep.Combo3.chosen = Combo3->currentIndex();
    prep.Combo5.chosen = Combo5->currentIndex();
    prep.option1 = -1;
    for (std::size_t i = 0; i < Option1.size(); ++i) {
        if (Option1[i]->isChecked())
            prep.option1 = int(i);
    }
    prep.option2 = Option2[0]->isChecked() ? 0 : 1;
}

// --- While the dialog is open -------------------------------------------------------

void frmInput::DT1_Change()
{
    // In modes 5 and 6 the second date follows the first, 10 or 365 days later; DT2 is disabled
    // there, so it only shows the end.
    switch (core::CurrentKind) {
    case 5:
    case 6:
        core::InputDate1 = DT1->date();
        core::ResultDate = core::InputDate1.addDays(core::CurrentKind == 6 ? 365 : 10);
        DT2->setDate(core::ResultDate);
        break;
    case 9:
        core::InputDate1 = DT1->date();
        break;
    case 57:
        // Mode 57 stores each change at once, so the date is remembered even if the dialog is
        // cancelled.
        ui::saveSetting(kUser, key("DTI1_", 57), ui::formatDate(DT1->date()));
        core::InputDate1 = DT1->date();
        break;
    default:
        break;
    }
}

void frmInput::DT2_Change()
{
    if (core::CurrentKind != 57)
        return;
    ui::saveSetting(kUser, key("DTI2_", 57), ui::formatDate(DT2->date()));
    core::ResultDate = DT2->date();
}

// Writing Txt1[0] runs Txt1_Change through textChanged; in mode 7 the second year is brought in
// step here as well.
void frmInput::UpDown1_Change()
{
    const int mode = core::CurrentKind;
    if (mode != 7 && mode != 8)
        return;
    Txt1[0]->setText(QString::number(UpDown1->value()));
    if (mode == 7)
        Txt1_Change();
}

// Runs on a press on the arrows, before the release writes the stepped value.
void frmInput::UpDown1_MouseDown()
{
    Txt1_Change();
}

void frmInput::Txt1_Change()
{
    // A first year that is no whole number leaves the second year and the arrows unchanged.
    const std::optional<int> first = yearOf(Txt1[0]->text());
    if (!first)
        return;
    // E.g. first year 2009 with offset 1 gives "2010".
    const QString second = QString::number(*first + yearOffset_);
    if (Txt1[1]->text() != second) {
        // Txt1[1] is connected to this handler too; blocking it keeps the write from running this
        // handler again.
        const QSignalBlocker blocker(Txt1[1]);
        Txt1[1]->setText(second);
    }
    // A typed year moves the arrows along, so that they step from it.
    if (*first >= UpDown1->minimum() && *first <= UpDown1->maximum() && UpDown1->value() != *first) {
        // Blocked so that UpDown1_Change does not write the value back into the text being typed.
        const QSignalBlocker blocker(UpDown1);
        UpDown1->setValue(*first);
    }
}

void frmInput::Combo1_Click()
{
    // Only the card modes 50 and 52 follow the group choice; core::GroupId is stored before Combo2
    // is refilled.
    if (Combo1->currentIndex() < 0 || (core::CurrentKind != 50 && core::CurrentKind != 52))
        return;
    core::GroupId = Combo1->itemKey(Combo1->currentIndex());
    Combo2->clear();
    core::FillList(Combo2, core::LsPresentChildrenOfGroup);
    if (Combo2->count() > 0)
        Combo2->setCurrentIndex(0);
}

void frmInput::Combo5_Click()
{
    if (Combo5->currentIndex() < 0)
        return;
    const qint32 result = Combo5->itemKey(Combo5->currentIndex());
    Label9->setText(core::LookupValue(QStringLiteral("select * from rez_osv where idrez=") + QString::number(result)
                                          + QLatin1Char(';'),
                                      QStringLiteral("naim"))
                        .toString());
}

void frmInput::bPrint_Click()
{
    // Dates typed but not yet taken are committed first; if that fails Print stops and the dialog
    // stays open.
    if (!ui::commitTypedDates({DT1, DT2}))
        return;
    const int mode = core::CurrentKind;
    // 1 The answers of the mode.
    switch (mode) {
    case 50:
    case 52:
        if (Combo1->currentIndex() >= 0)
            core::JournalPrintGroupId = Combo1->itemKey(Combo1->currentIndex());
        if (Combo2->currentIndex() >= 0)
            core::JournalPrintChildId = Combo2->itemKey(Combo2->currentIndex());
        if (mode == 50)
            core::JournalPrintCheck1 = isSet(Check1);
        core::JournalPrintCheck2 = isSet(Check2);
        ui::saveSetting(kUser, QStringLiteral("JRZ1"), QString::number(core::JournalPrintGroupId));
        ui::saveSetting(kUser, QStringLiteral("JRZ2"), QString::number(core::JournalPrintChildId));
        if (mode == 50)
            ui::saveSetting(kUser, QStringLiteral("JRCheck1"), flagText(core::JournalPrintCheck1));
        ui::saveSetting(kUser, QStringLiteral("JRCheck2"), flagText(core::JournalPrintCheck2));
        break;
    case 51:
        // Scope 0 is every child, 1 the children of the chosen group, 2 the chosen child.
        core::JournalPrintScope = Option1[0]->isChecked() ? 0 : Option1[1]->isChecked() ? 1 : 2;
        core::JournalPrintCheck1 = isSet(Check4);
        core::JournalPrintCheck2 = isSet(Check3);
        ui::saveSetting(kUser, QStringLiteral("JRCheck4"), flagText(core::JournalPrintCheck1));
        ui::saveSetting(kUser, QStringLiteral("JRCheck3"), flagText(core::JournalPrintCheck2));
        ui::saveSetting(kUser, QStringLiteral("JROpt"), QString::number(core::JournalPrintScope));
        break;
    case 7:
    case 8:
    case 9:
        // A first year text that is no number stops Print with a message and puts the focus on the
        // box; nothing is stored.
        if (!ui::parseNumber(Txt1[0]->text().trimmed())) {
            ui::messageBox(QStringLiteral("Значение года некорректно. Измените введенное значение."), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
            Txt1[0]->setFocus();
            return;
        }
        if (mode == 7) {
            core::InputYear1 = Txt1[0]->text();
            core::InputYear2 = Txt1[1]->text();
        } else if (mode == 8) {
            core::InputYear1 = Txt1[0]->text();
        } else {
            core::InputDate1 = DT1->date();
        }
        break;
    case 57:
        // The layer is counted as of the second date; the first only starts
        // the column of the doses done since, so it cannot lie after it.
        if (DT1->date() > DT2->date()) {
            ui::messageBox(QStringLiteral("Дата \"С\" больше даты \"По\". Измените введенное значение."),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            DT1->setFocus();
            return;
        }
        break;
    case 0:
    case 3:
        core::InputDate1 = DT1->date();
        core::ResultDate = DT2->date();
        // Modes 0 and 3 accept the dates in either order: a start after the end is swapped, so
        // InputDate1 is never later than ResultDate.
        if (core::InputDate1 > core::ResultDate)
            std::swap(core::InputDate1, core::ResultDate);
        break;
    case 10:
        if (Combo5->currentIndex() >= 0)
            core::InputChoiceId = Combo5->itemKey(Combo5->currentIndex());
        break;
    case 1:
    case 2:
    case 4:
        if (Cm1->currentIndex() >= 0)
            core::InputChoiceId = Cm1->itemKey(Cm1->currentIndex());
        break;
    default:
        break;
    }
    // 2
    core::DialogResultFlag = false;
    // 3 The remembered fields of the mode.
    ui::saveSetting(kUser, key("CMI", mode), QString::number(Cm1->currentIndex()));
    // These fields are written for every mode, whatever frames it showed, under keys carrying the
    // mode number such as "DTI1_2".
    ui::saveSetting(kUser, key("DTI1_", mode), ui::formatDate(DT1->date()));
    ui::saveSetting(kUser, key("DTI2_", mode), ui::formatDate(DT2->date()));
    ui::saveSetting(kUser, key("TYI", mode), Txt1[0]->text());
    // 4 The development journal's fill choices, only when the dialog asked
    // for them: an opener that merely finishes in this mode leaves them be.
    if (mode == 2 && !Frame6->isHidden()) {
        if (Combo4->currentIndex() >= 0)
            ui::saveSetting(kUser, QStringLiteral("Combo4"), QString::number(Combo4->itemKey(Combo4->currentIndex())));
        if (Combo3->currentIndex() >= 0)
            ui::saveSetting(kUser, QStringLiteral("Combo3"), QString::number(Combo3->itemKey(Combo3->currentIndex())));
        ui::saveSetting(kUser, QStringLiteral("Option2"), Option2[0]->isChecked() ? QStringLiteral("0")
                                                                                  : QStringLiteral("1"));
    }
    // 5
    accept();
    // The flag stays false after accept; only the rejected path sets it back to true.
    core::DialogResultFlag = false;
}

void frmInput::bCancel_Click()
{
    reject();
}

} // namespace dialogs
