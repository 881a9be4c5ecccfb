// The main window's placement on the monitors.
#include "core/placement.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"
#include "testenv.h"

#include <QMainWindow>
#include <QtTest>

using namespace core;

// Needed so these types can be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(core::WindowPlacement)
Q_DECLARE_METATYPE(core::Rect)
Q_DECLARE_METATYPE(jet::Value)

namespace {

// 1920 x 1040 pixels at 15 twips a pixel (96 dpi).
const Rect kPrimary{0, 0, 28800, 15600};
// A second monitor of the same size to the right; Rect holds left, top, right and bottom, so it
// runs from 28800 to 57600.
const Rect kSecond{28800, 0, 57600, 15600};

// An absent key yields an empty string, which is how a row leaves a setting unstored.
QString fromMap(const QMap<QString, QString> &stored, const QString &key)
{
    return stored.value(key);
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void pixelsToTwips();
    void inWorkArea_data();
    void inWorkArea();
    void nearestWorkArea();
    void placement_data();
    void placement();
    void restoreOnTwoMonitors();
    void stockMenuMode_data();
    void stockMenuMode();
};

void TestPlacement::pixelsToTwips()
{
    // 1920 x 15 = 28800 and 1040 x 15 = 15600, the primary area below. In the next check 0.5, 1.5,
    // 2.5 and 3.5 become 0, 2, 2 and 4.
    QCOMPARE(RectPixelsToTwips({0, 0, 1920, 1040}, 15, 15), (Rect{0, 0, 28800, 15600}));
    // Halves round to the even neighbour.
    QCOMPARE(RectPixelsToTwips({1, 3, 5, 7}, 0.5, 0.5), (Rect{0, 2, 2, 4}));
}

// A rectangle counts as inside when no edge lies more than 120 twips beyond the work area: a right
// edge of 28920 is 120 past 28800 and passes, 28921 fails; the same limit holds on the left and at
// the bottom.
void TestPlacement::inWorkArea_data()
{
    QTest::addColumn<Rect>("rect");
    QTest::addColumn<bool>("inside");
    QTest::newRow("inside") << Rect{100, 100, 2000, 2000} << true;
    QTest::newRow("right edge 120 outside") << Rect{1000, 0, 28920, 1000} << true;
    QTest::newRow("right edge 121 outside") << Rect{1000, 0, 28921, 1000} << false;
    QTest::newRow("left edge -120") << Rect{-120, 0, 1000, 1000} << true;
    QTest::newRow("left edge -121") << Rect{-121, 0, 1000, 1000} << false;
    QTest::newRow("bottom 121 below") << Rect{0, 0, 1000, 15721} << false;
    QTest::newRow("wholly on another monitor") << Rect{30000, 100, 40000, 2000} << false;
}

void TestPlacement::inWorkArea()
{
    QFETCH(Rect, rect);
    QFETCH(bool, inside);
    QCOMPARE(IsRectInWorkArea(rect, kPrimary), inside);
}

void TestPlacement::nearestWorkArea()
{
    const QList<Rect> both{kPrimary, kSecond};
    // 30000 to 40000 lies wholly on the second monitor.
    QCOMPARE(NearestWorkArea(both, Rect{30000, 100, 40000, 2000}), kSecond);
    // 20000 to 30000 has 8800 twips on the first monitor and 1200 on the second.
    QCOMPARE(NearestWorkArea(both, Rect{20000, 100, 30000, 2000}), kPrimary);   // mostly on the first
    // A rectangle beyond the second monitor's right edge is given the second monitor; with one
    // monitor only, that one is returned.
    QCOMPARE(NearestWorkArea(both, Rect{70000, 0, 80000, 1000}), kSecond);      // off every monitor
    QCOMPARE(NearestWorkArea({kPrimary}, Rect{70000, 0, 80000, 1000}), kPrimary);
}

void TestPlacement::placement_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("twoMonitors");
    QTest::addColumn<WindowPlacement>("expected");

