#include "platform/ui/toolbar.h"

#include <QAction>
#include <QToolBar>
#include <QtTest>

class TestToolbar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsAreNamedByKeyAndDispatchTheirKey()
    {
        QToolBar bar;
        QStringList pressed;
        const ui::KeyedButton buttons[] = {
            {"keyAdd", QStyle::SP_FileIcon, u"Новая запись"},
            {"keyDel", QStyle::SP_TrashIcon, u"Удалить"},
        };
        const QList<QAction *> actions =
            ui::addKeyedButtons(&bar, buttons, [&pressed](const QString &key) { pressed << key; });
        QCOMPARE(actions.size(), 2);
        QCOMPARE(bar.actions(), actions);
        QCOMPARE(actions.at(0)->objectName(), QStringLiteral("keyAdd"));
        QCOMPARE(actions.at(1)->toolTip(), QStringLiteral("Удалить"));
        QVERIFY(!actions.at(0)->icon().isNull());
        actions.at(1)->trigger();
        actions.at(0)->trigger();
        QCOMPARE(pressed, (QStringList{QStringLiteral("keyDel"), QStringLiteral("keyAdd")}));
    }
};

QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
