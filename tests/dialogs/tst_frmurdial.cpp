// The print column chooser frmUrDial: the caption list univers builds, the
// stored choice and where it is written, the refusal of an empty choice, the
// item chooser of mode 4 and the placing of the check boxes.
#include "dialogsfixture.h"

#include "dialogs/formsize.h"
#include "dialogs/frmurdial.h"
#include "platform/ui/twips.h"
#include "platform/ui/settings.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

using dialogs::frmUrDial;

// Each slot shows frmUrDial through show(). Beforehand, prepare() or univers() sets the globals
// the dialog reads: the captions, key, layout and mode.
class TestFrmUrDial : public QObject {
    Q_OBJECT
private slots:
    void univers_data();
    void univers();
    void storedChoice_data();
    void storedChoice();
    void writesChoice_data();
    void writesChoice();
    void nothingTicked();
    void cancel();
    void itemChooser_data();
    void itemChooser();
    void placing();
    void textsShowWhole_data();
    void textsShowWhole();
};

namespace {

// The settings section under which the dialog's choices are saved and read back.
const QString kUser = QStringLiteral("User");

QString setting(const QString &key)
{
    return ui::getSetting(kUser, key, QStringLiteral("<none>"));
}

// Builds stem + 1 … stem + count, for example "Графа 1".."Графа 4". A count of 0 gives an empty
// list.
QStringList numbered(int count, const QString &stem = QStringLiteral("Графа "))
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << stem + QString::number(i);
    return list;
}

// The column list of a form: element 0 is skipped, then the captions.
dialogs::ColumnList formColumns(const QStringList &captions)
{
    // univers drops element 0 and the last element (see univers_data), so "№" and "конец" frame
    // the captions and every given caption survives.
    dialogs::ColumnList sc{QStringLiteral("№")};
    for (const QString &c : captions)
        sc.emplace_back(c);
    sc.emplace_back(QStringLiteral("конец"));
    return sc;
}

// Sets the mode, then runs univers with nper 0, no replacement name, nothing left out and rper
// false. UrDialCaptions become exactly the given captions under key.
void prepare(int mode, const QStringList &captions, const QString &key)
{
    core::UrDialMode = quint8(mode);
    const bool sbornik = false;
    dialogs::univers(formColumns(captions), key, 0, {}, 0, false, sbornik);
}

// One character per box in order, '1' for ticked, for example "0101".
QString ticks(const frmUrDial &w)
{
    QString t;
    for (const QCheckBox *b : w.Ch1)
        t += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return t;
}

bool show(const std::function<void(frmUrDial &)> &act)
{
    return DialogsFixture::run<frmUrDial>(frame::Service::PrintColumns, act);
}

} // namespace

// Traced over the list sc: by default univers skips "№", shows a sub-list by its first item
// ("Вес") and drops "Подпись". nper 2 replaces the second element with naim ("Возраст"), or with
// all of its items when rper is set. minus 1 also drops "ФИО". With sbornik it keeps "№" with the
// same count of four, so "ФИО" falls off. The layout is the number after "Opt", or 0 for "OptX".
void TestFrmUrDial::univers_data()
{
    QTest::addColumn<int>("nper");
    QTest::addColumn<bool>("rper");
    QTest::addColumn<int>("minus");
    QTest::addColumn<bool>("sbornik");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<int>("layout");
    // sc = "№", "Дата", {"Вес", "Рост", "Оценка"}, "Группа", "ФИО", "Подпись"
    QTest::newRow("plain, first element skipped") << 0 << false << 0 << false << "Opt12"
                                                  << "Дата|Вес|Группа|ФИО" << 12;
    QTest::newRow("second replaced by naim") << 2 << false << 0 << false << "Opt4" << "Дата|Возраст|Группа|ФИО" << 4;
    QTest::newRow("second replaced by its list") << 2 << true << 0 << false << "Opt4"
                                                 << "Дата|Вес|Рост|Оценка|Группа|ФИО" << 4;
    QTest::newRow("one left out at the end") << 0 << false << 1 << false << "OptX" << "Дата|Вес|Группа" << 0;
    QTest::newRow("first element kept") << 0 << false << 0 << true << "Opt7" << "№|Дата|Вес|Группа" << 7;
}

