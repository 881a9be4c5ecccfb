// A year with up/down arrows (the keyboard's arrows and the mouse wheel too).
#pragma once

#include <QSpinBox>

namespace ui {

class YearSpinner : public QSpinBox {
    Q_OBJECT
public:
    // The range is the years a period of the program can take; callers narrow it.
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;

    explicit YearSpinner(QWidget *parent = nullptr);

    int year() const { return value(); }
    void setYear(int year) { setValue(year); }

protected:
    QString textFromValue(int value) const override;
};

} // namespace ui
