/*
 * Checks the conversion between twips and pixels at a logical DPI that is either forced or taken
 * from the screen. One inch is 1440 twips, so pixels are twips × DPI / 1440, rounded, and the
 * reverse is pixels × 1440 / DPI. Sizes, points and rectangles are converted component by
 * component.
 */
#include "platform/ui/twips.h"

#include <QtTest>

// Runs without a GUI application: no screen, so the conversions fall back to
// 96 DPI unless a DPI is fixed.
class TestTwips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test may force a DPI; setting zero after every test returns the next one to the
    // default.
    void cleanup() { ui::setLogicalDpiOverride(0); }

    void withoutScreenUses96Dpi()
    {
        QCOMPARE(ui::logicalDpiX(), 96.0);
        QCOMPARE(ui::logicalDpiY(), 96.0);
        QCOMPARE(ui::twipsToPixels(1440), 96);
        // At 96 DPI one pixel is exactly 15 twips, since 1440 / 96 = 15.
        QCOMPARE(ui::twipsToPixels(15), 1);
    }

    void scalars_data()
    {
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("inch at 96") << 96.0 << 1440 << 96;
        QTest::newRow("inch at 120") << 120.0 << 1440 << 120;
        QTest::newRow("inch at 144") << 144.0 << 1440 << 144;
        // 1800 × 96 / 1440 = 120.
        QTest::newRow("editor width at 96") << 96.0 << 1800 << 120;
        QTest::newRow("row height at 120") << 120.0 << 315 << 26; // 26.25
        QTest::newRow("zero") << 96.0 << 0 << 0;
        // Negative positions scale the same way: -150 × 96 / 1440 = -10.
        QTest::newRow("negative position") << 96.0 << -150 << -10;
        // 5 × 144 / 1440 = 0.5 exactly, which must round to 1 rather than to 0.
        QTest::newRow("half rounds away from zero") << 144.0 << 5 << 1; // 0.5
        QTest::newRow("rounds to nearest") << 96.0 << 10 << 1; // 0.67, the narrow sort column
    }

    void scalars()
    {
        QFETCH(qreal, dpi);
        QFETCH(int, twips);
        QFETCH(int, pixels);
        ui::setLogicalDpiOverride(dpi);
        QCOMPARE(ui::twipsToPixels(twips), pixels);
        // The override applies to both axes, so the vertical conversion gives the same pixels.
        QCOMPARE(ui::twipsToPixels(twips, Qt::Vertical), pixels);
    }

    void pixelsBackToTwips()
    {
        for (qreal dpi : {96.0, 120.0, 144.0}) {
            ui::setLogicalDpiOverride(dpi);
            for (int px : {0, 1, 7, 100, 1024}) {
                // Whole pixels survive a round trip through twips at each of these DPIs.
                QCOMPARE(ui::twipsToPixels(ui::pixelsToTwips(px)), px);
                // At 120 DPI, 7 px is 7 × 1440 / 120 = 84 twips.
                QCOMPARE(ui::pixelsToTwips(px, Qt::Vertical), qRound(px * 1440 / dpi));
            }
        }
    }

    void geometry()
    {
        ui::setLogicalDpiOverride(120);
        // 1800 × 120 / 1440 = 150 and 315 × 120 / 1440 = 26.25, so the result is 26.
        QCOMPARE(ui::twipsToPixels(QSize(1800, 315)), QSize(150, 26));
        QCOMPARE(ui::twipsToPixels(QPoint(1800, 0)), QPoint(150, 0));
        QCOMPARE(ui::twipsToPixels(QRect(1800, 360, 1800, 315)), QRect(150, 30, 150, 26));
        QCOMPARE(ui::pixelsToTwips(QSize(150, 30)), QSize(1800, 360));
        // 12 × 1440 / 120 = 144 and 24 × 1440 / 120 = 288.
        QCOMPARE(ui::pixelsToTwips(QPoint(12, 24)), QPoint(144, 288));
        QCOMPARE(ui::pixelsToTwips(QRect(150, 30, 12, 24)), QRect(1800, 360, 144, 288));
    }

    void overrideOfZeroRestoresTheScreen()
    {
        ui::setLogicalDpiOverride(200);
        QCOMPARE(ui::logicalDpiX(), 200.0);
        ui::setLogicalDpiOverride(0);
        QCOMPARE(ui::logicalDpiX(), 96.0);
        // A negative override is treated like zero and falls back to the default.
        ui::setLogicalDpiOverride(-5);
        QCOMPARE(ui::logicalDpiX(), 96.0);
    }
};

QTEST_GUILESS_MAIN(TestTwips)
#include "tst_twips.moc"