// univers only sets the globals UrDialCaptions, UrDialKey and UrDialLayout, so no dialog is needed
// here.
void TestFrmUrDial::univers()
{
    QFETCH(bool, sbornik);
    const dialogs::ColumnList sc{QStringLiteral("№"),   QStringLiteral("Дата"),
                                 QStringList{QStringLiteral("Вес"), QStringLiteral("Рост"), QStringLiteral("Оценка")},
                                 QStringLiteral("Группа"), QStringLiteral("ФИО"), QStringLiteral("Подпись")};
    dialogs::univers(sc, FETCHED(QString, key), FETCHED(int, nper), QStringLiteral("Возраст"), FETCHED(int, minus),
                     FETCHED(bool, rper), sbornik);
    QCOMPARE(core::UrDialCaptions.join(QLatin1Char('|')), FETCHED(QString, captions));
    QCOMPARE(core::UrDialKey, FETCHED(QString, key));
    QCOMPARE(int(core::UrDialLayout), FETCHED(int, layout));
}

// With four columns, a stored string is used only when it has at least four characters, and only
// its first four count. A shorter or missing string ticks every column.
void TestFrmUrDial::storedChoice_data()
{
    QTest::addColumn<QString>("stored");    // "" for none
    QTest::addColumn<QString>("ticked");
    QTest::newRow("nothing stored: every column") << "" << "1111";
    QTest::newRow("as stored") << "0101" << "0101";
    QTest::newRow("longer: extra characters ignored") << "011000" << "0110";
    QTest::newRow("shorter: every column") << "01" << "1111";
}

// The setting is written before the dialog is shown, so the stored choice is there when the dialog
// reads it.
void TestFrmUrDial::storedChoice()
{
    QFETCH(QString, stored);
    DialogsFixture f;
    if (!stored.isEmpty())
        ui::saveSetting(kUser, QStringLiteral("Opt9"), stored);
    prepare(9, numbered(4), QStringLiteral("Opt9"));
    QVERIFY(show([&](frmUrDial &w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("Печатная форма"));
        QCOMPARE(w.Frame1->title(), QStringLiteral("Выберите графы для печати"));
        QCOMPARE(w.Ch1.size(), std::size_t(4));
        QCOMPARE(w.Ch1[2]->text(), QStringLiteral("Графа 3"));
        QCOMPARE(ticks(w), FETCHED(QString, ticked));
        w.OKButton->click();
    }));
    // OK with at least one ticked box sets DialogResultFlag.
    QVERIFY(core::DialogResultFlag);
}

// Modes 0 and 1 store under Opt0 and Opt1 whatever the form's key is. Mode 3 stores under the key.
void TestFrmUrDial::writesChoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("storedUnder");
    QTest::newRow("mode above 2: the form's key") << 3 << "Opt15" << "Opt15";
    QTest::newRow("mode 1: Opt1") << 1 << "Opt15" << "Opt1";
    QTest::newRow("mode 0: Opt0") << 0 << "Opt15" << "Opt0";
}

// Unticking the second of three boxes stores "101".
void TestFrmUrDial::writesChoice()
{
    QFETCH(QString, storedUnder);
    DialogsFixture f;
    prepare(FETCHED(int, mode), numbered(3), FETCHED(QString, key));
    QVERIFY(show([&](frmUrDial &w) {
        w.Ch1[1]->setChecked(false);
        w.OKButton->click();
        QVERIFY(!w.isVisible());
    }));
    QVERIFY(core::DialogResultFlag);
    QCOMPARE(setting(storedUnder), QStringLiteral("101"));
}

// OK with nothing ticked shows an Information message and a status-bar text, leaves the flag false
// and keeps the dialog open.
void TestFrmUrDial::nothingTicked()
{
    DialogsFixture f;
    prepare(5, numbered(3), QStringLiteral("Opt5"));
    ScriptedMessages script;
    script.expect(QStringLiteral("Графы для печати не выбраны. Печатная форма не создана."));
    QVERIFY(show([&](frmUrDial &w) {
        for (QCheckBox *b : w.Ch1)
            b->setChecked(false);
        w.OKButton->click();
        QVERIFY(w.isVisible());
        QCOMPARE(script.last().icon, ui::Icon::Information);
        QCOMPARE(f.statusTexts.value(0), QStringLiteral("Печатная форма не создана..."));
        QVERIFY(!core::DialogResultFlag);
        w.CancelButton->click();
    }));
    QVERIFY(!core::DialogResultFlag);
    // The empty choice was stored: the next opening starts with nothing ticked.
    QCOMPARE(setting(QStringLiteral("Opt5")), QStringLiteral("000"));
    QVERIFY(show([&](frmUrDial &w) {
        QCOMPARE(ticks(w), QStringLiteral("000"));
        w.close();
    }));
    QVERIFY(!core::DialogResultFlag);
}

