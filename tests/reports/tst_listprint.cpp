// The generic print of the list windows: every kind's form built from its
// window on the sample database, the column chooser in front of it, and the
// preview of the children list.
#include "fetched.h"
#include "paper.h"
#include "pdftext.h"
#include "samepages.h"
#include "workbookxml.h"
#include "listwindow/listwindowfixture.h"

#include "listwindow/commandsfixture.h"
#include "dialogs/frmurdial.h"
#include "listwindow/kindtable.h"
#include "listwindow/printcommands.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "reports/forms/list_print.h"
#include "reports/engine/output.h"
#include "reports/engine/preview.h"
#include "reports/engine/render.h"
#include "platform/ui/datepicker.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QtTest>

using listwindow::frmSprav;

namespace {

// The captions of the list's columns a user sees, in the list's order.
QStringList visibleCaptions(const frmSprav *w)
{
    // Column 0 is never offered, since the loop starts at 1. The key column is dropped even when
    // it has a width.
    const listwindow::KindTable &t = w->kindTable();
    QStringList captions;
    for (int c = 1; c < t.ColumnCaptions.size(); ++c) {
        // A column counts as hidden when neither its width divisor nor its least width is
        // positive. QList::value gives 0 past the end, so a column with no entry in either list is
        // hidden too.
        if (c == w->Спр->keyColumn() || (t.ColumnWidthDivisors.value(c) <= 0 && t.ColumnMinWidths.value(c) <= 0))
            continue;
        captions << t.ColumnCaptions.at(c);
    }
    return captions;
}

// What a list cell prints as: the text the list shows, a sum of money in
// the money format.
QString printedAs(const QString &shown, bool money)
{
    // A money cell whose text does not parse falls back to the trimmed text, just as a non-money
    // cell does.
    const std::optional<double> sum = money ? ui::parseNumber(shown) : std::nullopt;
    return sum ? reports::MoneyText(*sum) : shown.trimmed();
}

// Reads the first header row of the first table, in column order. The document must hold at least
// one table with a header row, because first() on an empty list is not allowed.
QStringList headerOf(const reports::Document &d)
{
    QStringList captions;
    for (const reports::Cell &c : d.tables.first().header.first().cells)
        captions << c.text();
    return captions;
}

} // namespace

