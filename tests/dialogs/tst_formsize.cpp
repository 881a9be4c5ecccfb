// The shared sizing of the parameter dialogs: a caption set after the size
// widens the fixed-size dialog, whatever controls it holds.
#include "dialogs/formsize.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestFormSize : public QObject {
    Q_OBJECT
private slots:
    void laterCaptionWidens_data();
    void laterCaptionWidens();
};

namespace {

// The dialog's controls, by the letters of a case: g a frame, b a button,
// l a label, h a hidden button.
void addControls(QDialog *dialog, const QString &controls)
{
    for (const QChar c : controls) {
        QWidget *w = nullptr;
        if (c == QLatin1Char('g'))
            w = new QGroupBox(QStringLiteral("Период"), dialog);
        else if (c == QLatin1Char('b') || c == QLatin1Char('h'))
            w = new QPushButton(QStringLiteral("OK"), dialog);
        else if (c == QLatin1Char('l'))
            w = new QLabel(QStringLiteral("Группа"), dialog);
        QVERIFY(w);
        dialogs::Place(w, 120, 120, 1200, 375);
        w->setHidden(c == QLatin1Char('h'));
    }
}

} // namespace

void TestFormSize::laterCaptionWidens_data()
{
    QTest::addColumn<QString>("controls");
    QTest::addColumn<int>("calls");   // of SetFormSize before the caption changes
    QTest::newRow("no controls") << QString() << 1;
    QTest::newRow("a frame") << QStringLiteral("g") << 1;
    QTest::newRow("a button") << QStringLiteral("b") << 1;
    QTest::newRow("a hidden button") << QStringLiteral("h") << 1;
    QTest::newRow("frame, label and buttons") << QStringLiteral("glbb") << 1;
    QTest::newRow("sized again") << QStringLiteral("gb") << 2;
    QTest::newRow("no controls, sized again") << QString() << 2;
}

void TestFormSize::laterCaptionWidens()
{
    QFETCH(QString, controls);
    QFETCH(int, calls);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Печать"));
    addControls(&dialog, controls);
    dialogs::SetFormSize(&dialog, QSize(3000, 2000));
    const int children = int(dialog.children().size());
    for (int i = 1; i < calls; ++i)
        dialogs::SetFormSize(&dialog, QSize(3000, 2000));
    // Sizing again adds nothing to the dialog.
    QCOMPARE(int(dialog.children().size()), children);
    const int before = dialog.width();

    const QString longer = QStringLiteral("Список детей, посещавших дошкольное учреждение в выбранном периоде, "
                                          "по группам и возрастам");
    dialog.setWindowTitle(longer);
    QVERIFY2(dialogs::TitleWidth(&dialog) > before, "the case needs a caption wider than the dialog");
    QCOMPARE(dialog.width(), dialogs::TitleWidth(&dialog));
    QCOMPARE(dialog.minimumWidth(), dialog.maximumWidth());

    // A shorter caption afterwards keeps the width.
    const int widened = dialog.width();
    dialog.setWindowTitle(QStringLiteral("Печать"));
    QCOMPARE(dialog.width(), widened);
}

QTEST_MAIN(TestFormSize)
#include "tst_formsize.moc"
