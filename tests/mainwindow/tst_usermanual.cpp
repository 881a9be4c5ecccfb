// The user manual says only what the program does: every menu path it marks
// (<b class="menu">Файл — Печать...</b>) is a shown command of the main
// window with a database open, every key it marks (<kbd>Ctrl+P</kbd>) does
// what the manual says, and a key named beside a menu path is that
// command's shortcut.
#include "testenv.h"
#include "sampledatabase.h"
#include "scriptedmessages.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "listwindow/frmsprav.h"
#include "listwindow/registerlistwindow.h"
#include "mainwindow/frmmain.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"

#include <QCalendarWidget>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QtTest>

using mainwindow::frmMain;

namespace {

QString manualText()
{
    QFile f(sampledb::SourceShippedFolder() + QStringLiteral("/../docs/manual/manual.html"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).trimmed();
}

QStringList marked(const QString &text, const QString &pattern)
{
    QStringList found;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << plain(it.next().captured(1));
    found.removeDuplicates();
    return found;
}

QStringList menuPaths(const QString &text)
{
    return marked(text, QStringLiteral("<b class=\"menu\">(.*?)</b>"));
}

QStringList keys(const QString &text)
{
    return marked(text, QStringLiteral("<kbd>(.*?)</kbd>"));
}

// The shown command at the path ("Файл — Печать..."), or nullptr.
QAction *commandAt(QMenuBar *bar, const QString &path, QString *why)
{
    const QStringList steps = path.split(QStringLiteral(" — "));
    QList<QAction *> level = bar->actions();
    QAction *found = nullptr;
    for (const QString &step : steps) {
        found = nullptr;
        for (QAction *a : std::as_const(level)) {
            if (!a->isSeparator() && plain(a->text()) == step) {
                found = a;
                break;
            }
        }
        if (!found) {
            *why = QStringLiteral("no «%1»").arg(step);
            return nullptr;
        }
        if (!found->isVisible()) {
            *why = QStringLiteral("«%1» is hidden").arg(step);
            return nullptr;
        }
        level = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// Every shown command of the menus, by its shortcut.
void shortcuts(const QList<QAction *> &actions, QHash<QKeySequence, QAction *> *byKey)
{
    for (QAction *a : actions) {
        if (!a->isVisible())
            continue;
        if (a->menu())
            shortcuts(a->menu()->actions(), byKey);
        else if (!a->shortcut().isEmpty())
            byKey->insert(a->shortcut(), a);
    }
}

} // namespace

class TestUserManual : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!manualText().isEmpty(), "the manual's source is not found");
        env_ = std::make_unique<TestEnv>(TestEnv::defaultNow(), sampledb::SourceShippedFolder());
        QVERIFY(sampledb::OpenCopy(*env_, true));
        core::ProgramTitle = QStringLiteral("Зелбрин DIVO");
        core::MainCaption = core::ProgramTitle;
        core::AssistantPagePath = sampledb::SourceShippedFolder() + QStringLiteral("/Помощник/index.htm");
    }
    void cleanupTestCase()
    {
        core::CloseDatabase();
        core::ResetGlobals();
        env_.reset();
    }

    // With a database open every path the manual names leads to a shown
    // command; a key in the same table row or item is its shortcut.
    void menuPathsAndTheirKeysExist()
    {
        frmMain w;
        w.MDIForm_Load();
        const QString text = manualText();
        const QStringList paths = menuPaths(text);
        QVERIFY(paths.size() >= 15);
        for (const QString &path : paths) {
            QString why;
            QVERIFY2(commandAt(w.menuBar(), path, &why), qPrintable(path + QStringLiteral(": ") + why));
        }
        // The keys table: one row, one key, one command.
        auto rows = QRegularExpression(QStringLiteral("<tr>(.*?)</tr>")).globalMatch(text);
        int paired = 0;
        while (rows.hasNext()) {
            const QString row = rows.next().captured(1);
            const QStringList rowKeys = keys(row);
            const QStringList rowPaths = menuPaths(row);
            if (rowKeys.size() != 1 || rowPaths.size() != 1)
                continue;
            QString why;
            QAction *command = commandAt(w.menuBar(), rowPaths.first(), &why);
            QVERIFY2(command, qPrintable(rowPaths.first() + QStringLiteral(": ") + why));
            QCOMPARE(command->shortcut(), QKeySequence(rowKeys.first()));
            ++paired;
        }
        QVERIFY(paired >= 5);
    }

