// Where the morbidity journal puts the "?" of a case with wrong dates, on
// the screen and on paper, and what a double click on a day that several
// such cases share opens.
//
// The clock at Sunday 15.06.2025; school year from September; no days off.
// One group "Звездочки"; every child arrived 01.09.2024 in it and is on the
// roll, unless said. Each child has one case (illness "ОРЗ", in full
// "Острое респираторное заболевание"):
//   Абрамов   open, first day 01.09.2025 (still to come)
//   Белова    open, no dates
//   Лебедев   first day 01.09.2025, last day left as day zero (open)
//   Волков    open since today
//   Горина    open since 10.06.2025
//   Денисов   released 31.05.2025; open, first day 01.09.2025
//   Ершова    released 20.06.2025 (a day to come); open, first day 01.09.2025
//   Жуков     released 10.06.2025; open, no dates
//   Миронова  released 31.05.2025; open since 01.05.2025
//   Зуева     arrives 01.07.2025; open, first day 01.09.2025
//   Ильин     last day 25.06.2025 before its first 05.07.2025
//   Климова   no first day, last day 20.05.2025
// and for the double click:
//   Никитин   two open cases, neither with dates
//   Орлова    open since 10.06.2025, and open from 01.09.2025
#include "journals/journalfixture.h"
#include "pdftext.h"
#include "previews.h"
#include "smalldatabase.h"

#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "reports/engine/output.h"

#include <QPushButton>
#include <QtTest>

using namespace reporttest;

namespace {

const QString kGroup = QStringLiteral("Звездочки");
const QDate kToday(2025, 6, 15);
// The illness's short name: three letters keep whole in a day's column.
const QString kIll = QStringLiteral("ОРЗ");
// Its full name, which names the case where there is room.
const QString kIllness = QStringLiteral("Острое респираторное заболевание");

struct Keys {
    qint32 category = 0;
    QHash<QString, qint32> cases;   // "<surname>" or "<surname> <n>" for a second case
};

struct Child {
    const char *fam;
    QDate arrival;
    QDate released;   // null: on the roll
    QList<std::pair<QDate, QDate>> cases;
};

bool create(TestEnv &env, Keys *k)
{
    if (!createEmpty(env, QStringLiteral("misdated.mdb")) || !exec(QStringLiteral("UPDATE INF SET mes = 9"))
        || !exec(QStringLiteral("INSERT INTO type_group (tgname, yj) VALUES ('Младшая', 1)")))
        return false;
    k->category = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
    const QDate start(2024, 9, 1);
    if (!exec(QStringLiteral("INSERT INTO groupp (gname, IDTG) VALUES ('%1', %2)").arg(kGroup).arg(k->category)))
        return false;
    const qint32 group = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
    if (!exec(QStringLiteral("INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (%1, 0, %2, %3)")
                  .arg(group)
                  .arg(k->category)
                  .arg(literal(start)))
        || !exec(QStringLiteral("INSERT INTO ill (iname, siname) VALUES ('%1', '%2')").arg(kIllness, kIll)))
        return false;
    const qint32 orvi = lastKey(QStringLiteral("ill"), QStringLiteral("IDI"));
    const QDate none;
    const QDate future(2025, 9, 1);
    const QList<Child> children{
        {"Абрамов", start, none, {{future, none}}},
        {"Белова", start, none, {{none, none}}},
        {"Лебедев", start, none, {{future, ui::dayZero()}}},
        {"Волков", start, none, {{kToday, none}}},
        {"Горина", start, none, {{QDate(2025, 6, 10), none}}},
        {"Денисов", start, QDate(2025, 5, 31), {{future, none}}},
        {"Ершова", start, QDate(2025, 6, 20), {{future, none}}},
        {"Жуков", start, QDate(2025, 6, 10), {{none, none}}},
        {"Миронова", start, QDate(2025, 5, 31), {{QDate(2025, 5, 1), none}}},
        {"Зуева", QDate(2025, 7, 1), none, {{future, none}}},
        {"Ильин", start, none, {{QDate(2025, 7, 5), QDate(2025, 6, 25)}}},
        {"Климова", start, none, {{none, QDate(2025, 5, 20)}}},
        {"Никитин", start, none, {{none, none}, {none, none}}},
        {"Орлова", start, none, {{QDate(2025, 6, 10), none}, {future, none}}},
    };
    for (const Child &c : children) {
        const QString fam = QString::fromUtf8(c.fam);
        if (!exec(QStringLiteral("INSERT INTO child (fam, name_sh, IDG, date_arrival, status, date_direction) VALUES "
                                 "('%1', 'Ян', %2, %3, %4, %5)")
                      .arg(fam)
                      .arg(group)
                      .arg(literal(c.arrival), c.released.isValid() ? QStringLiteral("True") : QStringLiteral("False"),
                           literal(c.released))))
            return false;
        const qint32 child = lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
        if (!exec(QStringLiteral("INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (%1, 0, %2, %3)")
                      .arg(child)
                      .arg(group)
                      .arg(literal(c.arrival))))
            return false;
        for (int i = 0; i < c.cases.size(); ++i) {
            if (!exec(QStringLiteral("INSERT INTO j_ill (IDCH, IDI, date1, date2) VALUES (%1, %2, %3, %4)")
                          .arg(child)
                          .arg(orvi)
                          .arg(literal(c.cases[i].first), literal(c.cases[i].second))))
                return false;
            k->cases.insert(i == 0 ? fam : fam + QStringLiteral(" %1").arg(i + 1),
                            lastKey(QStringLiteral("j_ill"), QStringLiteral("IDJI")));
        }
    }
    return true;
}

QString nameOf(const QString &fam)
{
    return fam + QStringLiteral(" Ян");
}

// The days d of a row whose text (day d at column d + 3) reads `mark`.
template <typename Text>
QList<int> daysReading(int days, const QString &mark, Text text)
{
    QList<int> found;
    for (int d = 1; d <= days; ++d)
        if (text(d + 3) == mark)
            found << d;
    return found;
}

QList<int> span(int from, int to)
{
    QList<int> days;
    for (int d = from; d <= to; ++d)
        days << d;
    return days;
}

} // namespace

