/*
 * Shows a modal list of check boxes, one for each caption univers stored in the shared UrDial
 * values, and reports the user's choice. univers builds the caption list from a column table,
 * records the settings key and derives the layout number from it; the dialog copies the captions
 * and key when it is built. In print mode the ticks come from a stored string of 0s and 1s, and OK
 * saves the new string, closing only when some box is ticked. In mode 4 the boxes are items to
 * choose, and OK hands back the full texts of the ticked ones.
 */
#include "dialogs/frmurdial.h"

#include "core/frame.h"
#include "core/globals.h"
#include "core/manual.h"
#include "dialogs/formsize.h"
#include "platform/ui/twips.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace dialogs {

// Compared with a box's shown text; in item-choosing mode that box is forced ticked and disabled
// unless UrDialOption is set.
const QString frmUrDial::kRequiredItem = QStringLiteral("ФОП дошкольного образования");

namespace {

const QString kUser = QStringLiteral("User");
constexpr int kRowsPerColumn = 15;
constexpr int kWideLayout = 4;

// An entry holds one caption or several; a single caption becomes a one-element list.
QStringList captionsOf(const ColumnEntry &item)
{
    if (const auto *list = std::get_if<QStringList>(&item))
        return *list;
    return {std::get<QString>(item)};
}

} // namespace

// k runs from 0 to size − 3 − minus and takes entry k + 1, or entry k with sbornik. At position
// nper − 1, naim stands in when rper is false; otherwise every caption of entry nper is spliced
// in. Elsewhere only an entry's first caption is used. Example: six entries, minus 0, no sbornik:
// k runs 0..3 over entries 1..4.
void univers(const ColumnList &sc, const QString &optt, int nper, const QString &naim, int minus, bool rper,
             const bool &sbornik)
{
    QStringList captions;
    const int last = int(sc.size()) - 1;
    for (int k = 0; k <= last - 2 - minus; ++k) {
        const int source = sbornik ? k : k + 1;
        if (k == nper - 1) {
            if (!rper) {
                captions << naim;
                continue;
            }
            // An out-of-range nper falls through to the usual single caption.
            if (nper >= 0 && nper <= last) {
                captions << captionsOf(sc.at(std::size_t(nper)));
                continue;
            }
        }
        if (source >= 0 && source <= last)
            captions << captionsOf(sc.at(std::size_t(source))).value(0);
    }
    core::UrDialCaptions = captions;
    core::UrDialKey = optt;
    bool ok = false;
    // The layout number is the key's text after its first three characters: a key Opt4 gives 4,
    // the wide layout. Text that is not a number, or falls outside 16 bits, gives 0.
    const int layout = optt.mid(3).trimmed().toInt(&ok);
    core::UrDialLayout = ok && layout >= -32768 && layout <= 32767 ? qint16(layout) : 0;
}

bool frmUrDial::itemChooser() const
{
    return core::UrDialMode == 4;
}

bool frmUrDial::wide() const
{
    return core::UrDialLayout == kWideLayout;
}

