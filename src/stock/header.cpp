// The header of the document: its controls built from the kind's
// descriptor, loaded with the stored values or a new document's defaults,
// and their behaviour while the user edits (the change mark, the
// dispensary registration's dependent fields, the proposed number).
#include "stock/frmpfsch.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "core/routines.h"
#include "core/typeahead.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace stock {

using namespace core;

namespace {

// A header field's width is its width factor times this many twips; every field built by addFields
// has factor 2, so its control is 6400 twips wide.
constexpr int kWidthUnit = 3200;
// The vertical distance between header rows: the control of row r sits at r*360+240 twips, so row
// 2 starts at 960.
constexpr int kRowPitch = 360;
// The horizontal offset of the second column of fields. Its controls start 4590 twips to the right
// of the first column's.
constexpr int kColumnPitch = 4590;
// After the field on row 18 (the 19th field), the layout moves on to the second column.
constexpr int kLastRowOfColumn = 18;

// Positions are given in twips and converted per axis to pixels, so every layout constant in this
// file is in twips.
void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(left, Qt::Horizontal), ui::twipsToPixels(top, Qt::Vertical),
                   ui::twipsToPixels(width, Qt::Horizontal), ui::twipsToPixels(height, Qt::Vertical));
}

} // namespace

// Walks the descriptor in field order and creates one control per field according to its type. It
// loads the stored value when there is a row, and records the loaded value as the control's tag,
// which the change handlers compare against. It adds a caption label and wraps to a second column,
// then wires signals, sets the tab order and sizes the frame.
void frmPFSch::BuildHeaderControls()
{
    const bool dispensary = FormKind == KindDispensaryJournal;
    // The dispensary registration's longer captions get a wider label area: labels are 2340 twips
    // wide there, against 1275 twips otherwise.
    const int controlColumn = dispensary ? 2500 : 1500;
    const int n = int(Layout.HeaderCaptions.size());
    // All five arrays are resized to n entries of nullptr, so slot k exists in each and only the
    // array matching field k's type gets a control. HeaderControl and connectHeaderControl depend
    // on this.
    Label1.assign(n, nullptr);
    Text1.assign(n, nullptr);
    Cm1.assign(n, nullptr);
    Ch1.assign(n, nullptr);
    DT1.assign(n, nullptr);
    // A new document (or a missing header row) loads no stored value.
    jet::Recordset *row = RecordId > 0 && HeaderRecordset && !HeaderRecordset->eof() ? HeaderRecordset.get() : nullptr;
    // Reads the column named by HeaderFields[k], or gives an empty value when there is no row.
    // Kind 61's two fields with empty names are not read through this.
    auto stored = [&](int k) { return row ? row->field(Layout.HeaderFields.at(k)) : jet::Value(); };

    // Starts at -1 because each pass increments it first, so the first field lands on row 0.
    int r = -1;
    int column = 0;
    int lastRowOfFirstColumn = -1;
    for (int k = 0; k < n; ++k) {
        ++r;
        const int x = controlColumn + column * kColumnPitch;
        const int width = Layout.HeaderWidthFactors.at(k) * kWidthUnit;
        const int type = Layout.HeaderTypes.at(k);
        switch (type) {
        case HtText: {
            auto *t = new QLineEdit(Frame3);
            Text1[k] = t;
            // A locked text field is read-only but stays enabled unless the whole window is
            // read-only.
            t->setReadOnly(Layout.HeaderLocked.at(k) == 1);
            t->setMaxLength(Layout.HeaderLengths.at(k));
            place(t, x, r * kRowPitch + 240, width, 315);
            if (row) {
                const jet::Value v = stored(k);
                t->setText(v.isNull() ? QString() : v.toString());
                setTag(t, t->text());
            }
            t->installEventFilter(this);
            break;
        }
        case HtList: {
            auto *c = new ui::ComboBox(Frame3);
            Cm1[k] = c;
            c->setEditable(true);
            if (Layout.HeaderLocked.at(k) == 1)
                c->lineEdit()->setReadOnly(true);
            place(c, x, r * kRowPitch + 240, width, 315);
            // The key of the list item to select; it stays 0, selecting nothing, for a new
            // document.
            qint64 wanted = 0;
            if (row) {
                // The tag is set to -1 before choosing, so if the stored key is not in the list,
                // any later chosen index differs from the tag and counts as a change.
                setTag(c, QStringLiteral("-1"));
                if (dispensary && k == 0) {
                    const jet::Value child = row->field(QStringLiteral("idch"));
                    wanted = LookupValue(QStringLiteral("select groupp.IDG as gr from groupp inner join child on "
                                                        "child.idg = groupp.idg where child.idch = ")
                                             + QString::number(child.toInt()) + QLatin1Char(';'),
                                         QStringLiteral("gr"))
                                 .toInt();
                    // The children list offers the registered child's own
                    // group, so the stored child can be shown.
                    if (wanted > 0)
                        GroupId = qint32(wanted);
                } else {
                    wanted = stored(k).toInt();
                }
            }
            // For lists the HeaderLengths entry is passed to FillList rather than used as a text
            // length. The dispensary group's GroupId is set just above, before the children list
            // (field 1) is filled.
            FillList(c, Layout.HeaderLengths.at(k));
            // The tag becomes the chosen index only when the stored key is found; otherwise it
            // stays -1.
            if (row && wanted > 0 && c->chooseByData(int(wanted)))
                setTag(c, QString::number(c->currentIndex()));
            EnableTypeAhead(c);
            break;
        }
        case HtCheck: {
            auto *b = new QCheckBox(Frame3);
            Ch1[k] = b;
            // Check boxes are 255 twips square and placed 80 twips lower than the other controls,
            // so they sit in the middle of the row.
            place(b, x, r * kRowPitch + 320, 255, 255);
            if (row) {
                // The dispensary's "Снять с учета" has no column of its own; it is shown checked
                // when DateEnd holds a value.
                const bool checked = dispensary ? !row->field(QStringLiteral("DateEnd")).isNull()
                                                : stored(k).toBool();
                b->setChecked(checked);
                setTag(b, checked ? QStringLiteral("1") : QStringLiteral("0"));
            }
            break;
        }
        case HtDate:
        case HtTime: {
            auto *d = new ui::DatePicker(Frame3);
            d->setCaption(Layout.HeaderCaptions.at(k));
            DT1[k] = d;
            place(d, x, r * kRowPitch + 240, width, 315);
            const QDate today = ui::today();
            // On a new document every date and time field starts at today and gets no tag, so the
            // date handler treats any later change as an edit.
            if (!row) {
                d->setDate(today);
            } else {
                const jet::Value v = stored(k);
                const QDate date = v.isNull() ? QDate() : v.toDate();
                // An empty stored time field falls back to today, while an empty date field keeps
                // the picker's own state.
                if (date.isValid())
                    d->setDate(date);
                else if (type == HtTime)
                    d->setDate(today);
                // A date field whose stored date is empty stays empty.
                setTag(d, ui::formatDate(d->date()));
            }
            // AsOfDate takes the date of the HtDate field. Kinds 23 to 26 each have exactly one
            // such field; kind 61 has only HtTime fields and leaves AsOfDate untouched.
            if (type == HtDate)
                AsOfDate = d->date();
            break;
        }
        default:
            break;
        }

        QWidget *control = HeaderControl(k);
        if (control) {
            control->setEnabled(!IsReadOnly);
            control->show();
        }
        auto *label = new QLabel(Layout.HeaderCaptions.at(k), Frame3);
        Label1[k] = label;
        // The label fills the space left of the control column minus a gap, for example 1500-225 =
        // 1275 twips.
        const int labelWidth = dispensary ? controlColumn - 160 : controlColumn - 225;
        place(label, 130 + column * kColumnPitch, r * kRowPitch + 340, labelWidth, 255);
        // A caption wider than its label wraps onto two lines: the label grows to 435 twips high
        // and starts 120 twips higher, so it stays centred on the row.
        if (QFontMetrics(label->font()).horizontalAdvance(label->text())
            > ui::twipsToPixels(labelWidth, Qt::Horizontal)) {
            label->setWordWrap(true);
            place(label, 130 + column * kColumnPitch, r * kRowPitch + 220, labelWidth, 435);
        }
        label->setAlignment((dispensary ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        label->show();

        // Only the first column wraps; once in column 1, any further fields keep going down that
        // column.
        if (r >= kLastRowOfColumn && column == 0) {
            lastRowOfFirstColumn = r;
            r = -1;
            column = 1;
        }
    }
    // When every field fits in one column, the frame height comes from the last row used.
    if (column == 0)
        lastRowOfFirstColumn = r;

    // The deregistration date follows its check box, read-only window or not.
    if (dispensary) {
        // FieldIndexByCaption returns 0 for a missing caption, and field 0 of kind 61 is a list,
        // so the null checks below skip the link in that case.
        const int check = FieldIndexByCaption(QStringLiteral("Снять с учета"));
        const int end = FieldIndexByCaption(QStringLiteral("Дата снятия с учета"));
        if (Ch1.at(check) && DT1.at(end))
            DT1[end]->setEnabled(Ch1[check]->isChecked());
    }
    // Tab order follows the field order.
    QWidget *previous = nullptr;
    for (int k = 0; k < n; ++k) {
        if (QWidget *c = HeaderControl(k)) {
            if (previous)
                setTabOrder(previous, c);
            previous = c;
            // Signals are connected only after the values are loaded, so filling the controls does
            // not trigger the change handlers.
            connectHeaderControl(k);
        }
    }

    // The document key is fixed here because RecordId is later reused for line keys (AddLine,
    // openCurrentLine).
    DocumentId = RecordId;
    // The width is the control width plus the control column plus a margin, plus one column pitch
    // when a second column exists. For kind 23's four fields the frame is 6400+1500+240 = 8140
    // twips wide and 4*360+240 = 1680 twips high.
    place(Frame3, 10, 200, 2 * kWidthUnit + controlColumn + 240 + column * kColumnPitch,
          (lastRowOfFirstColumn + 1) * kRowPitch + 240);
}

void frmPFSch::connectHeaderControl(int k)
{
    if (QLineEdit *t = Text1.at(k)) {
        connect(t, &QLineEdit::textChanged, this, [this, t] {
            if (!IsLoading && t->text() != Tag(t))
                MarkChanged();
        });
    } else if (ui::ComboBox *c = Cm1.at(k)) {
        // textEdited fires only for user typing, not when the text is set from code.
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this] {
            // Any typing into a list counts as a change.
            if (!IsLoading)
                MarkChanged();
        });
        // This also fires while FillList refills the children list in GroupChanged; Cm1_Click
        // itself filters only on IsLoading.
        connect(c, &QComboBox::currentIndexChanged, this, [this, k] { Cm1_Click(k); });
    } else if (QCheckBox *b = Ch1.at(k)) {
        connect(b, &QCheckBox::clicked, this, [this, k] { Ch1_Click(k); });
    } else if (ui::DatePicker *d = DT1.at(k)) {
        connect(d, &ui::DatePicker::dateChanged, this, [this, d](const QDate &date) {
            if (IsLoading)
                return;
            const QString tag = Tag(d);
            // An empty tag (a new document, or a date loaded empty) makes any date change count as
            // an edit.
            if (tag.isEmpty() || ui::parseDate(tag) != date)
                MarkChanged();
        });
    }
}

