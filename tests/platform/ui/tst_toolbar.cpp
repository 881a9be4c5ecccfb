/*
 * Checks how keyed toolbar buttons are built, named and dispatched, and which pictures they show.
 * addKeyedButtons turns a table of keys, style pictures and tooltips into actions on a toolbar,
 * and each action passes its key to a single callback when triggered. themeNameOfKey maps a key to
 * an icon-theme name, and commandIcon picks the theme picture when the current theme has one and
 * the style picture otherwise. The picture tests change the application-wide icon theme and search
 * paths, so they save both first and restore them at the end.
 */
#include "platform/ui/toolbar.h"
#include "platform/ui/icons.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QtTest>

class TestToolbar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsAreNamedByKeyAndDispatchTheirKey()
    {
        QToolBar bar;
        QStringList pressed;
        // Each entry gives the key that names the button, the style picture to fall back on, and
        // the tooltip.
        const ui::KeyedButton buttons[] = {
            {"keyAdd", QStyle::SP_FileIcon, u"Новая запись"},
            {"keyDel", QStyle::SP_TrashIcon, u"Удалить"},
        };
        // The returned list holds the new actions in table order, and they are the actions the
        // toolbar now has.
        const QList<QAction *> actions =
            ui::addKeyedButtons(&bar, buttons, [&pressed](const QString &key) { pressed << key; });
        QCOMPARE(actions.size(), 2);
        QCOMPARE(bar.actions(), actions);
        QCOMPARE(actions.at(0)->objectName(), QStringLiteral("keyAdd"));
        QCOMPARE(actions.at(1)->toolTip(), QStringLiteral("Удалить"));
        QVERIFY(!actions.at(0)->icon().isNull());
        actions.at(1)->trigger();
        actions.at(0)->trigger();
        // Triggering in reverse order shows that each action passes its own key and that the
        // callback runs at once.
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
        // A key the mapping does not know has an empty theme name.
        QTest::newRow("unknown key") << "keyNoSuch" << "";
    }

    void buttonsTakeTheThemesPictures()
    {
        QFETCH(QString, key);
        QFETCH(QString, themeName);
        // The theme name and search paths are global to the application, so both are saved here
        // for restoring later.
        const QString previous = QIcon::themeName();
        const QStringList previousPaths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths(previousPaths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        // document-new is used as a probe: if the theme cannot provide it, the theme is taken as
        // not installed.
        if (!QIcon::hasThemeIcon(QStringLiteral("document-new")))
            QSKIP("the Adwaita icon theme is not installed");
        QToolBar bar;
        // The button entry takes a pointer to these bytes, so keyText must outlive buttons.
        const QByteArray keyText = key.toLatin1();
        const ui::KeyedButton buttons[] = {{keyText.constData(), QStyle::SP_DialogSaveButton, u"Кнопка"}};
        const QList<QAction *> actions = ui::addKeyedButtons(&bar, buttons, [](const QString &) {});
        QCOMPARE(ui::themeNameOfKey(key), themeName);
        // The icon's theme name is compared only for keys that map to one; the unknown key keeps
        // the style picture.
        if (!themeName.isEmpty())
            QCOMPARE(actions.first()->icon().name(), themeName);
        // Even the unknown key gets a picture, taken from the style.
        QVERIFY(!actions.first()->icon().isNull());
        QIcon::setThemeName(previous);
        QIcon::setThemeSearchPaths(previousPaths);
    }

    // A button's picture is looked up when it is first drawn; what it draws
    // is the theme's picture of its action, or the style's without one, at
    // every size a toolbar asks for.
    void buttonsDrawTheirPictures_data()
    {
        QTest::addColumn<QString>("key");
        // The standard pixmap is stored as an int because it is a test-data column, and it is cast
        // back before use.
        QTest::addColumn<int>("fallback");
        QTest::addColumn<bool>("withTheme");
        QTest::newRow("new record, theme") << "keyAdd" << int(QStyle::SP_FileIcon) << true;
        QTest::newRow("print, theme") << "PrintV" << int(QStyle::SP_DialogSaveButton) << true;
        // Even with a theme installed, a key that has no theme name has to fall back to the style
        // picture.
        QTest::newRow("key without a theme name, theme") << "keyNoSuch" << int(QStyle::SP_TrashIcon) << true;
        QTest::newRow("new record, no theme") << "keyAdd" << int(QStyle::SP_FileIcon) << false;
        QTest::newRow("up, no theme") << "keyUp" << int(QStyle::SP_ArrowUp) << false;
        QTest::newRow("delete, no theme") << "keyDel" << int(QStyle::SP_TrashIcon) << false;
    }

    void buttonsDrawTheirPictures()
    {
        QFETCH(QString, key);
        QFETCH(int, fallback);
        QFETCH(bool, withTheme);
        const QString previous = QIcon::themeName();
        const QStringList previousPaths = QIcon::themeSearchPaths();
        if (withTheme) {
            QIcon::setThemeSearchPaths(previousPaths + QStringList{QStringLiteral("/usr/share/icons")});
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            if (!QIcon::hasThemeIcon(QStringLiteral("document-new")))
                QSKIP("the Adwaita icon theme is not installed");
        } else {
            // An empty theme name turns theme lookup off, so every key uses the style picture.
            QIcon::setThemeName(QString());
        }
        const QString themeName = ui::themeNameOfKey(key);
        // The expected icon follows the same rule the code under test must follow: use the theme
        // picture when a name exists and the theme has it, otherwise the style picture.
        const QIcon expected = !themeName.isEmpty() && QIcon::hasThemeIcon(themeName)
                                   ? QIcon::fromTheme(themeName)
                                   : qApp->style()->standardIcon(QStyle::StandardPixmap(fallback));
        const QIcon icon = ui::commandIcon(key, QStyle::StandardPixmap(fallback));
        QVERIFY(!icon.isNull());
        // The toolbar size is checked alongside common sizes, because the picture is resolved at
        // each size it is drawn.
        for (const int size : {16, ui::kWindowToolbarIconSize, 24, 32}) {
            QCOMPARE(icon.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
            QCOMPARE(icon.pixmap(size).toImage(), expected.pixmap(size).toImage());
            // The disabled state is compared as well, so the greyed picture must also match.
            QCOMPARE(icon.pixmap(size, QIcon::Disabled).toImage(), expected.pixmap(size, QIcon::Disabled).toImage());
        }
        QCOMPARE(icon.name(), expected.name());
        QIcon::setThemeName(previous);
        QIcon::setThemeSearchPaths(previousPaths);
    }
};

QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