// One fixture and one dialog registry serve every test function. Each test function opens the
// windows it needs, and cleanup() closes them again after it.
class TestListPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If the fixture is not valid, QVERIFY returns before the dialogs are registered, and the
    // whole case fails.
    void initTestCase()
    {
        fx_ = std::make_unique<ListWindowFixture>();
        QVERIFY(fx_->isValid());
        dialogs_.emplace();
    }
    void cleanupTestCase()
    {
        // Torn down in the reverse order of creation: dialogs first, then the fixture that owns
        // the database and windows.
        dialogs_.reset();
        fx_.reset();
    }
    void cleanup()
    {
        // Runs after every test function. It drops the typefaces that headersBreakBetweenWords
        // sets, so later prints use the default, and it closes the open windows so the next test
        // opens fresh ones.
        reports::SetPrintFamilies({});
        fx_->closeAll();
    }

    // One row per list kind, named by the kind's number.
    void everyKindPrintsWhatItsListShows_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind : listwindow::ListWindowKinds())
            QTest::newRow(qPrintable(QString::number(kind))) << kind;
    }
    void everyKindPrintsWhatItsListShows()
    {
        QFETCH(int, kind);
        frmSprav *w = fx_->open(kind);
        QVERIFY(w);
        // The document is built from what the open window shows, through the same content function
        // the print command uses.
        const reports::Document d = reports::BuildListDocument(listwindow::ListPrintContent(*w, w->Спр));
        QCOMPARE(d.titleLines, QStringList{core::KindCaptions(kind)});
        QCOMPARE(d.formName, core::KindCaptions(kind));
        // The institution line must be the Naim value of the INF table.
        QCOMPARE(d.institution, core::LookupValue(QStringLiteral("select Naim from INF"), QStringLiteral("Naim")).toString());
        // The first header cell is the row number "№". It is followed by the visible captions in
        // the list's own order, so a reordering fails the comparison.
        QCOMPARE(headerOf(d), QStringList{QStringLiteral("№")} + visibleCaptions(w));

        // As many rows as the list's own query gives, numbered, each cell as the list shows it.
        const QString source = w->kindTable().ListRecordSource;
        // An empty record source counts as zero rows, and no empty query is run.
        const int expected = source.trimmed().isEmpty() ? 0 : core::CountRows(source);
        const reports::Table &t = d.tables.first();
        QCOMPARE(int(t.body.size()), expected);
        // The window itself must hold the same count, so the print and the list agree with the
        // query and with each other.
        QCOMPARE(w->Спр->rowCount(), expected);
        QCOMPARE(d.notes, QStringList{QStringLiteral("Всего записей: %1").arg(expected)});
        const QStringList captions = visibleCaptions(w);
        for (int r = 0; r < t.body.size(); ++r) {
            // Body column 0 holds the running number, starting at 1.
            QCOMPARE(t.text(r, 0), QString::number(r + 1));
            for (int c = 0; c < captions.size(); ++c) {
                const QString shown = ListWindowFixture::cell(w, r, captions[c]);
                // Caption c sits in table column c + 1, because of the number column. The cell's
                // own money flag decides how the shown text is expected to print.
                const QString printed = printedAs(shown, t.body[r].cells[c + 1].money);
                // A cell passes if it equals either the printed form (money format, or trimmed
                // text) or the text exactly as the list shows it.
                QVERIFY2(t.text(r, c + 1) == printed || t.text(r, c + 1) == shown,
                         qPrintable(QStringLiteral("row %1 «%2»: «%3» vs «%4»")
                                        .arg(r)
                                        .arg(captions[c], t.text(r, c + 1), shown)));
            }
        }
    }

    // A header breaks between words only: every word of every caption
    // reaches the paper whole ("л/с" too), whatever the number of columns,
    // in either typeface of the tests' font set.
    void headersBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("kind");
        // Each typeface is paired with each kind; the rows are named as in "DejaVu Sans 4".
        for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")})
            for (int kind : listwindow::ListWindowKinds())
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(family).arg(kind))) << family << kind;
    }
    void headersBreakBetweenWords()
    {
        QFETCH(QString, family);
        QFETCH(int, kind);
        // Set before the document is built and written. cleanup() resets it to an empty list.
        reports::SetPrintFamilies({family});
        // QFontInfo reports the family that was actually matched. A missing font therefore fails
        // here, instead of being silently replaced by another.
        QVERIFY2(QFontInfo(QFont(family)).family() == family, qPrintable(family + QStringLiteral(" is not installed")));
        frmSprav *w = fx_->open(kind);
        QVERIFY(w);
        // A value holding a caption's word has its letters replaced (its
        // words keep their lengths), so that the word can only be found in
        // the header.
        reports::ListContent content = listwindow::ListPrintContent(*w, w->Спр);
        QStringList words;
        for (const reports::ListColumn &c : content.columns)
            words << c.caption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (QStringList &row : content.rows) {
            for (QString &value : row) {
                // The test is a substring one, so a value that merely contains a short caption
                // word is masked whole.
                if (std::any_of(words.cbegin(), words.cend(), [&value](const QString &w) { return value.contains(w); }))
                    value.replace(QRegularExpression(QStringLiteral("\\S")), QStringLiteral("ж"));
            }
        }
        const reports::Document d = reports::BuildListDocument(content);
        // One PDF per kind, in the fixture's directory, so the rows do not overwrite each other's
        // files.
        const QString pdf = fx_->env().path(QStringLiteral("list_%1.pdf").arg(kind));
        QVERIFY(reports::WritePdf(d, pdf, nullptr));
        const std::optional<QString> text = PdfText(pdf);
        // When no text can be read back from the PDF, the row is skipped rather than failed.
        if (!text)
            QSKIP("pdftotext is not installed");
        const QString printed = *text;
        // The check uses the built document's header, "№" included, not the content's columns.
        for (const QString &caption : headerOf(d)) {
            for (const QString &word : caption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                QVERIFY2(printed.contains(word), qPrintable(QStringLiteral("«%1» of «%2»").arg(word, caption)));
        }
    }

    // The real children list with a note of 99,000 characters on one child:
    // every page the child's row reaches names the child by its number and
    // name, the later pages marked "(продолжение)"; read back from the PDF.
    void aLongNoteNamesItsChildOnEveryPage()
    {
        // The stem starts the note, so the child's row can be found by it. It is also passed to
        // ContinuedRowFault to find the note's text on the pages.
        const QString stem = QStringLiteral("запись");
        // A child the list shows.
        frmSprav *first = fx_->open(4);
        QVERIFY(first);
        // Takes the child number from the middle row; with 9 rows that is row 4. If the list has
        // no rows, the cell reads as 0 and the check below fails.
        const qint64 child = ListWindowFixture::cell(first, first->Спр->rowCount() / 2, QStringLiteral("IDCH")).toLongLong();
        // The first window is closed before the update, so the reopened list reads the changed
        // note.
        fx_->closeAll();
        QVERIFY(child > 0);
        // Everything up to the rollback below runs inside this transaction. The long note
        // therefore exists only while the document is built.
        QVERIFY(core::Db->beginTrans());
        // paper::Note's text is cut to its first 99,000 characters and stored on the chosen child.
        QVERIFY(core::Db->execute(QStringLiteral("UPDATE child SET comment = \"%1\" WHERE IDCH = %2")
                                      .arg(paper::Note(9100, stem).left(99000))
                                      .arg(child)));
        frmSprav *w = fx_->open(4);
        QVERIFY(w);
        int row = -1;
        // Stops at the first row whose note starts with the stem.
        for (int r = 0; r < w->Спр->rowCount() && row < 0; ++r)
            if (ListWindowFixture::cell(w, r, QStringLiteral("Примечание")).startsWith(stem))
                row = r;
        QVERIFY(row >= 0);
        // The names a continued page must show: the row's printed number (1-based) followed by
        // each word of the surname, name and patronymic.
        QStringList names{QString::number(row + 1)};
        for (const QString &caption : {QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество")})
            names << ListWindowFixture::cell(w, row, caption).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Built before the window closes and the data is rolled back, so the document keeps the
        // long note.
        const reports::Document d = reports::BuildListDocument(listwindow::ListPrintContent(*w, w->Спр));
        fx_->closeAll();
        QVERIFY(core::Db->rollback());
        const QString pdf = fx_->env().path(QStringLiteral("long_note.pdf"));
        QVERIFY(reports::WritePdf(d, pdf, nullptr));
        int reached = 0;
        // An empty fault text means every page the row reaches passed the check.
        const QString fault = paper::ContinuedRowFault(pdf, stem, names, &reached);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The count that ContinuedRowFault reports through reached must exceed 10.
        QVERIFY2(reached > 10, qPrintable(QString::number(reached)));
    }

    // The filters and the period in force head the form.
    // Every kind's list print: the preview, the PDF it saves and its
    // printer get the same pages and lines.
    void listsPrintTheSamePagesEverywhere_data()
    {
        // One row per list kind, named by its number.
        QTest::addColumn<int>("kind");
        for (int kind : listwindow::ListWindowKinds())
            QTest::newRow(qPrintable(QString::number(kind))) << kind;
    }
    void listsPrintTheSamePagesEverywhere()
    {
        QFETCH(int, kind);
        frmSprav *w = fx_->open(kind);
        QVERIFY(w);
        const reports::Document d = reports::BuildListDocument(listwindow::ListPrintContent(*w, w->Спр));
        // A document with no content is skipped, because there are no pages to compare.
        if (d.isEmpty())
            QSKIP("the sample database has no rows of this kind");
        // Given the document and the fixture's directory, CompareOutputs checks the preview, the
        // saved PDF and the printer output against each other.
        samepages::CompareOutputs(d, fx_->env().path());
    }

    void filtersAndPeriodArePrinted()
    {
        // The period is stored before kind 44 opens, so the window opens on it. Its end,
        // 29.02.2024, is a leap day.
        ListWindowFixture::storePeriod(44, QDate(2024, 1, 1), QDate(2024, 2, 29));
        frmSprav *w = fx_->open(44);
        QVERIFY(w);
        const reports::ListContent content = listwindow::ListPrintContent(*w, w->Спр);
        // A filter must be selected. Otherwise currentText is empty and the "Отбор" line says
        // nothing.
        QVERIFY(w->Cm1[0]->currentIndex() >= 0);
        // The parameters come in this order: the filter line, then the period in dd.MM.yyyy form.
        QCOMPARE(content.parameters,
                 (QStringList{QStringLiteral("Отбор: ") + w->Cm1[0]->currentText(),
                              QStringLiteral("Период: с 01.01.2024 по 29.02.2024")}));
    }

    void wideListsPrintLandscape()
    {
        reports::ListContent content;
        content.title = QStringLiteral("Список");
        content.columns = {{QStringLiteral("А"), 40}, {QStringLiteral("Б"), 40}};
        content.rows = {{QStringLiteral("1"), QStringLiteral("2")}};
        // Two columns of width 40 give a total of 80, and the form stays portrait.
        QCOMPARE(reports::BuildListDocument(content).orientation, reports::Orientation::Portrait);
        content.columns.append({QStringLiteral("В"), 30});
        // A third column of width 30 raises the total to 110, which turns the form landscape.
        QCOMPARE(reports::BuildListDocument(content).orientation, reports::Orientation::Landscape);
        // Unchosen columns do not count.
        QCOMPARE(reports::BuildListDocument(content, {true, false, true}).orientation,
                 reports::Orientation::Portrait);
    }

    void typedColumnsKeepTheirValues()
    {
        reports::ListContent content;
        // Content column i becomes table column i + 1, because table column 0 is the row number.
        content.columns = {{QStringLiteral("Дата"), 10, reports::Align::Center, reports::ListValue::Date},
                           {QStringLiteral("Доза"), 6, reports::Align::Right, reports::ListValue::Number},
                           {QStringLiteral("Кол."), 6, reports::Align::Right, reports::ListValue::Number}};
        content.rows = {{QStringLiteral("05.03.2024"), QStringLiteral("0,50"), QStringLiteral("12")},
                        {QStringLiteral(""), QStringLiteral("нет"), QStringLiteral("3")}};
        const reports::Table t = reports::BuildListDocument(content).tables.first();
        // A date column's text becomes a QDate value.
        QCOMPARE(t.body[0].cells[1].value, QVariant(QDate(2024, 3, 5)));
        // "0,50" is stored as a double while its text stays "0,50".
        QCOMPARE(t.body[0].cells[2].value.typeId(), int(QMetaType::Double));
        QCOMPARE(t.text(0, 2), QStringLiteral("0,50"));
        // A whole number, "12", is stored as a qint64.
        QCOMPARE(t.body[0].cells[3].value, QVariant(qint64(12)));
        // An empty date gives a null value.
        QVERIFY(t.body[1].cells[1].value.isNull());
        // "нет" in a number column keeps its text as it is.
        QCOMPARE(t.text(1, 2), QStringLiteral("нет"));
    }

    // A column's stored type decides what reaches the paper and the
    // workbook, never how its texts look: a text column's texts exactly as
    // the list shows them (leading zeros, no digit groups, stored as texts),
    // a number column's numbers in one format for the whole column, dates
    // and sums of money in theirs.
    void columnKindsKeepTheirValues_data()
    {
        // The data rows compare one column's texts through three outputs: the table, the PDF and
        // the workbook.
        QTest::addColumn<int>("type");              // reports::ListValue
        QTest::addColumn<QStringList>("shown");     // the list's texts
        QTest::addColumn<QStringList>("printed");   // on paper
        QTest::addColumn<QVariantList>("stored");   // in the workbook: texts, numbers or dates
        QTest::addColumn<QString>("format");        // the number format of every cell of the column
        // The no-break space is the digit-group separator in every printed expectation below.
        const QString nb(QChar::Nbsp);
        // Wraps each text as a string variant, so the check below takes its text branch for these
        // rows.
        const auto text = [](const QStringList &texts) {
            QVariantList v;
            for (const QString &t : texts)
                v << t;
            return v;
        };
        // Leading zeros survive, and the workbook format "@" keeps the cells as text.
        const QStringList accounts{"00123", "28408", "56655", "2998"};
        QTest::newRow("text: account numbers") << int(reports::ListValue::Text) << accounts << accounts
                                               << text(accounts) << QStringLiteral("@");
        const QStringList documents{"8-927-1234567", "6350000000000000", "12,5", "05.03.2024"};
        QTest::newRow("text: phones, a policy, a number and a date as texts")
            << int(reports::ListValue::Text) << documents << documents << text(documents) << QStringLiteral("@");
        // The grouping is chosen per column: 2998 prints as "2 998" beside 28408, while 1200
        // prints as "1200" in a column whose largest value has four digits, as the next row shows.
        QTest::newRow("number: whole, some of five digits")
            << int(reports::ListValue::Number) << QStringList{"2998", "28408", "5"}
            << QStringList{"2" + nb + "998", "28" + nb + "408", "5"} << QVariantList{2998.0, 28408.0, 5.0}
            << QStringLiteral("#,##0");
        QTest::newRow("number: whole, short") << int(reports::ListValue::Number) << QStringList{"3", "1200"}
                                              << QStringList{"3", "1200"} << QVariantList{3.0, 1200.0}
                                              << QStringLiteral("General");
        // One fraction gives every cell of the column two decimals: "100" prints as "100,00", and
        // the workbook format is "0.00".
        QTest::newRow("number: some with a fraction")
            << int(reports::ListValue::Number) << QStringList{"12,5", "100", "7,25"}
            << QStringList{"12,50", "100,00", "7,25"} << QVariantList{12.5, 100.0, 7.25} << QStringLiteral("0.00");
        // Dates print unchanged and go to the workbook as dates in the format "dd.mm.yyyy".
        QTest::newRow("date") << int(reports::ListValue::Date) << QStringList{"05.03.2024", "31.12.2023"}
                              << QStringList{"05.03.2024", "31.12.2023"}
                              << QVariantList{QDate(2024, 3, 5), QDate(2023, 12, 31)} << QStringLiteral("dd.mm.yyyy");
        // Money always gets groups and kopecks: "3200" prints as "3 200,00".
        QTest::newRow("money") << int(reports::ListValue::Money) << QStringList{"3200", "136935"}
                               << QStringList{"3" + nb + "200,00", "136" + nb + "935,00"}
                               << QVariantList{3200.0, 136935.0} << QStringLiteral("#,##0.00");
    }
    void columnKindsKeepTheirValues()
    {
        QFETCH(int, type);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, printed);
        QFETCH(QVariantList, stored);
        QFETCH(QString, format);

        reports::ListContent content;
        content.title = QStringLiteral("Дети");
        // The single content column becomes table column 1.
        content.columns = {{QStringLiteral("Значение"), 12, reports::Align::Left, reports::ListValue(type)}};
        for (const QString &text : shown)
            content.rows.append({text});
        const reports::Document d = reports::BuildListDocument(content);
        for (int r = 0; r < printed.size(); ++r)
            QCOMPARE(d.tables.first().text(r, 1), printed[r]);

        // The temporary directory, and both files written into it, are removed when the test
        // function returns.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        QString error;
        QVERIFY2(reports::WritePdf(d, pdf, &error), qPrintable(error));
        const std::optional<QString> paper = PdfText(pdf);
        QVERIFY(paper);
        // The values stand in the column's cells, one a line: each line's last word.
        QStringList onPaper;
        // A body line is a number followed by a value. Only a line whose number is one more than
        // the count so far is taken; after one value, "  2  28 408" adds "28 408". Title and
        // header lines, and numbers out of sequence, are passed over.
        for (const QString &line : paper->split(QLatin1Char('\n'))) {
            static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(\\S.*\\S|\\S)\\s*$"));
            const QRegularExpressionMatch m = row.match(line);
            if (m.hasMatch() && m.captured(1).toInt() == onPaper.size() + 1)
                onPaper << m.captured(2);
        }
        // The PDF text may hold no-break or ordinary spaces between digit groups, so both sides
        // are normalised to ordinary spaces.
        QStringList expectedOnPaper = printed;
        for (QString &p : expectedOnPaper)
            p.replace(QChar::Nbsp, QLatin1Char(' '));
        for (QString &p : onPaper)
            p.replace(QChar::Nbsp, QLatin1Char(' '));
        QCOMPARE(onPaper, expectedOnPaper);

        const QString book = dir.filePath(QStringLiteral("list.xlsx"));
        QVERIFY2(reports::WriteWorkbook(d, book, &error), qPrintable(error));
        const Sheet sheet = Sheet::read(book);
        // The table's header is on the sheet's row under the title; the body follows.
        int header = 0;
        // The header row is found by its caption. A key such as "B5" loses its column letter to
        // give 5; if the caption appears more than once, the last one in map order wins.
        for (auto it = sheet.values.cbegin(); it != sheet.values.cend(); ++it)
            if (it.value() == QStringLiteral("Значение"))
                header = it.key().mid(1).toInt();
        QVERIFY(header > 0);
        for (int r = 0; r < stored.size(); ++r) {
            // The body rows follow the header directly in column B; column A holds the row
            // numbers.
            const QString cell = QStringLiteral("B%1").arg(header + 1 + r);
            const QVariant &want = stored[r];
            // Every cell of the column, text or number, must carry the column's single format.
            QCOMPARE(sheet.formats.value(cell), format);
            if (want.typeId() == QMetaType::QString) {
                // A text must not be stored as a number, which is what keeps "00123" from becoming
                // 123.
                QVERIFY2(!sheet.numbers.contains(cell), qPrintable(cell));
                QCOMPARE(sheet.values.value(cell), want.toString());
            } else {
                QVERIFY2(sheet.numbers.contains(cell), qPrintable(cell));
                // A date is compared as the workbook's day serial counted from 1899-12-30; for
                // example, 05.03.2024 gives 45356.
                const double value = want.typeId() == QMetaType::QDate ? QDate(1899, 12, 30).daysTo(want.toDate())
                                                                       : want.toDouble();
                QCOMPARE(sheet.values.value(cell).toDouble(), value);
            }
        }
    }

    // The children list's own columns: what each field stores decides, not
    // what the list sorts it as. An account number is a text, "00123" stays
    // so; the share of the day's cost is a number.
    void childrenListColumnsAreTheirFieldsTypes()
    {
        // No WHERE clause: every child gets the same account and share, so every body row can be
        // checked against one value.
        QVERIFY(core::Db->execute(QStringLiteral("UPDATE child SET Number_lc=\"00123\", proz=12.5")));
        frmSprav *w = fx_->open(4);
        QVERIFY(w);
        const reports::ListContent content = listwindow::ListPrintContent(*w, w->Спр);
        // Finds a content column by its caption and returns -1 when it is absent.
        const auto column = [&](const QString &caption) {
            for (int c = 0; c < content.columns.size(); ++c)
                if (content.columns[c].caption == caption)
                    return c;
            return -1;
        };
        const int account = column(QStringLiteral("Номер л/с"));
        const int share = column(QStringLiteral("Процент фиксированной стоимости дня"));
        const int born = column(QStringLiteral("Дата рождения"));
        const int surname = column(QStringLiteral("Фамилия"));
        QVERIFY(account >= 0 && share >= 0 && born >= 0 && surname >= 0);
        QCOMPARE(content.columns[account].type, reports::ListValue::Text);
        QCOMPARE(content.columns[share].type, reports::ListValue::Number);
        QCOMPARE(content.columns[born].type, reports::ListValue::Date);
        QCOMPARE(content.columns[surname].type, reports::ListValue::Text);
        const reports::Table t = reports::BuildListDocument(content).tables.first();
        QVERIFY(!t.body.isEmpty());
        for (int r = 0; r < t.body.size(); ++r) {
            // The table index is one more than the content index, because of the number column.
            QCOMPARE(t.text(r, account + 1), QStringLiteral("00123"));
            // With every share equal to 12.5, the column prints "12,5".
            QCOMPARE(t.text(r, share + 1), QStringLiteral("12,5"));
        }
    }

    // Every sum of a list prints (and goes into the workbook) in the money
    // format: the receipts' 136935 and 3200 alike, with kopecks.
    void sumsPrintAsMoney_data()
    {
        QTest::addColumn<int>("kind");
        // The expected sums are in ascending order, because the printed ones are sorted before the
        // comparison.
        QTest::addColumn<QStringList>("sums");   // the sample's, in the list's order; empty: not checked
        const QString nb(QChar::Nbsp);
        // An empty list checks the money format only.
        QTest::newRow("orders") << int(core::KindOrders) << QStringList{};
        QTest::newRow("receipts") << int(core::KindReceipts)
                                  << QStringList{"3" + nb + "200,00", "6" + nb + "600,00", "84" + nb + "880,00",
                                                 "136" + nb + "935,00"};
        QTest::newRow("expenses") << int(core::KindExpenses) << QStringList{};
        QTest::newRow("write-offs") << int(core::KindWriteOffs) << QStringList{};
    }
    void sumsPrintAsMoney()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, sums);
        frmSprav *w = fx_->open(kind);
        QVERIFY(w);
        // A document list opens on its last 30 days; the sample's documents are older.
        w->DTPicker2->setDate(QDate(2000, 1, 1));
        const reports::ListContent content = listwindow::ListPrintContent(*w, w->Спр);
        // When no column is captioned "Сумма", the index equals the size and the next check fails.
        const qsizetype column = std::find_if(content.columns.begin(), content.columns.end(),
                                              [](const reports::ListColumn &c) { return c.caption == QStringLiteral("Сумма"); })
                                 - content.columns.begin();
        QVERIFY(column < content.columns.size());
        QCOMPARE(content.columns[column].type, reports::ListValue::Money);
        const reports::Table t = reports::BuildListDocument(content).tables.first();
        QVERIFY(!t.body.isEmpty());
        // An optional minus sign, one to three digits, groups of a no-break space and three
        // digits, then a comma and two digits. "136 935,00" matches; "136935,00" does not.
        static const QRegularExpression money(QStringLiteral("^-?\\d{1,3}(\u00A0\\d{3})*,\\d\\d$"));
        QStringList printed;
        for (int r = 0; r < t.body.size(); ++r) {
            const reports::Cell &cell = t.body[r].cells[int(column) + 1];
            QVERIFY(cell.money);
            QVERIFY2(money.match(cell.text()).hasMatch(), qPrintable(cell.text()));
            printed << cell.text();
        }
        if (!sums.isEmpty()) {
            // Sorted by value after the groups are removed; parseNumber reads "3 200,00" as 3200.
            // A text that does not parse gives nullopt, which sorts first.
            std::sort(printed.begin(), printed.end(), [](const QString &a, const QString &b) {
                return ui::parseNumber(QString(a).remove(QChar::Nbsp)) < ui::parseNumber(QString(b).remove(QChar::Nbsp));
            });
            QCOMPARE(printed, sums);
        }
    }

    // The chooser offers the list's columns; what is unticked does not print,
    // the choice is kept under the kind's key and offered again next time.
    void columnChooserDecidesTheColumns()
    {
        // At least three captions are needed: the second box is unticked, and header entry 2 is
        // removed below.
        frmSprav *w = fx_->open(4);
        QVERIFY(w);
        const QStringList captions = visibleCaptions(w);
        QVERIFY(captions.size() >= 3);
        // Clears the kind's saved choice, so every box starts ticked.
        ui::saveSetting(QStringLiteral("User"), listwindow::ListPrintKey(4), QString());

        QStringList offered;
        QList<bool> tickedAtStart;
        QStringList printed;
        int previews = 0;
        bool untick = false;
        // Handles each modal dialog. The chooser records what it offers and whether each box is
        // ticked, may untick the second box, and is accepted; any other dialog must be the
        // preview.
        ui::ScopedModalHandler handler([&](QDialog *d) {
            if (auto *chooser = qobject_cast<dialogs::frmUrDial *>(d)) {
                offered.clear();
                tickedAtStart.clear();
                for (QCheckBox *box : chooser->Ch1) {
                    offered << box->text();
                    tickedAtStart << box->isChecked();
                }
                if (untick)
                    chooser->Ch1[1]->setChecked(false);
                chooser->OKButton->click();
                return;
            }
            auto *preview = qobject_cast<reports::PreviewWindow *>(d);
            QVERIFY(preview);
            ++previews;
            printed = headerOf(preview->shownDocument());
            // Only the first preview renders its pages and saves a screenshot of its window under
            // "shots" beside the executable.
            if (previews == 1) {
                preview->preview()->updatePreview();
                QCoreApplication::processEvents();
                QVERIFY(preview->preview()->pageCount() >= 1);
                const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
                QDir().mkpath(shots);
                QVERIFY(preview->grab().save(shots + QStringLiteral("/preview_children.png")));
            }
        });
        const QStringList all = QStringList{QStringLiteral("№")} + captions;
        // Opens the chooser and then the preview, both through the handler above.
        w->bPrint_Click();
        QCOMPARE(offered, captions);
        QVERIFY(!tickedAtStart.contains(false));
        QCOMPARE(previews, 1);
        QCOMPARE(printed, all);
        // The choice is saved as one character per caption, '1' for ticked; five captions give
        // "11111".
        QCOMPARE(ui::getSetting(QStringLiteral("User"), listwindow::ListPrintKey(4)),
                 QString(captions.size(), QLatin1Char('1')));

        // An unticked column does not print, and is offered unticked next time.
        untick = true;
        // The toolbar's "PrintV" button goes through the same chooser and preview.
        w->Toolbar1_ButtonClick(QStringLiteral("PrintV"));
        QCOMPARE(previews, 2);
        QStringList expected = all;
        // Unticking box 1 removes header entry 2, because "№" is entry 0.
        expected.removeAt(2);
        QCOMPARE(printed, expected);
        // With five captions the saved choice reads "10111".
        QCOMPARE(ui::getSetting(QStringLiteral("User"), listwindow::ListPrintKey(4)),
                 QStringLiteral("1") + QStringLiteral("0") + QString(captions.size() - 2, QLatin1Char('1')));
        untick = false;
        // This time nothing is unticked. The box starts unticked from the saved choice, so the
        // print matches the one before.
        w->bPrint_Click();
        QCOMPARE(previews, 3);
        QCOMPARE(tickedAtStart.at(1), false);
        QCOMPARE(printed, expected);
        // The other kinds keep their own choice.
        QVERIFY(ui::getSetting(QStringLiteral("User"), listwindow::ListPrintKey(6)).isEmpty());
    }

    void cancelledChooserPrintsNothing()
    {
        frmSprav *w = fx_->open(6);
        QVERIFY(w);
        int previews = 0;
        // Every dialog that is not the chooser counts as a preview, so anything shown after the
        // cancel fails the check.
        ui::ScopedModalHandler handler([&](QDialog *d) {
            if (auto *chooser = qobject_cast<dialogs::frmUrDial *>(d))
                chooser->CancelButton->click();
            else
                ++previews;
        });
        w->bPrint_Click();
        QCOMPARE(previews, 0);
    }

    // The detail list of the staff medical checks prints under the staff
    // vaccinations' own key.
    void detailListPrintsItsOwnColumns()
    {
        frmSprav *w = fx_->open(core::KindStaffMedicalJournal);
        QVERIFY(w);
        QString key;
        QStringList offered;
        ui::ScopedModalHandler handler([&](QDialog *d) {
            if (auto *chooser = qobject_cast<dialogs::frmUrDial *>(d)) {
                // The key is read while the chooser is open, which shows the key in force for this
                // print.
                key = core::UrDialKey;
                for (QCheckBox *box : chooser->Ch1)
                    offered << box->text();
                chooser->CancelButton->click();
            }
        });
        // The detail list's own toolbar action starts the print, not the main list's button.
        w->detailToolbarButton(QStringLiteral("PrintV"))->trigger();
        QCOMPARE(key, listwindow::ListPrintKey(core::KindStaffVaccinations));
        QVERIFY(!offered.isEmpty());
        for (const QString &caption : offered)
            QVERIFY2(w->kindTable().DetailColumnCaptions.contains(caption), qPrintable(caption));
    }

    // The longest word of a text, as a column's least width counts it,
    // is the one the text's white space parts off as "\\s+" does: ASCII
    // white space only; a no-break space and the other Unicode spaces join.
    void longestWordIsTheExpressionsWord_data()
    {
        QTest::addColumn<QString>("text");
        // Covers empty and blank-only texts (longest word 0), ASCII white space, Unicode spaces,
        // text outside the basic plane and a 5000-character word.
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << QStringLiteral(" \t\r\n ");
        QTest::newRow("one word") << QStringLiteral("Александрова");
        QTest::newRow("words") << QStringLiteral("мать: Елена Сергеевна, тел. 8-927-1000000");
        QTest::newRow("blanks round") << QStringLiteral("  нет  ");
        QTest::newRow("line ends") << QStringLiteral("г. Самара, ул. Ново-Садовая\r\nкв. 12");
        QTest::newRow("tab, vertical tab, form feed") << QStringLiteral("а\tбб\vввв\fгггг");
        QTest::newRow("no-break space") << QStringLiteral("1\u00a0200\u00a0000 р.");
        QTest::newRow("next line") << QStringLiteral("один\u0085два");
        QTest::newRow("em and thin spaces") << QStringLiteral("один\u2003два\u2009три четыре");
        QTest::newRow("ideographic space") << QStringLiteral("один\u3000два");
        QTest::newRow("line and paragraph separators") << QStringLiteral("один\u2028два\u2029три");
        // Size counts UTF-16 units: the two letters outside the basic plane form one word of
        // length 4.
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001D538\U0001D539 x");
        QTest::newRow("a long word") << QString(5000, QLatin1Char('w')) + QStringLiteral(" и");
    }
    void longestWordIsTheExpressionsWord()
    {
        const QString text = FETCHED(QString, text);
        // The expected length comes from splitting the text with the expression.
        QCOMPARE(reports::LongestWord(text), longestByExpression(text));
    }

    // Every UTF-16 unit between two words parts them or joins them as the
    // expression does.
    void longestWordPartsAtTheExpressionsBlanksOnly()
    {
        // All 65,536 units are tried, surrogates included.
        int parting = 0;
        for (int u = 0; u <= 0xFFFF; ++u) {
            // Two letters, the unit, then three letters. A unit that parts the words gives a
            // longest word of 3; a unit that joins them gives 6.
            const QString text = QStringLiteral("аб") + QChar(char16_t(u)) + QStringLiteral("вгд");
            const int expected = longestByExpression(text);
            QVERIFY2(reports::LongestWord(text) == expected, qPrintable(QString::number(u, 16)));
            parting += expected == 3;
        }
        // Exactly six units part the words.
        QCOMPARE(parting, 6);
    }

    // A date column's text is stored as the date the format "dd.MM.yyyy"
    // reads, and as its text when that reads none.
    void dateCellsAreTheFormatsDates_data()
    {
        QTest::addColumn<QString>("text");
        // Valid dates, padded and impossible dates, the edges of the year range, short forms,
        // wrong separators, trailing letters, full-width digits and plain words.
        for (const char *text : {"05.03.2024", " 31.12.2023 ", "29.02.2024", "29.02.2023", "31.04.2024", "00.01.2024",
                                 "01.13.2024", "01.01.0000", "01.01.9999", "5.3.2024", "05.03.24", "05-03-2024",
                                 "05.03.2024г", "0a.03.2024", "05.03.20245", "１５.03.2024", "не указана"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void dateCellsAreTheFormatsDates()
    {
        const QString text = FETCHED(QString, text);
        reports::ListContent content;
        content.columns = {{QStringLiteral("Дата"), 10, reports::Align::Center, reports::ListValue::Date}};
        content.rows = {{text}};
        const QVariant value = reports::BuildListDocument(content).tables.first().body[0].cells[1].value;
        // The reference trims the text before reading it as dd.MM.yyyy: " 31.12.2023 " gives a
        // date, while "29.02.2023" reads no date and keeps its text.
        const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
        // When no date is read, the stored value must be the original, untrimmed text.
        QCOMPARE(value, date.isValid() ? QVariant(date) : QVariant(text));
    }

private:
    // The words as the expression parts them.
    static int longestByExpression(const QString &text)
    {
        qsizetype longest = 0;
        // Splits on white space and skips empty parts. The result is 0 for an empty or blank-only
        // text, and is counted in UTF-16 units.
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            longest = std::max(longest, word.size());
        return int(longest);
    }

    // Created once in initTestCase and shared by every test function.
    std::unique_ptr<ListWindowFixture> fx_;
    // Optional, so that it can be created after the fixture and destroyed before it.
    std::optional<RegisteredDialogs> dialogs_;
};

// Creates the application object that the windows and dialogs need, then runs every private slot
// as a test function.
QTEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