void frmPFSch::Cm1_Click(int k)
{
    if (IsLoading)
        return;
    ui::ComboBox *c = Cm1.at(k);
    if (c->currentIndex() != Tag(c).toInt())
        MarkChanged();
    // Choosing a group in the dispensary registration changes which children the next list offers.
    if (FormKind == KindDispensaryJournal && k == 0)
        GroupChanged();
}

void frmPFSch::GroupChanged()
{
    ui::ComboBox *groups = Cm1.at(0);
    // With nothing chosen, GroupId keeps its previous value and the children list is refilled for
    // that group.
    if (!groups->isNothingChosen())
        GroupId = groups->itemKey(groups->currentIndex());
    if (Cm1.size() > 1 && Cm1[1])
        FillList(Cm1[1], Layout.HeaderLengths.at(1));
}

void frmPFSch::Ch1_Click(int k)
{
    if (IsLoading)
        return;
    QCheckBox *b = Ch1.at(k);
    // The tag is "1" or "0"; on a new document it is empty, which toInt reads as 0.
    if ((b->isChecked() ? 1 : 0) != Tag(b).toInt())
        MarkChanged();
    // In the dispensary registration the end date follows the check box, and any click marks the
    // form changed even when the state matches the tag.
    if (FormKind == KindDispensaryJournal) {
        const int end = FieldIndexByCaption(QStringLiteral("Дата снятия с учета"));
        if (DT1.at(end))
            DT1[end]->setEnabled(b->isChecked());
        MarkChanged();
    }
}