    // The default uses a tenth of the work area as margin and four fifths as size: 28800 / 10 =
    // 2880, 15600 / 10 = 1560, 28800 x 0.8 = 23040, 15600 x 0.8 = 12480.
    const WindowPlacement defaults{2880, 1560, 23040, 12480, StateNormal};
    // The same default measured from the second monitor's left edge: 28800 + 2880 = 31680.
    const WindowPlacement onSecond{31680, 1560, 23040, 12480, StateNormal};
    QTest::newRow("nothing stored") << QVariantMap{} << false << defaults;
    QTest::newRow("stored and inside") << QVariantMap{{"MainLeft", "1000"}, {"MainTop", "500"}, {"MainWidth", "9000"},
                                                      {"MainHeight", "6000"}}
                                       << false << WindowPlacement{1000, 500, 9000, 6000, StateNormal};
    // A decimal comma is read as a point, and the keys not stored keep their default values.
    QTest::newRow("decimal comma") << QVariantMap{{"MainLeft", "1000,5"}} << false
                                   << WindowPlacement{1000.5, 1560, 23040, 12480, StateNormal};
    QTest::newRow("maximised restored") << QVariantMap{{"MainState", "2"}} << false
                                        << WindowPlacement{2880, 1560, 23040, 12480, StateMaximised};
    // State 1 is not restored; the window opens normal with the defaults.
    QTest::newRow("minimised opens normal") << QVariantMap{{"MainState", "1"}} << false << defaults;
    // 19880 + 9040 = 28920, 120 twips past the right edge, so the stored values are kept.
    QTest::newRow("120 twips outside stays")
        << QVariantMap{{"MainLeft", "19880"}, {"MainWidth", "9040"}} << false
        << WindowPlacement{19880, 1560, 9040, 12480, StateNormal};
    // 19881 + 9040 = 28921 is one twip too far; the whole placement falls back to the default,
    // including the state, so the stored 2 is dropped.
    QTest::newRow("121 twips outside goes to the default")
        << QVariantMap{{"MainLeft", "19881"}, {"MainWidth", "9040"}, {"MainState", "2"}} << false << defaults;
    QTest::newRow("position on the second monitor")
        << QVariantMap{{"MainLeft", "30000"}, {"MainTop", "100"}, {"MainWidth", "20000"}, {"MainHeight", "9000"}}
        << true << WindowPlacement{30000, 100, 20000, 9000, StateNormal};
    // 45000 + 20000 = 65000 lies 7400 twips past the second monitor's right edge, so the default
    // is used on that monitor.
    QTest::newRow("second monitor, partly outside it")
        << QVariantMap{{"MainLeft", "45000"}, {"MainTop", "100"}, {"MainWidth", "20000"}, {"MainHeight", "9000"}}
        << true << onSecond;
    // An unreadable number or an unknown state gives the fixed placement 1000, 1000, 10000, 7000
    // rather than the work-area default.
    QTest::newRow("not a number") << QVariantMap{{"MainWidth", "широко"}} << false
                                  << WindowPlacement{1000, 1000, 10000, 7000, StateNormal};
    QTest::newRow("unknown state") << QVariantMap{{"MainState", "5"}} << false
                                   << WindowPlacement{1000, 1000, 10000, 7000, StateNormal};
}

void TestPlacement::placement()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, twoMonitors);
    QFETCH(WindowPlacement, expected);
    QMap<QString, QString> settings;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings.insert(it.key(), it.value().toString());
    const QList<Rect> areas = twoMonitors ? QList<Rect>{kPrimary, kSecond} : QList<Rect>{kPrimary};
    // The primary rect serves as the default work area; the lambdas supply the monitor nearest to
    // a rectangle and the stored text for a key.
    const WindowPlacement p = ComputeMainWindowPlacement(
        kPrimary, [&](const Rect &w) { return NearestWorkArea(areas, w); },
        [&](const QString &key) { return fromMap(settings, key); });
    QCOMPARE(p.left, expected.left);
    QCOMPARE(p.top, expected.top);
    QCOMPARE(p.width, expected.width);
    QCOMPARE(p.height, expected.height);
    QCOMPARE(p.state, expected.state);
}

// The Qt part: settings from the store, monitors from the work-area source.
void TestPlacement::restoreOnTwoMonitors()
{
    TestEnv env;
    // At 96 dpi one pixel is 15 twips, so the stored 30000, 1500, 15000 and 7500 become 2000, 100,
    // 1000 and 500 pixels.
    ui::setLogicalDpiOverride(96);
    // Replaces the real monitors with two 1920 x 1040 areas side by side, so a stored left of
    // 30000 twips lands on the second one.
    setWorkAreaSource([] { return QList<QRect>{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1920, 1040)}; });
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("30000"));
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("MainTop"), QStringLiteral("1500"));
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("15000"));
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QStringLiteral("7500"));
    QMainWindow window;
    const WindowPlacement p = RestoreMainWindowPlacement(&window);
    QCOMPARE(p, (WindowPlacement{30000, 1500, 15000, 7500, StateNormal}));
    QCOMPARE(window.pos(), QPoint(2000, 100));
    QCOMPARE(window.size(), QSize(1000, 500));
    QVERIFY(!(window.windowState() & Qt::WindowMaximized));

    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("MainState"), QStringLiteral("2"));
    // The same window is maximised once state 2 is stored.
    RestoreMainWindowPlacement(&window);
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    // Both overrides are reset so later code uses the real monitors and resolution.
    setWorkAreaSource({});
    ui::setLogicalDpiOverride(0);
}

// -1 and true select the first caption and show the store item; 0 and null select the other
// caption and hide it; an empty string, as a failed lookup gives, counts like true.
void TestPlacement::stockMenuMode_data()
{
    QTest::addColumn<jet::Value>("vestSkl");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::newRow("true (-1)") << jet::Value(-1) << "Склад" << true;
    QTest::newRow("boolean true") << jet::Value(true) << "Склад" << true;
    QTest::newRow("false") << jet::Value(0) << "Медикаменты" << false;
    QTest::newRow("null") << jet::Value() << "Медикаменты" << false;
    QTest::newRow("failed lookup") << jet::Value(QString()) << "Склад" << true;
}

void TestPlacement::stockMenuMode()
{
    QFETCH(jet::Value, vestSkl);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    const StockMenuMode mode = StockMenuModeOf(vestSkl);
    QCOMPARE(mode.caption, caption);
    QCOMPARE(mode.storeVisible, visible);
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