// The flag is preset to true so that the test shows Cancel clears it. No setting is written, even
// after unticking a box.
void TestFrmUrDial::cancel()
{
    DialogsFixture f;
    prepare(6, numbered(2), QStringLiteral("Opt6"));
    core::DialogResultFlag = true;
    QVERIFY(show([&](frmUrDial &w) {
        w.Ch1[0]->setChecked(false);
        w.CancelButton->click();
    }));
    QVERIFY(!core::DialogResultFlag);
    QCOMPARE(setting(QStringLiteral("Opt6")), QStringLiteral("<none>"));
}

// The stored choice is "001". In file mode without the option, the required item is forced ticked
// and locked ("011"). With the option, the stored choice stands. For programmes the stored choice
// is ignored: nothing is ticked, or only the locked required item when the option is off.
void TestFrmUrDial::itemChooser_data()
{
    QTest::addColumn<bool>("programmes");
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<bool>("requiredLocked");
    // Items: a 60-character text, the required programme, a short one;
    // stored "001".
    QTest::newRow("file, required locked") << false << false << "Создание файла"
                                           << "Заполнить справочники демо-данными:" << "011" << true;
    QTest::newRow("file, option set") << false << true << "Создание файла" << "Заполнить справочники демо-данными:"
                                      << "001" << false;
    QTest::newRow("programmes start unticked") << true << true << "Добавление программы развития"
                                               << "Добавить программы развития:" << "000" << false;
    QTest::newRow("programmes, required locked") << true << false << "Добавление программы развития"
                                                 << "Добавить программы развития:" << "010" << true;
}

void TestFrmUrDial::itemChooser()
{
    QFETCH(bool, requiredLocked);
    DialogsFixture f;
    const QString longText = QString(60, QChar(u'Д'));
    ui::saveSetting(kUser, QStringLiteral("Opt4"), QStringLiteral("001"));
    prepare(4, {longText, frmUrDial::kRequiredItem, QStringLiteral("Дети")}, QStringLiteral("Opt4"));
    core::UrDialProgramFlag = FETCHED(bool, programmes);
    core::UrDialOption = FETCHED(bool, option);
    QVERIFY(show([&](frmUrDial &w) {
        QCOMPARE(w.windowTitle(), FETCHED(QString, caption));
        QCOMPARE(w.Frame1->title(), FETCHED(QString, frame));
        QCOMPARE(w.Ch1[0]->text(), QString(50, QChar(u'Д')) + QStringLiteral("..."));
        QCOMPARE(ticks(w), FETCHED(QString, ticked));
        QCOMPARE(w.Ch1[1]->isEnabled(), !requiredLocked);
        w.Ch1[0]->setChecked(true);
        // A click on the disabled box changes nothing. On an enabled, unticked required box it
        // ticks it, which is why the expected string then includes the required item.
        w.Ch1[1]->click();   // refused while locked
        w.OKButton->click();
    }));
    QVERIFY(core::DialogResultFlag);
    QString expected = QStringLiteral("***/") + longText;
    if (requiredLocked)
        expected += QStringLiteral("***/") + frmUrDial::kRequiredItem;
    else if (FETCHED(QString, ticked).at(1) == QLatin1Char('0'))
        expected += QStringLiteral("***/") + frmUrDial::kRequiredItem;
    if (FETCHED(QString, ticked).at(2) == QLatin1Char('1'))
        expected += QStringLiteral("***/Дети");
    QCOMPARE(core::UrDialChosenItems, expected);
    // The item chooser never stores its choice.
    QCOMPARE(setting(QStringLiteral("Opt4")), QStringLiteral("001"));
}

// Sixteen boxes fill fifteen rows. Box 16 heads a second column at the first box's height.
void TestFrmUrDial::placing()
{
    DialogsFixture f;
    prepare(3, numbered(16), QStringLiteral("Opt3"));
    int narrow = 0;
    QVERIFY(show([&](frmUrDial &w) {
        narrow = w.width();
        // The sixteenth box heads a second column.
        QCOMPARE(w.Ch1[15]->y(), w.Ch1[0]->y());
        QVERIFY(w.Ch1[15]->x() > w.Ch1[0]->geometry().right());
        QVERIFY(w.Ch1[14]->y() > w.Ch1[13]->y());
        for (QPushButton *b : {w.OKButton, w.CancelButton, w.cmdApply})
            QVERIFY2(w.rect().contains(b->geometry()), qPrintable(b->objectName()));
        QVERIFY(w.OKButton->isDefault());
        w.OKButton->click();
    }));
    // Uses the key Opt4 for layout 4, then mode 3 so that the column chooser is shown rather than
    // the item chooser. Layout 4 comes out wider than layout 3.
    prepare(4, numbered(16), QStringLiteral("Opt4"));
    core::UrDialMode = 3;
    QVERIFY(show([&](frmUrDial &w) {
        QVERIFY(w.width() > narrow);
        QVERIFY(w.Ch1[15]->x() > w.Ch1[0]->geometry().right());
        w.CancelButton->click();
    }));
}

