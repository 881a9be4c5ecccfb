// The record editor's text fields take no more than their columns hold:
// over every kind and each of its layouts, a field's limit is the layout's
// length where that fits the column, else the column's size; a changed
// column is followed; the editor's boxes keep to the limit.
#include "editor/fieldlayout.h"
#include "editor/savehelpers.h"
#include "editorfixture.h"
#include "support/scriptedmessages.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace core;
using namespace editor;
using namespace editortest;

namespace {

// The kinds' layouts as the editor fills them; the kinds with a store
// layout and a plain one are read under both settings.
FieldLayout layoutOf(int kind)
{
    FieldLayout layout;
    bool dismissed = false;
    const LayoutInputs inputs{0, &dismissed};
    LayoutTablesA(kind, layout, inputs);
    LayoutTablesB(kind, layout, inputs);
    return layout;
}

bool isTextControl(int control)
{
    return control == CtText || control == CtMemo;
}

} // namespace

class TestFieldLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        env_ = makeEnvironment();
        QVERIFY(env_);
    }
    void init() { resetHandOver(); }
    void cleanupTestCase()
    {
        CloseDatabase();
        env_.reset();
    }

    void everyTextFieldKeepsToItsColumn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("store");
        int kinds = 0;
        for (int kind = 0; kind <= 200; ++kind) {
            if (!KindHasLayout(kind))
                continue;
            ++kinds;
            for (const bool store : {false, true})
                QTest::addRow("kind %d, %s", kind, store ? "store" : "no store") << kind << store;
        }
        QCOMPARE(kinds, 59);
    }
    void everyTextFieldKeepsToItsColumn()
    {
        QFETCH(int, kind);
        QFETCH(bool, store);
        QVERIFY(Db->execute(QStringLiteral("update INF set VestSkl=%1").arg(store ? -1 : 0)));
        const QString table = FieldTable(kind);
        const std::optional<jet::TableDef> def = Db->tableDef(table);
        const FieldLayout given = layoutOf(kind);
        FieldLayout fitted = given;
        FitLengthsToColumns(table, fitted);
        QStringList wrong;
        for (int i = 0; i < given.size(); ++i) {
            if (!isTextControl(given.FieldControlTypes.at(i)) || given.FieldDbNames.at(i).isEmpty())
                continue;
            const QString what = QStringLiteral("\"%1\" (%2)").arg(given.FieldCaptions.at(i), given.FieldDbNames.at(i));
            const int column = def ? def->fieldIndex(given.FieldDbNames.at(i)) : -1;
            // A field the editor writes must be a column of the table it
            // writes; a line's sum is computed and never stored.
            if (column < 0) {
                if (given.FieldLocked.at(i) == 0 && given.FieldDbNames.at(i) != QLatin1String("sum"))
                    wrong << what + QStringLiteral(": no column in ") + table;
                continue;
            }
            const jet::FieldDef &f = def->fields.at(column);
            const int limit = fitted.FieldLengthOrList.at(i);
            const int layoutLength = given.FieldLengthOrList.at(i);
            if (f.type != jet::FieldType::Text) {
                if (limit != layoutLength)
                    wrong << what + QStringLiteral(": a memo's length changed");
                continue;
            }
            const int expected = layoutLength > 0 && layoutLength <= f.size ? layoutLength : f.size;
            if (limit != expected)
                wrong << what + QStringLiteral(": takes %1, the column holds %2").arg(limit).arg(f.size);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // The limit is read from the table as it stands, not from a list kept
    // beside it.
    void changedColumnIsFollowed()
    {
        FieldLayout layout = layoutOf(KindChildren);
        const int field = int(layout.FieldCaptions.indexOf(QStringLiteral("Номер л/с")));
        QVERIFY(field >= 0);
        FitLengthsToColumns(QStringLiteral("child"), layout);
        QCOMPARE(layout.FieldLengthOrList.at(field), 10);
        QVERIFY(Db->execute(QStringLiteral("ALTER TABLE child ALTER COLUMN Number_lc TEXT(6)")));
        layout = layoutOf(KindChildren);
        FitLengthsToColumns(QStringLiteral("child"), layout);
        QCOMPARE(layout.FieldLengthOrList.at(field), 6);
        QVERIFY(Db->execute(QStringLiteral("ALTER TABLE child ALTER COLUMN Number_lc TEXT(10)")));
    }

    // A text longer than its column, refused by the database, is reported
    // as such, in Russian, not as a change of the directory.
    void tooLongTextIsSaidAsSuch()
    {
        auto rs = Db->openRecordset(QStringLiteral("select * from child"), jet::RecordsetType::Dynaset);
        QVERIFY(rs && !rs->eof() && rs->edit());
        QVERIFY(!rs->setField(QStringLiteral("Number_lc"), QString(15, QLatin1Char('7'))));
        const jet::Error refused = rs->lastError();
        rs->cancelUpdate();
        QCOMPARE(refused.number, int(jet::ErrFieldTooSmall));
        QCOMPARE(SaveErrorText(refused), QStringLiteral("Данные не сохранены. Текст не помещается в поле: в нем помещается "
                                                        "не больше 10 знаков, а введено 15. Сократите текст."));
    }

    // The editor's own boxes: a line box stops at the column's size, a
    // memo box over a text column cuts what is pasted beyond it.
    void editorBoxesKeepToTheColumn()
    {
        QVERIFY(Db->execute(QStringLiteral("update INF set VestSkl=0")));
        auto e = openEditor(KindChildren);
        QVERIFY(e);
        const int number = e->FieldIndexByCaption(QStringLiteral("Номер л/с"));
        QVERIFY(number >= 0 && e->Text1.at(number));
        QCOMPARE(e->Text1.at(number)->maxLength(), 10);
        e->Text1.at(number)->setFocus();
        QTest::keyClicks(e->Text1.at(number), QStringLiteral("123456789012345"));
        QCOMPARE(e->Text1.at(number)->text(), QStringLiteral("1234567890"));
        // "Телефоны" is a memo box over a text column of 255.
        const int phones = e->FieldIndexByCaption(QStringLiteral("Телефоны"));
        QVERIFY(phones >= 0 && e->Text2.at(phones));
        e->Text2.at(phones)->setPlainText(QString(300, QLatin1Char('7')));
        QCOMPARE(e->Text2.at(phones)->toPlainText(), QString(255, QLatin1Char('7')));
        ScriptedMessages closing;
        closing.answer(ui::Button::No);   // the changes are not saved
        e->close();
    }

private:
    std::unique_ptr<TestEnv> env_;
};

QTEST_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
