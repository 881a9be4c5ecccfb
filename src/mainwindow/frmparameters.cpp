/*
 * Shows and stores the program settings. The school-year start, the five- or six-day week and the
 * stock flag are read from the first row of table INF and written back to it. The time-out is read
 * from INF and written back after StoredTimeout cleans it. The update-service login and password
 * live in the per-user settings: the password goes through DecryptServicePassword when read and
 * EncryptServicePassword when written. The constructor builds the widgets with defaults and then
 * calls load, which overrides them; OKButton_Click writes everything back and accepts, and Cancel
 * only rejects.
 */
#include "mainwindow/frmparameters.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/manual.h"
#include "mainwindow/servicepassword.h"
#include "platform/net/http.h"
#include "platform/ui/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace mainwindow {
namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kInf = QStringLiteral("select * from INF;");

const char16_t *const kSchoolYears[12] = {
    u"Январь-декабрь", u"Февраль-январь", u"Март-февраль",    u"Апрель-март",
    u"Май-апрель",     u"Июнь-май",       u"Июль-июнь",       u"Август-июль",
    u"Сентябрь-август", u"Октябрь-сентябрь", u"Ноябрь-октябрь", u"Декабрь-ноябрь",
};

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

double LeadingNumber(const QString &text)
{
    // Only spaces and tabs are skipped; any other white space in front ends the scan at once, so
    // the result is 0.
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    // Only the first '.' belongs to the number: "1.2.3" is read as "1.2".
    bool point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // isDigit also accepts digits of other scripts; the code-point test keeps ASCII 0-9 only.
        if (c.isDigit() && c.unicode() < 128) {
            ++i;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            ++i;
        } else {
            break;
        }
    }
    bool ok = false;
    // A lone sign, a lone point or no characters at all fail to convert and give 0; "  12.5 s"
    // takes "12.5" and returns 12.5.
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

qint32 StoredTimeout(const QString &text)
{
    // Under the default rounding mode "12.5" gives 12 and "13.5" gives 14.
    const double value = std::nearbyint(LeadingNumber(text));
    // Zero, which also stands for no number, falls back to kDefaultTimeout, and so does anything
    // outside qint32; negative values inside the range are kept, so "-5" stores -5.
    if (value == 0 || value > double(std::numeric_limits<qint32>::max())
        || value < double(std::numeric_limits<qint32>::min()))
        return frmParameters::kDefaultTimeout;
    return qint32(value);
}

