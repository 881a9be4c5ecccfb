// A drop-down list whose items carry data and which can hold "nothing
// chosen" (index -1, empty text). Unlike a plain QComboBox, filling it
// leaves nothing chosen and clearing it emits no change; choosing an item
// from code emits currentIndexChanged as a user's choice does.
#pragma once

#include <QComboBox>

namespace ui {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    // These hide QComboBox's members of the same names (call them through a
    // ui::ComboBox): they add items without choosing one and clear silently.
    void addItem(const QString &text, const QVariant &data = {});
    void addItems(const QStringList &texts);
    void insertItem(int index, const QString &text, const QVariant &data = {});
    void clear();
    // An editable list takes typed text but never adds it as an item and
    // offers no completion of its own.
    void setEditable(bool editable);

    // The first item whose data equals `data`, or -1.
    int findByData(const QVariant &data) const;
    // Chooses the item with that data; nothing chosen when there is none.
    // Returns whether an item was found.
    bool chooseByData(const QVariant &data);
    // The data of the chosen item; an invalid QVariant when nothing is chosen.
    QVariant chosenData() const;
    bool isNothingChosen() const { return currentIndex() < 0; }
    void chooseNothing() { setCurrentIndex(-1); }

    // The item data as an integer (the usual record key); `fallback` when
    // nothing is chosen or the index is out of range.
    int itemKey(int index, int fallback = 0) const;

    // The width the drop-down list needs to show its longest entry whole
    // (never less than the field itself).
    int popupWidth() const;

    // The drop-down list is as wide as its longest entry, so no entry is cut.
    void showPopup() override;
};

} // namespace ui
