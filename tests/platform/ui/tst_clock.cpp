/*
 * Checks that a clock source installed with ui::setClockSource feeds both ui::now and ui::today,
 * and that an empty source brings back the system time.
 */
#include "platform/ui/clock.h"

#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedSourceIsReadEverywhere()
    {
        const QDateTime fixed(QDate(2024, 3, 15), QTime(9, 30));
        ui::setClockSource([fixed] { return fixed; });
        QCOMPARE(ui::now(), fixed);
        QCOMPARE(ui::today(), QDate(2024, 3, 15));
        ui::setClockSource({});
        // Once the source is emptied, now() must be within five seconds of the system time, so the
        // fixed 9:30 value is no longer returned.
        QVERIFY(qAbs(ui::now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
