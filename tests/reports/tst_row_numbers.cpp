// A row's number is a label, not an amount: every form that numbers its
// rows prints "4548" and "10001", never "4 548", read back from the PDF,
// while the amounts beside them keep their digit groups.
#include "formsfixture.h"
#include "paper.h"
#include "pdftext.h"

#include "reports/forms/list_print.h"
#include "reports/forms/medical_journals.h"
#include "reports/forms/month_journal.h"
#include "reports/forms/rooms.h"

#include <QTemporaryDir>

using namespace reports;

namespace {

constexpr int kRows = 10001;

enum class Numbered { ChildrenList, AttendanceSheet, DailySheet, SanitaryJournal, DisinfectionJournal };

// Names without digits, so that a number read back is a row's number.
QString childName(int i)
{
    return QStringLiteral("Ребенок") + QString(QChar(u'а' + i % 32));
}

// Whether the text holds the number as a whole, not inside a longer one; a
// narrow column may print it against the cell beside it.
bool holdsNumber(const QString &text, qint64 n)
{
    return text.contains(QRegularExpression(QStringLiteral("(?:^|\\s)%1(?!\\d|\\s\\d{3}\\b)").arg(n),
                                            QRegularExpression::MultilineOption));
}

} // namespace

Q_DECLARE_METATYPE(Numbered)

class TestRowNumbers : public QObject {
    Q_OBJECT
    FormsFixture fx;
    QTemporaryDir dir_;

    // Runs the statement once for each of the rows, in one transaction.
    bool insertRows(const QString &sql)
    {
        if (!core::Db->beginTrans())
            return false;
        for (int i = 0; i < kRows; ++i)
            if (!core::Db->execute(sql)) {
                qWarning() << core::Db->lastError().description;
                return false;
            }
        return core::Db->commitTrans();
    }

    // The form with kRows numbered rows; `amounts` gets the words of an
    // amount of five digits it prints in groups, where it has one.
    Document build(Numbered form, QStringList *amounts)
    {
        QString error;
        switch (form) {
        case Numbered::ChildrenList: {
            ListContent content;
            content.title = QStringLiteral("Дети");
            content.columns = {{QStringLiteral("Фамилия"), 12},
                               {QStringLiteral("Номер л/с"), 8, Align::Left, ListValue::Number},
                               {QStringLiteral("Сумма"), 10, Align::Right, ListValue::Money}};
            for (int i = 1; i <= kRows; ++i)
                content.rows.append({childName(i), QString::number(20000 + i), QStringLiteral("12345")});
            *amounts = {QStringLiteral("12 345,00")};
            return BuildListDocument(content);
        }
        case Numbered::AttendanceSheet: {
            AttendanceSheet sheet;
            sheet.year = 2023;
            sheet.month = 2;
            for (int i = 1; i <= kRows; ++i)
                sheet.children.append({childName(i), QStringList(28, QStringLiteral("+")), QString(), 100});
            // Every child present on each day: 10,001 present, an amount.
            *amounts = {QStringLiteral("10 001")};
            return BuildAttendanceSheet(sheet);
        }
        case Numbered::DailySheet: {
            DailySheet sheet;
            sheet.day = QDate(2023, 2, 1);
            for (int i = 1; i <= kRows; ++i)
                sheet.children.append({QStringLiteral("Звездочки"), childName(i), QStringLiteral("+")});
            return BuildDailyAttendanceSheet(sheet);
        }
        case Numbered::SanitaryJournal: {
            if (!core::Db->execute(QStringLiteral("INSERT INTO room (rname) VALUES (\"Изолятор\")"))
                || !core::Db->execute(QStringLiteral("INSERT INTO room_work (rwname) VALUES (\"Уборка\")")))
                return {};
            const qint64 room = lastKey(QStringLiteral("room"), QStringLiteral("IDR"));
            const qint64 work = lastKey(QStringLiteral("room_work"), QStringLiteral("IDRW"));
            if (!insertRows(QStringLiteral("INSERT INTO j_room_work (IDR, IDRW, jdate, time1) VALUES (%1, %2, #07/05/2031#, "
                                           "#09:05:00#)")
                                .arg(room)
                                .arg(work)))
                return {};
            return SanitaryJournal(QDate(2031, 7, 1), QDate(2031, 7, 31), &error);
        }
        case Numbered::DisinfectionJournal:
            if (!insertRows(QStringLiteral("INSERT INTO j_dez_dez (plsrok, ddate) VALUES (\"ежедневно\", #08/12/2031#)")))
                return {};
            return DisinfectionJournal(QDate(2031, 8, 1), QDate(2031, 8, 31), &error);
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init() { QVERIFY(fx.open()); }
    void cleanup() { fx.close(); }

    void rowNumbersPrintWhole_data()
    {
        QTest::addColumn<Numbered>("form");
        QTest::newRow("children list") << Numbered::ChildrenList;
        QTest::newRow("attendance sheet of form 0504608") << Numbered::AttendanceSheet;
        QTest::newRow("daily attendance sheet") << Numbered::DailySheet;
        QTest::newRow("sanitary journal") << Numbered::SanitaryJournal;
        QTest::newRow("disinfection journal") << Numbered::DisinfectionJournal;
    }
    void rowNumbersPrintWhole()
    {
        QFETCH(Numbered, form);
        QStringList amounts;
        const Document d = build(form, &amounts);
        QVERIFY(!d.isEmpty());
        const QString pdf = dir_.filePath(QStringLiteral("numbers%1.pdf").arg(int(form)));
        QVERIFY(paper::RenderPdf(d, pdf) > 0);
        const std::optional<QString> text = PdfText(pdf, 100000);
        QVERIFY(text);
        QString plain = *text;
        plain.replace(QChar::Nbsp, QLatin1Char(' '));
        for (const int n : {1, 4548, 9999, 10000, kRows})
            QVERIFY2(holdsNumber(plain, n), qPrintable(QString::number(n)));
        for (const QString &grouped : {QStringLiteral("4 548"), QStringLiteral("10 000")})
            QVERIFY2(!plain.contains(grouped), qPrintable(grouped));
        // An account number is a label too; a sum stays in groups.
        if (form == Numbered::ChildrenList)
            QVERIFY(holdsNumber(plain, 20000 + kRows));
        for (const QString &amount : std::as_const(amounts))
            QVERIFY2(plain.contains(amount), qPrintable(amount));
    }
};

QTEST_MAIN(TestRowNumbers)
#include "tst_row_numbers.moc"