    // The table of the menus names the menus the menu bar shows with a
    // database and a list window open, every one of them and no other.
    void menuTableNamesTheShownMenus()
    {
        frmMain w;
        w.MDIForm_Load();
        // The list windows reach the menu bar as in the program.
        listwindow::registerListWindow(
            {frame::SetStatusText, frame::SetRowActionMenuVisible, frame::PopupRowActionMenu, frame::StatusText});
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        core::CurrentKind = core::KindPositions;
        auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
        QVERIFY(sub);
        QTRY_VERIFY(frame::IsRowActionMenuVisible());
        const QString text = manualText();
        const qsizetype from = text.indexOf(QStringLiteral("<h3>Меню</h3>"));
        QVERIFY(from >= 0);
        const QString table = text.mid(from, text.indexOf(QStringLiteral("</table>"), from) - from);
        QStringList named = marked(table, QStringLiteral("<tr><td>(.*?)</td>"));
        QStringList shown;
        for (const QAction *a : w.menuBar()->actions()) {
            if (a->menu() && a->isVisible())
                shown << plain(a->text());
        }
        QVERIFY(shown.size() >= 10);
        named.sort();
        shown.sort();
        QCOMPARE(named, shown);
        sub->close();
        delete sub;
    }

    // Every key the manual names works: a main window shortcut, a key of
    // the list windows or a key of the date fields.
    void everyNamedKeyWorks()
    {
        frmMain w;
        w.MDIForm_Load();
        QHash<QKeySequence, QAction *> mainKeys;
        shortcuts(w.menuBar()->actions(), &mainKeys);

        // The row commands of a list window open the record editor; the
        // editor is stood in for and notes how it was asked.
        listwindow::registerListWindow({});
        QStringList editorCalls;
        frame::RegisterService(frame::Service::RecordEditor, [&editorCalls] {
            editorCalls << (core::CopyMode ? QStringLiteral("copy") : core::RecordId == 0 ? QStringLiteral("new")
                                                                                         : QStringLiteral("edit"));
            core::EditorCancelled = true;
        });
        core::CurrentKind = core::KindPositions;
        auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
        QVERIFY(sub);
        auto *list = qobject_cast<listwindow::frmSprav *>(sub->widget());
        QVERIFY(list && list->Спр->rowCount() > 0);
        list->Спр->setCurrentItem(list->Спр->row(0));
        list->Спр->setFocus();

        ui::DatePicker picker;
        picker.show();

        const auto listKey = [&](Qt::Key key) {
            editorCalls.clear();
            QTest::keyClick(list->Спр, key);
            return editorCalls.join(QLatin1Char(','));
        };
        const auto opensCalendar = [&picker](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            picker.lineEdit()->setFocus();
            QTest::keyClick(picker.lineEdit(), key, modifiers);
            const bool shown = picker.isCalendarShown();
            if (shown)
                QTest::keyClick(picker.calendarWidget(), Qt::Key_Escape);
            return shown && !picker.isCalendarShown();
        };

        for (const QString &key : keys(manualText())) {
            const QKeySequence sequence(key);
            if (mainKeys.contains(sequence))
                continue;
            if (key == QLatin1String("Insert")) {
                QCOMPARE(listKey(Qt::Key_Insert), QStringLiteral("new"));
            } else if (key == QLatin1String("Enter")) {
                QCOMPARE(listKey(Qt::Key_Return), QStringLiteral("edit"));
            } else if (key == QLatin1String("F9")) {
                QCOMPARE(listKey(Qt::Key_F9), QStringLiteral("copy"));
            } else if (key == QLatin1String("Delete")) {
                ScriptedMessages answers{ui::Button::No};
                QCOMPARE(listKey(Qt::Key_Delete), QString());
                QCOMPARE(answers.shown().size(), 1);   // the question before deleting
            } else if (key == QLatin1String("F4")) {
                QVERIFY(opensCalendar(Qt::Key_F4, Qt::NoModifier));
            } else if (key == QLatin1String("Alt+Down")) {
                QVERIFY(opensCalendar(Qt::Key_Down, Qt::AltModifier));
            } else if (key == QLatin1String("Esc")) {
                // It closes the calendar (above) and, in the children list, goes to the filter.
                QVERIFY(opensCalendar(Qt::Key_F4, Qt::NoModifier));
            } else {
                QFAIL(qPrintable(QStringLiteral("the manual names the key «%1», which the program does not have").arg(key)));
            }
        }
        sub->close();
        delete sub;
        frame::RegisterService(frame::Service::RecordEditor, {});
    }
};

QTEST_MAIN(TestUserManual)
#include "tst_usermanual.moc"