// Captions and key are copied here, so later univers calls leave an open dialog unchanged.
frmUrDial::frmUrDial(QWidget *parent) : QDialog(parent), captions_(core::UrDialCaptions), key_(core::UrDialKey)
{
    setObjectName(QStringLiteral("frmUrDial"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // 1
    core::DialogResultFlag = false;
    // 2
    setWindowTitle(QStringLiteral("Печатная форма"));
    QString frameCaption = QStringLiteral("Выберите графы для печати");
    if (itemChooser()) {
        setWindowTitle(core::UrDialProgramFlag ? QStringLiteral("Добавление программы развития")
                                               : QStringLiteral("Создание файла"));
        frameCaption = core::UrDialProgramFlag ? QStringLiteral("Добавить программы развития:")
                                               : QStringLiteral("Заполнить справочники демо-данными:");
    }
    Frame1 = new QGroupBox(frameCaption, this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    // 3 The stored choice; a missing or short one ticks everything.
    QString stored = ui::getSetting(kUser, key_);
    // A longer string's extra characters are ignored; 20 captions with an 18-character string tick
    // every box.
    if (stored.size() < captions_.size())
        stored = QString(captions_.size(), QLatin1Char('1'));

    // 4 One check box per caption, in columns of fifteen. The columns take
    // the width their captions need in the font of this system, so no
    // caption is cut; the design sizes are the least the dialog takes.
    auto *boxes = new QGridLayout(Frame1);
    boxes->setHorizontalSpacing(ui::twipsToPixels(240));
    boxes->setVerticalSpacing(0);
    QWidget *previous = nullptr;
    for (int i = 0; i < captions_.size(); ++i) {
        auto *box = new QCheckBox(Frame1);
        box->setObjectName(QStringLiteral("Ch1_%1").arg(i));
        box->setMinimumHeight(ui::twipsToPixels(375, Qt::Vertical));
        const QString text = captions_.at(i);
        const bool ticked = stored.at(i) == QLatin1Char('1');
        if (!itemChooser()) {
            box->setText(text);
            box->setChecked(ticked);
        } else {
            box->setProperty("tag", text);
            // The tag keeps the full text for OK. The shown text is cut to kShownItemLength
            // characters plus an ellipsis, with the full text as tooltip.
            box->setText(text.size() > kShownItemLength ? text.left(kShownItemLength) + QStringLiteral("...") : text);
            if (box->text() != text)
                box->setToolTip(text);
            // Adding development programs starts with nothing ticked; otherwise the stored ticks
            // apply.
            box->setChecked(core::UrDialProgramFlag ? false : ticked);
            if (box->text() == kRequiredItem && !core::UrDialOption) {
                box->setChecked(true);
                box->setEnabled(false);
            }
        }
        // Caption i goes to row i % 15, column i / 15: caption 17 lands in row 2, column 1.
        boxes->addWidget(box, i % kRowsPerColumn, i / kRowsPerColumn);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
        Ch1.push_back(box);
    }
    // The stretch row under the last row keeps the boxes packed at the top. Each used column, (n −
    // 1) / 15 + 1 of them, gets an equal share of spare width.
    boxes->setRowStretch(kRowsPerColumn, 1);
    for (int column = 0; column <= (int(captions_.size()) - 1) / kRowsPerColumn; ++column)
        boxes->setColumnStretch(column, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    cmdApply = new QPushButton(QStringLiteral("Помощь"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {OKButton, CancelButton, cmdApply}) {
        b->setMinimumWidth(ui::twipsToPixels(b == cmdApply ? 1095 : 1215));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *form = new QVBoxLayout(this);
    form->addWidget(Frame1, 1);
    form->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [] { core::OpenUserManual(); });
    connect(this, &QDialog::rejected, this, [] { core::DialogResultFlag = false; });
    // A list: the user may make it larger, never smaller than its contents
    // or the design size (4050 × 6345 twips, 7025 wide in the wide layout).
    setSizeGripEnabled(true);
    // The minimum is the larger of the layout's own need and the design client size, and at least
    // as wide as the title.
    QSize least = minimumSizeHint().expandedTo(FormClientSize(QSize(wide() ? 7025 : 4050, 6345)));
    least.setWidth(qMax(least.width(), TitleWidth(this)));
    setMinimumSize(least);
    resize(sizeHint().expandedTo(least));
}

frmUrDial::~frmUrDial() = default;

void frmUrDial::OKButton_Click()
{
    if (itemChooser()) {
        QString chosen;
        for (const QCheckBox *box : Ch1) {
            if (box->isChecked())
                chosen += QStringLiteral("***/") + box->property("tag").toString();
        }
        core::UrDialChosenItems = chosen;
        core::DialogResultFlag = true;
        accept();
        return;
    }
    QString choice;
    for (const QCheckBox *box : Ch1)
        choice += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    // Modes above 2 save under the key univers stored; modes up to 2 save under Opt and the mode
    // number.
    const QString storeKey = core::UrDialMode > 2 ? key_ : QStringLiteral("Opt") + QString::number(core::UrDialMode);
    // Saved before the check, so an all-clear choice is remembered too.
    ui::saveSetting(kUser, storeKey, choice);
    if (choice.contains(QLatin1Char('1'))) {
        core::DialogResultFlag = true;
        accept();
        return;
    }
    // With nothing ticked the status line and a message report it, and the dialog stays open for
    // another choice.
    frame::SetStatusText(QStringLiteral("Печатная форма не создана..."));
    ui::messageBox(QStringLiteral("Графы для печати не выбраны. Печатная форма не создана."), ui::Buttons::Ok,
                   ui::Icon::Information);
}

void frmUrDial::CancelButton_Click()
{
    // The same as the close box: no result.
    core::DialogResultFlag = false;
    reject();
}

} // namespace dialogs
