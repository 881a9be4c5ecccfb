// The program settings: the institution's school year, working week, stock
// accounting and update time-out in table INF, and the login and password
// of the maker's update service in the per-user settings.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace mainwindow {

// The number a text begins with, as the time-out box is read: leading
// blanks skipped, an optional sign, digits with "." as the decimal point,
// the rest ignored; 0 when there is no number.
double LeadingNumber(const QString &text);

// The time-out stored for the text of the time-out box: the leading number
// rounded half to even, 150 when that is 0.
qint32 StoredTimeout(const QString &text);

class frmParameters : public QDialog {
    Q_OBJECT
public:
    explicit frmParameters(QWidget *parent = nullptr);

    static constexpr qint32 kDefaultTimeout = 150;

    QList<QRadioButton *> Option3;   // 0..11: the school year beginning in month i + 1
    QRadioButton *Option1 = nullptr; // five-day week
    QRadioButton *Option2 = nullptr; // six-day week
    QCheckBox *Check1 = nullptr;     // "Вести складской учет"
    QLineEdit *Text2 = nullptr;      // service address (read-only)
    QLineEdit *Text3 = nullptr;      // time-out
    QLineEdit *Text4 = nullptr;      // login
    QLineEdit *Text5 = nullptr;      // password

public slots:
    void OKButton_Click();
    void CancelButton_Click();
    void HelpButton_Click();

private:
    void load();
};

} // namespace mainwindow