void frmPFSch::MarkChanged()
{
    // It returns early only when the title already carries a star and the flag is set; otherwise "
    // *" is appended, which OpenLineEditor later strips with chopped(2).
    if (windowTitle().contains(QLatin1Char('*')) && IsChanged)
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" *"));
    IsChanged = true;
}

int frmPFSch::FieldIndexByCaption(const QString &caption) const
{
    const QString wanted = caption.toUpper();
    for (int i = 0; i < Layout.HeaderCaptions.size(); ++i) {
        if (Layout.HeaderCaptions.at(i).toUpper() == wanted)
            return i;
    }
    // A missing caption yields 0, the same as the first field, so callers check the control type
    // at that index.
    return 0;
}

// Takes the number of the row with the highest id, passes it through IncrementTrailingNumber, and
// keeps doing so while a row with that number exists.
QString frmPFSch::NextDocNumber() const
{
    const QString table = KindTables(FormKind);
    QString last = LookupValue(QStringLiteral("SELECT №docum,id From ") + table + QStringLiteral(" ORDER BY id DESC;"),
                               QStringLiteral("№docum"))
                       .toString()
                       .trimmed();
    // An empty table or a blank number starts the sequence from "0".
    if (last.isEmpty())
        last = QStringLiteral("0");
    QString candidate = IncrementTrailingNumber(last);
    // After 1000 taken candidates the last one tried is returned without being checked.
    for (int i = 0; i < 1000; ++i) {
        const jet::Value id = LookupValue(QStringLiteral("select * from ") + table + QStringLiteral(" where №docum=\"")
                                              + SqlQuote(candidate) + QStringLiteral("\";"),
                                          QStringLiteral("id"));
        // A candidate whose lookup gives no positive id is treated as unused.
        if (id.toInt() <= 0)
            break;
        candidate = IncrementTrailingNumber(candidate);
    }
    return candidate;
}

void frmPFSch::FillDocNumber()
{
    const int k = FieldIndexByCaption(QStringLiteral("Номер"));
    QLineEdit *t = Text1.at(k);
    // A number is proposed only into a blank field or when copying, so a copy does not keep its
    // source's number. Nothing happens when the field found is not a text field, as with kind 61.
    if (t && (t->text().trimmed().isEmpty() || CopyMode))
        t->setText(NextDocNumber());
}

} // namespace stock
