// A row taller than a page names itself on every page it reaches: each form
// that prints rows of children, staff or records repeats the cells that say
// whose row it is (its number and the name) on every later page of the row,
// marked "(продолжение)", read back from the PDF word by word with its place.
#include "formsfixture.h"
#include "paper.h"

#include "reports/forms/dispensary.h"
#include "reports/forms/list_print.h"
#include "reports/forms/medical_journals.h"
#include "reports/forms/month_journal.h"
#include "reports/forms/rooms.h"

#include <QTemporaryDir>

using namespace reports;

namespace {

const QString kStem = QStringLiteral("запись");

// The forms that print a row's free text, each with a row whose note runs
// over pages.
enum class Form { ChildrenList, StaffList, MonthGrid, TuberculosisList, ParasiteJournal, SanitaryJournal };

// A note of at least `length` characters.
QString noteOf(int length)
{
    return paper::Note(length / 10 + 1, kStem).left(length);
}

// A list as the list window hands it over: `rows` rows, the `longRow`-th
// (from 0) named `name` (one text per name column) and carrying `note`.
Document listOf(const QVector<ListColumn> &columns, const QStringList &name, int longRow, const QString &note)
{
    ListContent content;
    content.title = QStringLiteral("Список");
    content.columns = columns;
    for (int r = 0; r < 30; ++r) {
        QStringList row{QStringLiteral("Нет")};
        row << (r == longRow ? name : QStringList{QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна")}.mid(0, name.size()));
        row << QStringLiteral("15.11.2014") << (r == longRow ? note : QString());
        content.rows.append(row);
    }
    return BuildListDocument(content);
}

// A month grid as the journal window hands it over: the number and the name
// before the days, a note after them.
Document monthGridOf(const QString &note)
{
    MonthJournalPrint print;
    print.title = QStringLiteral("Журнал");
    MonthGridContent &g = print.grid;
    g.headerRows = 1;
    g.firstDayColumn = 2;
    g.dayCount = 28;
    QStringList header{QStringLiteral("№ п/п"), QStringLiteral("Фамилия, имя ребенка")};
    for (int d = 1; d <= g.dayCount; ++d)
        header << QString::number(d);
    header << QStringLiteral("Примечание");
    g.cells << header;
    for (int r = 1; r <= 6; ++r) {
        QStringList row{QString::number(r), r == 3 ? QStringLiteral("Заметкина Вера") : QStringLiteral("Петрова Анна")};
        for (int d = 1; d <= g.dayCount; ++d)
            row << QStringLiteral("+");
        row << (r == 3 ? note : QString());
        g.cells << row;
    }
    return BuildMonthJournalDocument(print);
}

} // namespace

Q_DECLARE_METATYPE(Form)

class TestContinuedRows : public QObject {
    Q_OBJECT
    FormsFixture fx;
    QTemporaryDir dir_;
    qint64 group_ = 0;

    // A child of the test's group living at `address`; its key.
    qint64 addChild(const QString &fam, const QString &name, const QString &address = QString())
    {
        [&] {
            EXEC(QStringLiteral("INSERT INTO child (fam, name_sh, otch, IDG, date_ofbirth, status, adress) VALUES (\"%1\", "
                                "\"%2\", \"Ильинична\", %3, #01/02/2018#, 0, \"%4\")")
                     .arg(fam, name)
                     .arg(group_)
                     .arg(address));
        }();
        return lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
    }

    // The form with its long row, and the words that name that row.
    Document build(Form form, QStringList *names)
    {
        const QString note = noteOf(16000);
        QString error;
        Document d;
        switch (form) {
        case Form::ChildrenList: {
            // The real list's case: a note of 99,000 characters in the 12th row.
            const QVector<ListColumn> columns{{QStringLiteral("Выпущен"), 6},
                                              {QStringLiteral("Фамилия"), 12},
                                              {QStringLiteral("Имя"), 10},
                                              {QStringLiteral("Отчество"), 12},
                                              {QStringLiteral("Дата рождения"), 10, Align::Center, ListValue::Date},
                                              {QStringLiteral("Примечание"), 30}};
            *names = {QStringLiteral("12"), QStringLiteral("Заметкина"), QStringLiteral("Вера"), QStringLiteral("Ильинична")};
            return listOf(columns, names->mid(1), 11, noteOf(99000));
        }
        case Form::StaffList: {
            const QVector<ListColumn> columns{{QStringLiteral("Уволен"), 6},
                                              {QStringLiteral("ФИО"), 24},
                                              {QStringLiteral("Дата рождения"), 10, Align::Center, ListValue::Date},
                                              {QStringLiteral("Адрес"), 24}};
            *names = {QStringLiteral("3"), QStringLiteral("Заметкина"), QStringLiteral("Вера"), QStringLiteral("Ильинична")};
            return listOf(columns, {QStringLiteral("Заметкина Вера Ильинична")}, 2, note);
        }
        case Form::MonthGrid:
            *names = {QStringLiteral("3"), QStringLiteral("Заметкина"), QStringLiteral("Вера")};
            return monthGridOf(noteOf(8000));
        case Form::TuberculosisList: {
            // The register's note is short; a child's address may be long.
            const qint64 tuberculosis = core::LookupValue(QStringLiteral("SELECT IDI FROM ill WHERE iname=\"Туберкулез\""),
                                                          QStringLiteral("IDI"))
                                            .toInt();
            for (const QString &fam : {QStringLiteral("Аникина"), QStringLiteral("Заметкина"), QStringLiteral("Яшина")}) {
                const qint64 child = addChild(fam, QStringLiteral("Вера"), fam == QStringLiteral("Заметкина") ? note : QString());
                [&] {
                    EXEC(QStringLiteral("INSERT INTO j_disp (IDCH, IDI, DateBeg, NOTE) VALUES (%1, %2, #03/01/2021#, \"здоров\")")
                             .arg(child)
                             .arg(tuberculosis));
                }();
            }
            *names = {QStringLiteral("2"), QStringLiteral("Заметкина"), QStringLiteral("Вера"), QStringLiteral("Ильинична")};
            d = TuberculosisList(qint32(group_), 2021, &error);
            break;
        }
        case Form::ParasiteJournal: {
            const qint64 child = addChild(QStringLiteral("Заметкина"), QStringLiteral("Вера"));
            [&] {
                EXEC(QStringLiteral("INSERT INTO J_REG_PAR (IDCH, jdate1, result1, comment) VALUES (%1, #10/04/2020#, "
                                    "\"-\", \"%2\")")
                         .arg(child)
                         .arg(note));
            }();
            *names = {QStringLiteral("1"), QStringLiteral("Заметкина"), QStringLiteral("Вера")};
            d = ParasiteExaminationJournal(qint32(group_), QDate(2020, 10, 1), QDate(2020, 10, 31), &error);
            break;
        }
        case Form::SanitaryJournal: {
            [&] {
                EXEC(QStringLiteral("INSERT INTO room (rname) VALUES (\"Изолятор\")"));
                EXEC(QStringLiteral("INSERT INTO room_work (rwname) VALUES (\"Влажная уборка\")"));
                EXEC(QStringLiteral("INSERT INTO j_room_work (IDR, IDRW, jdate, time1, comment) VALUES (%1, %2, "
                                    "#07/05/2031#, #09:05:00#, \"%3\")")
                         .arg(lastKey(QStringLiteral("room"), QStringLiteral("IDR")))
                         .arg(lastKey(QStringLiteral("room_work"), QStringLiteral("IDRW")))
                         .arg(note));
            }();
            *names = {QStringLiteral("1"), QStringLiteral("05.07.2031"), QStringLiteral("Изолятор")};
            d = SanitaryJournal(QDate(2031, 7, 1), QDate(2031, 7, 31), &error);
            break;
        }
        }
        if (!error.isEmpty())
            qWarning() << error;
        return d;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init()
    {
        QVERIFY(fx.open());
        EXEC(QStringLiteral("INSERT INTO groupp (gname, num) VALUES (\"Длинные записи\", 98)"));
        group_ = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
    }
    void cleanup() { fx.close(); }

    void everyPageOfTheRowNamesIt_data()
    {
        QTest::addColumn<Form>("form");
        QTest::newRow("children list, a note of 99,000 characters") << Form::ChildrenList;
        QTest::newRow("staff list, one name column") << Form::StaffList;
        QTest::newRow("month journal grid") << Form::MonthGrid;
        QTest::newRow("tuberculosis list: a long address") << Form::TuberculosisList;
        QTest::newRow("parasite examination journal") << Form::ParasiteJournal;
        QTest::newRow("sanitary journal: number, date and room") << Form::SanitaryJournal;
    }
    // Every page that holds words of the long note holds, in the first lines
    // of the row there, the words that name the row; the pages after its
    // first say "(продолжение)", its first does not.
    void everyPageOfTheRowNamesIt()
    {
        QFETCH(Form, form);
        QStringList names;
        const Document d = build(form, &names);
        QVERIFY(!d.isEmpty());
        const QString pdf = dir_.filePath(QStringLiteral("rows%1.pdf").arg(int(form)));
        QVERIFY(paper::RenderPdf(d, pdf) > 0);
        int reached = 0;
        const QString fault = paper::ContinuedRowFault(pdf, kStem, names, &reached);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(reached >= 3, qPrintable(QStringLiteral("the note reaches %1 pages").arg(reached)));
    }
};

QTEST_MAIN(TestContinuedRows)
#include "tst_continued_rows.moc"