// Every caption shows whole in the font of the system, at 96 and at 144 dpi
// (the larger font of a high-resolution screen); the dialog is a list the
// user may make larger, and its title is not cut.
void TestFrmUrDial::textsShowWhole_data()
{
    // Each row runs at 96 and at 144 dpi. Mode 40 is only a row marker for the item chooser of a
    // new file.
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("captions");
    const QStringList columns{QStringLiteral("Дата"), QStringLiteral("Фамилия, имя ребенка"), QStringLiteral("Группа"),
                              QStringLiteral("Дата заболевания"), QStringLiteral("Диагноз"),
                              QStringLiteral("Дата выздоровления"), QStringLiteral("Количество дней болезни"),
                              QStringLiteral("Примечание")};
    const QStringList many = columns + numbered(10, QStringLiteral("Дата выпуска серии "));
    const QStringList items{QStringLiteral("ФОП дошкольного образования"),
                            QStringLiteral("Пример: группы, дети, сотрудники, журналы, склад")};
    for (int dpi : {96, 144}) {
        QTest::addRow("columns, %d dpi", dpi) << dpi << 3 << columns;
        QTest::addRow("two columns of columns, %d dpi", dpi) << dpi << 3 << many;
        QTest::addRow("wide layout, %d dpi", dpi) << dpi << 4 << many;
        QTest::addRow("sample data, %d dpi", dpi) << dpi << 40 << items;
    }
}

// Scales the application font by dpi/96, so a 9 pt font becomes 13.5 pt at 144, and overrides the
// logical dpi.
void TestFrmUrDial::textsShowWhole()
{
    QFETCH(int, dpi);
    QFETCH(int, mode);
    QFETCH(QStringList, captions);
    DialogsFixture f;
    const QFont font = QApplication::font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * dpi / 96.0);
    // A failed QVERIFY inside the lambda returns only from the lambda. checked then stays false,
    // and the font and dpi are restored before the outer checks, so later rows start clean.
    QApplication::setFont(larger);
    ui::setLogicalDpiOverride(dpi);
    // Mode 40 stands for the item chooser (mode 4) of a new file.
    prepare(mode == 40 ? 4 : 3, captions, QStringLiteral("Opt%1").arg(mode == 40 ? 4 : mode));
    core::UrDialProgramFlag = false;
    bool checked = false;
    const bool shown = show([&](frmUrDial &w) {
        w.show();
        QApplication::processEvents();
        QVERIFY2(w.width() >= dialogs::TitleWidth(&w), qPrintable(w.windowTitle()));
        for (QCheckBox *box : w.Ch1) {
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
            QVERIFY2(w.Frame1->contentsRect().contains(box->geometry()), qPrintable(box->text()));
        }
        for (QWidget *c : std::initializer_list<QWidget *>{w.Frame1, w.OKButton, w.CancelButton, w.cmdApply}) {
            QVERIFY2(w.rect().contains(c->geometry()), qPrintable(c->objectName()));
            QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(c->objectName()));
        }
        // A list the user may make larger, and never smaller than its texts.
        const QSize before = w.size();
        // A maximum above the current size means the user can enlarge the dialog. A resize by
        // 200×100 must be taken exactly.
        QVERIFY(w.maximumWidth() > before.width() && w.maximumHeight() > before.height());
        w.resize(before + QSize(200, 100));
        QApplication::processEvents();
        QCOMPARE(w.size(), before + QSize(200, 100));
        QVERIFY(w.minimumWidth() >= w.Frame1->minimumSizeHint().width());
        checked = true;
        w.CancelButton->click();
    });
    QApplication::setFont(font);
    ui::setLogicalDpiOverride(0);
    QVERIFY(shown);
    QVERIFY(checked);
}

QTEST_MAIN(TestFrmUrDial)
#include "tst_frmurdial.moc"