class TestMisdatedMarks : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;
    Keys k_;
    QList<qint32> opened_;   // the cases the record editor was opened on

    journals::frmHPos *open(int month)
    {
        journals::frmHPos *w = fixture_->open(core::KindMorbidityJournal);
        if (!w)
            return nullptr;
        w->Cm1->setCurrentIndex(month - 1);
        JournalFixture::chooseGroup(w, k_.category, kGroup);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        fixture_ = std::make_unique<JournalFixture>(QDateTime(kToday, QTime(10, 0)),
                                                    [this](TestEnv &env) { return create(env, &k_); });
        QVERIFY(fixture_->isValid());
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            if (core::CurrentKind == core::KindMorbidityJournal)
                opened_.append(core::RecordId);
            core::DialogResultFlag = false;
        });
    }
    void cleanupTestCase() { fixture_.reset(); }
    void init() { opened_.clear(); }
    void cleanup() { fixture_->closeAll(); }

    void questionMarkStandsOnItsDay_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("listed");       // the child has a row in the month
        QTest::addColumn<QList<int>>("marked"); // the days showing "?"
        QTest::addColumn<QList<int>>("ill");    // the days showing the illness
        const auto row = [](const char *name, const char *child, int month, bool listed, QList<int> marked,
                            QList<int> ill = {}) {
            QTest::newRow(name) << QString::fromUtf8(child) << month << listed << marked << ill;
        };
        // Open with a first day to come, or with none: on today alone.
        row("first day to come, the month before today", "Абрамов", 5, true, {});
        row("first day to come, today's month", "Абрамов", 6, true, {15});
        row("first day to come, the month after today", "Абрамов", 7, true, {});
        row("first day to come, its first day's month", "Абрамов", 9, true, {});
        row("no dates, today's month", "Белова", 6, true, {15});
        row("no dates, the month after today", "Белова", 7, true, {});
        row("last day left as day zero", "Лебедев", 6, true, {15});
        row("last day left as day zero, its first day's month", "Лебедев", 9, true, {});
        // Open since today or before: placed, no "?".
        row("open since today", "Волков", 6, true, {}, {15});
        row("open since the past", "Горина", 6, true, {}, span(10, 15));
        // A released child: on the release day when it lies before today.
        row("released before today and the first day, its month", "Денисов", 5, true, {31});
        row("released before today and the first day, today's month", "Денисов", 6, false, {});
        row("released after today, today's month", "Ершова", 6, true, {15});
        row("released before today, no dates", "Жуков", 6, true, {10});
        row("released, open since before the release", "Миронова", 5, true, {}, span(1, 31));
        // Not arrived yet: on the arrival, its day on the roll nearest today.
        row("not arrived yet, today's month", "Зуева", 6, false, {});
        row("not arrived yet, the arrival's month", "Зуева", 7, true, {1});
        row("not arrived yet, its first day's month", "Зуева", 9, true, {});
        // Dated wrong: between the dates, or on the last without a first.
        row("last day before the first, the last's month", "Ильин", 6, true, span(25, 30));
        row("last day before the first, the first's month", "Ильин", 7, true, span(1, 5));
        row("no first day, the last's month", "Климова", 5, true, {20});
        row("no first day, the month after", "Климова", 6, true, {});
    }

    // The "?" of a case with wrong dates stands between its two dates, on
    // its last day without a first, and, left open without a first day or
    // with one still to come, on today's day (a child released before
    // today: on its release day); the grid and its print agree day by day,
    // and the PDF carries as many.
    void questionMarkStandsOnItsDay()
    {
        QFETCH(QString, child);
        QFETCH(int, month);
        QFETCH(bool, listed);
        QFETCH(QList<int>, marked);
        QFETCH(QList<int>, ill);
        const int days = QDate(2025, month, 1).daysInMonth();
        const QString name = nameOf(child);

        journals::frmHPos *w = open(month);
        QVERIFY(w);
        const int r = JournalFixture::rowOf(w, name);
        QCOMPARE(r >= 2, listed);
        if (!listed)
            return;
        const auto onScreen = [w, r](int c) { return w->HF1->text(r, c); };
        QCOMPARE(daysReading(days, journals::MisdatedMark, onScreen), marked);
        QCOMPARE(daysReading(days, kIll, onScreen), ill);
        // Each "?" names the illness in full, as the double click's choice does.
        for (const int d : marked) {
            const QTableWidgetItem *item = w->HF1->item(r, d + 3);
            QVERIFY(item);
            QVERIFY2(item->toolTip().startsWith(QStringLiteral("Случай болезни «%1» с неверными датами").arg(kIllness)),
                     qPrintable(item->toolTip()));
        }

        const QVector<reports::Document> printed = previews::Of([w] { w->bPrint_Click(); });
        QCOMPARE(printed.size(), 1);
        const reports::Table &t = printed[0].tables.value(0);
        const int pr = previews::BodyRow(t, 1, name);
        QVERIFY(pr >= 0);
        const auto onPaper = [&t, pr](int c) { return t.text(pr, c); };
        QCOMPARE(daysReading(days, journals::MisdatedMark, onPaper), marked);
        QCOMPARE(daysReading(days, kIll, onPaper), ill);

        // The PDF: the child's line holds as many marks.
        const QString pdf = fixture_->env().path(QStringLiteral("morbidity.pdf"));
        QString error;
        QVERIFY2(reports::WritePdf(printed[0], pdf, &error), qPrintable(error));
        const std::optional<QString> text = PdfText(pdf, 20);
        if (!text)
            QSKIP("pdftotext is not installed");
        QStringList lines;
        for (const QString &line : text->split(QLatin1Char('\n')))
            if (line.contains(name))
                lines << line;
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
        const QStringList words = lines[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(words.count(journals::MisdatedMark) == marked.size(), qPrintable(lines[0]));
        QVERIFY2(words.count(kIll) == ill.size(), qPrintable(lines[0]));
    }

    void sharedDayOffersEveryCase_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<int>("day");
        QTest::addColumn<QStringList>("offered"); // keys of k_.cases, in the order offered; empty: no choice
        QTest::addColumn<int>("pick");             // the row chosen; -1 cancels
        QTest::addColumn<QString>("opens");       // the key of the case opened; empty: none
        const auto row = [](const char *name, const char *child, int day, const QStringList &offered, int pick,
                            const char *opens) {
            QTest::newRow(name) << QString::fromUtf8(child) << day << offered << pick << QString::fromUtf8(opens);
        };
        const QStringList twoOpen{QStringLiteral("Никитин 2"), QStringLiteral("Никитин")};
        row("two open cases, the one shown", "Никитин", 15, twoOpen, 0, "Никитин 2");
        row("two open cases, the one hidden", "Никитин", 15, twoOpen, 1, "Никитин");
        row("two open cases, cancelled", "Никитин", 15, twoOpen, -1, "");
        const QStringList behindPlaced{QStringLiteral("Орлова"), QStringLiteral("Орлова 2")};
        row("a case to come behind a placed one, the placed", "Орлова", 15, behindPlaced, 0, "Орлова");
        row("a case to come behind a placed one, the other", "Орлова", 15, behindPlaced, 1, "Орлова 2");
        row("the placed case alone on another day", "Орлова", 12, {}, 0, "Орлова");
        row("one open case", "Абрамов", 15, {}, 0, "Абрамов");
        row("one case with its last day before its first", "Ильин", 28, {}, 0, "Ильин");
    }

    // A double click on a day that cases with wrong dates share offers each
    // of them (the case shown first) and opens the one chosen; a day of one
    // case opens it at once.
    void sharedDayOffersEveryCase()
    {
        QFETCH(QString, child);
        QFETCH(int, day);
        QFETCH(QStringList, offered);
        QFETCH(int, pick);
        QFETCH(QString, opens);
        journals::frmHPos *w = open(6);
        QVERIFY(w);
        const int r = JournalFixture::rowOf(w, nameOf(child));
        QVERIFY(r >= 2);
        w->HF1->setCell(r, day + 3);

        QList<qint32> listed;
        QStringList texts;
        int choices = 0;
        {
            ui::ScopedModalHandler handler([&](QDialog *dialog) {
                ++choices;
                auto *list = dialog->findChild<QListWidget *>();
                QVERIFY(list);
                for (int i = 0; i < list->count(); ++i) {
                    listed << qint32(list->item(i)->data(Qt::UserRole).toInt());
                    texts << list->item(i)->text();
                }
                if (pick < 0)
                    return;   // left open: rejected
                list->setCurrentRow(pick);
                for (QPushButton *b : dialog->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("Открыть"))
                        b->click();
            });
            w->HF1_DblClick();
        }
        QCOMPARE(choices, offered.isEmpty() ? 0 : 1);
        QList<qint32> expected;
        for (const QString &key : offered)
            expected << k_.cases.value(key);
        QCOMPARE(listed, expected);
        // Each choice names the illness in full and its dates.
        for (const QString &text : texts)
            QVERIFY2(text.startsWith(kIllness + QStringLiteral(", с ")), qPrintable(text));
        if (child == QStringLiteral("Орлова") && !texts.isEmpty())
            QCOMPARE(texts, (QStringList{kIllness + QStringLiteral(", с 10.06.2025 по —"),
                                         kIllness + QStringLiteral(", с 01.09.2025 по — (неверные даты)")}));
        QCOMPARE(opened_, opens.isEmpty() ? QList<qint32>() : QList<qint32>{k_.cases.value(opens)});
    }
};

QTEST_MAIN(TestMisdatedMarks)
#include "tst_misdated_marks.moc"
