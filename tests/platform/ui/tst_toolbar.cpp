#include "platform/ui/toolbar.h"
#include "platform/ui/icons.h"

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

    // With an icon theme the buttons show the theme's standard pictures of
    // their actions (a print button a printer, delete a delete sign); a key
    // the theme has no picture for keeps the style's.
    void buttonsTakeTheThemesPictures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("themeName");
        QTest::newRow("new record") << "keyAdd" << "document-new";
        QTest::newRow("edit") << "keyEdit" << "document-properties";
        QTest::newRow("copy") << "keyCopy" << "edit-copy";
        QTest::newRow("delete") << "keyDel" << "edit-delete";
        QTest::newRow("print") << "PrintV" << "document-print";
        QTest::newRow("import") << "keyImp" << "document-open";
        QTest::newRow("up") << "keyUp" << "go-up";
        QTest::newRow("unknown key") << "keyNoSuch" << "";
    }

    void buttonsTakeTheThemesPictures()
    {
        QFETCH(QString, key);
        QFETCH(QString, themeName);
        const QString previous = QIcon::themeName();
        const QStringList previousPaths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths(previousPaths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        if (!QIcon::hasThemeIcon(QStringLiteral("document-new")))
            QSKIP("the Adwaita icon theme is not installed");
        QToolBar bar;
        const QByteArray keyText = key.toLatin1();
        const ui::KeyedButton buttons[] = {{keyText.constData(), QStyle::SP_DialogSaveButton, u"Кнопка"}};
        const QList<QAction *> actions = ui::addKeyedButtons(&bar, buttons, [](const QString &) {});
        QCOMPARE(ui::themeNameOfKey(key), themeName);
        if (!themeName.isEmpty())
            QCOMPARE(actions.first()->icon().name(), themeName);
        QVERIFY(!actions.first()->icon().isNull());
        QIcon::setThemeName(previous);
        QIcon::setThemeSearchPaths(previousPaths);
    }
};

QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