frmParameters::frmParameters(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmParameters"));
    setWindowTitle(QStringLiteral("Параметры"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *yearFrame = new QGroupBox(QStringLiteral("Учебный год:"), this);
    auto *yearGrid = new QGridLayout(yearFrame);
    auto *years = new QButtonGroup(this);
    // Button id i and list position i both stand for the span beginning in month i + 1, which load
    // and OKButton_Click rely on.
    for (int i = 0; i < 12; ++i) {
        auto *b = new QRadioButton(QString::fromUtf16(kSchoolYears[i]), yearFrame);
        b->setObjectName(QStringLiteral("Option3_%1").arg(i));
        years->addButton(b, i);
        // Row i % 6, column i / 6 gives two columns of six; i = 7 lands in row 1 of the second
        // column.
        yearGrid->addWidget(b, i % 6, i / 6);
        Option3 << b;
    }
    // These defaults are what load may override; the span stays at January-December whenever INF
    // holds no mes in 1..12.
    Option3[0]->setChecked(true);

    auto *weekFrame = new QGroupBox(QStringLiteral("Рабочая неделя:"), this);
    auto *weekLayout = new QVBoxLayout(weekFrame);
    Option1 = new QRadioButton(QStringLiteral("5-дневная"), weekFrame);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("6-дневная"), weekFrame);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option1->setChecked(true);
    weekLayout->addWidget(Option1);
    weekLayout->addWidget(Option2);
    weekLayout->addStretch(1);

    auto *stockFrame = new QGroupBox(QStringLiteral("Параметры складского учета:"), this);
    auto *stockLayout = new QVBoxLayout(stockFrame);
    Check1 = new QCheckBox(QStringLiteral("Вести складской учет"), stockFrame);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    stockLayout->addWidget(Check1);
    stockLayout->addStretch(1);

    auto *updateFrame = new QGroupBox(QStringLiteral("Автоматическое обновление:"), this);
    auto *updateLayout = new QFormLayout(updateFrame);
    Text2 = lineEdit("Text2", updateFrame);
    Text3 = lineEdit("Text3", updateFrame);
    Text4 = lineEdit("Text4", updateFrame);
    Text5 = lineEdit("Text5", updateFrame);
    Text5->setEchoMode(QLineEdit::Password);
    updateLayout->addRow(QStringLiteral("Сервер"), Text2);
    updateLayout->addRow(QStringLiteral("Таймаут"), Text3);
    auto *note = new QLabel(
        QStringLiteral("Авторизация для сервиса автообновления (Логин  Пароль заполняются обязательно):"), updateFrame);
    note->setWordWrap(true);
    updateLayout->addRow(note);
    updateLayout->addRow(QStringLiteral("Логин"), Text4);
    updateLayout->addRow(QStringLiteral("Пароль"), Text5);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QPushButton *help = buttons->addButton(QStringLiteral("Помощь"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HelpButton"));
    connect(ok, &QPushButton::clicked, this, &frmParameters::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &frmParameters::CancelButton_Click);
    connect(help, &QPushButton::clicked, this, &frmParameters::HelpButton_Click);

    auto *right = new QVBoxLayout;
    right->addWidget(weekFrame);
    right->addWidget(stockFrame);
    auto *top = new QHBoxLayout;
    top->addWidget(yearFrame, 1);
    top->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(updateFrame);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    // Called last, once every widget it fills exists.
    load();
}

void frmParameters::load()
{
    const jet::Value mes = core::LookupValue(kInf, QStringLiteral("mes"));
    // A missing or non-numeric mes becomes 0 and leaves the constructor's choice in place.
    const qint64 month = mes.isNumber() ? mes.toInt() : 0;
    if (month >= 1 && month <= 12)
        Option3[int(month - 1)]->setChecked(true);

    // Only a numeric true selects the five-day week; a missing, null or false value selects the
    // six-day one.
    const jet::Value fiveDays = core::LookupValue(kInf, QStringLiteral("5week"));
    (fiveDays.isNumber() && fiveDays.toBool() ? Option1 : Option2)->setChecked(true);

    const jet::Value store = core::LookupValue(kInf, QStringLiteral("VestSkl"));
    // Here the default runs the other way: the box is cleared only by a numeric false, so a
    // missing value keeps stock accounting on.
    Check1->setChecked(!(store.isNumber() && !store.toBool()));

    // The server field shows the endpoint built from the stored host setting, cannot be edited,
    // and is not saved by OKButton_Click.
    Text2->setText(net::serviceEndpoint(ui::getSetting(kSettings, QString::fromUtf16(core::kServiceHostKey))));
    Text2->setReadOnly(true);

    const jet::Value timeout = core::LookupValue(QStringLiteral("select * from inf"), QStringLiteral("TaimOut"));
    // The time-out is shown as stored, negative numbers included; without a number the default 150
    // is shown.
    Text3->setText(timeout.isNumber() ? QString::number(timeout.toInt()) : QString::number(kDefaultTimeout));

    Text4->setText(ui::getSetting(kSettings, QString::fromUtf16(kServiceLoginKey)));
    Text5->setText(DecryptServicePassword(ui::getSetting(kSettings, QString::fromUtf16(kServicePasswordKey))));
}

void frmParameters::OKButton_Click()
{
    // Each step on its own: an INF that cannot be written still lets the
    // login and password be stored.
    if (core::Db) {
        // The first row of INF is the one edited; an empty table (eof) or a refused edit skips all
        // four fields.
        std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(QStringLiteral("INF"));
        if (rs && rs->isOpen() && !rs->eof() && rs->edit()) {
            rs->setField(QStringLiteral("5week"), jet::Value(Option1->isChecked()));
            rs->setField(QStringLiteral("TaimOut"), jet::Value(int(StoredTimeout(Text3->text()))));
            // The buttons share an exclusive group, so one at most is checked; its position plus
            // one is stored, so the third button stores 3.
            for (int i = 0; i < Option3.size(); ++i) {
                if (Option3[i]->isChecked()) {
                    rs->setField(QStringLiteral("mes"), jet::Value(i + 1));
                    break;
                }
            }
            rs->setField(QStringLiteral("VestSkl"), jet::Value(Check1->isChecked()));
            // A failed update is cancelled so the pending edit is dropped before the recordset is
            // closed.
            if (!rs->update())
                rs->cancelUpdate();
        }
        core::CloseRecordset(rs);
    }
    ui::saveSetting(kSettings, QString::fromUtf16(kServiceLoginKey), Text4->text());
    // Login and password are written even when Db is null or the INF write did not happen.
    ui::saveSetting(kSettings, QString::fromUtf16(kServicePasswordKey), EncryptServicePassword(Text5->text()));
    accept();
}

void frmParameters::CancelButton_Click()
{
    reject();
}

void frmParameters::HelpButton_Click()
{
    core::OpenUserManual();
}

} // namespace mainwindow
