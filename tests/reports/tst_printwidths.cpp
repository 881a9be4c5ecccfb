// How many lines the rows of a printed table take: the columns are as wide
// as their texts need, whatever widths the form declares, so a table whose
// texts fit across the page prints one line a row, and one with long texts
// no more lines than a hand-checked bound. Lines are counted on paper: a
// table prints on one page exactly when its rows take no more room than the
// rows of a reference table that has the bound's lines written out.
#include "reports/engine/render.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kFamilies = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};

// A column of a case: the width the form declares (characters) and the width
// of its texts as shares of the page's width: `usual` on most rows, `other`
// on every `every`-th row from the first (0: a short number; < 0: empty).
// A column with a caption of its own is a list's column, sized by its texts.
struct ColumnCase {
    double declared = 10;
    double usual = 0;
    double other = 0;
    int every = 0;
    const char *caption = nullptr;
};
using Columns = QVector<ColumnCase>;

// The most lines a row may take: `usual`, and `other` on every `every`-th
// row from the first.
struct Bound {
    int usual = 1;
    int other = 1;
    int every = 0;
    int at(int row) const { return every > 0 && row % every == 0 ? other : usual; }
};

} // namespace

Q_DECLARE_METATYPE(Columns)
Q_DECLARE_METATYPE(Bound)

class TestPrintWidths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        device_ = std::make_unique<QPdfWriter>(dir_.filePath(QStringLiteral("device.pdf")));
        device_->setResolution(600);
        reports::SetupPage(reports::Document(), device_.get());
        for (const QString &family : kFamilies)
            QVERIFY2(QFontInfo(QFont(family)).family() == family,
                     qPrintable(family + QStringLiteral(" is not in the tests' font set")));
    }
    void cleanup() { reports::SetPrintFamilies({}); }

    void rowsTakeNoMoreLinesThanTheirTextsNeed_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<Bound>("bound");
        struct Row {
            const char *name;
            Columns columns;
            Bound bound;
        };
        const QVector<Row> cases = {
            // Fit across the page: one line a row, whatever the declared widths.
            {"a long text in a narrow declared column", {{40, 0}, {10, 0.7}}, {1, 1, 0}},
            {"texts side by side", {{30, 0.45}, {30, 0.4}, {8, 0}}, {1, 1, 0}},
            {"short values under wide declared columns", {{40, 0}, {40, 0}, {5, 0.2}}, {1, 1, 0}},
            // Longer than the page: the lines the texts need, no more.
            {"a text two and a half pages wide", {{4, 0}, {40, 2.5}}, {3, 3, 0}},
            {"two long texts share the page", {{40, 0.7}, {10, 0.7}, {4, 0}}, {2, 2, 0}},
            // A column filled on a seventh of the rows wraps there, not the others.
            {"a long text on every seventh row", {{6, 0}, {30, 0.5}, {30, -1, 0.6, 7}}, {1, 2, 7}},
            // One text longer than the page among short ones widens no column for the rest.
            {"one long text among short ones", {{5, 0}, {30, 0.3, 4.0, 1000}}, {1, 6, 1000}},
            // A list's columns empty in every row take their captions' room, no more.
            {"texts beside a list's wide empty columns",
             {{4, 0},
              {10, 0.25},
              {10, 0.25},
              {20, -1, 0, 0, "СНИЛС"},
              {20, -1, 0, 0, "Полис"},
              {20, -1, 0, 0, "Диагноз1"},
              {20, -1, 0, 0, "Диагноз2"}},
             {1, 1, 0}},
        };
        for (const QString &family : kFamilies)
            for (const Row &c : cases)
                QTest::newRow(qPrintable(family + QStringLiteral(": ") + QString::fromUtf8(c.name)))
                    << family << c.columns << c.bound;
    }
    void rowsTakeNoMoreLinesThanTheirTextsNeed()
    {
        QFETCH(QString, family);
        QFETCH(Columns, columns);
        QFETCH(Bound, bound);
        reports::SetPrintFamilies({family});

        // The reference: one column, each row as many lines as the bound
        // allows, and as many rows as one page holds.
        const auto reference = [&](int rows) {
            reports::Table t;
            t.columns = {reports::Column{10}};
            t.addHeader({QStringLiteral("А")});
            for (int r = 0; r < rows; ++r)
                t.addRow({QStringList(bound.at(r), QStringLiteral("x")).join(QLatin1Char('\n'))});
            return documentOf(t);
        };
        int fits = 1, over = 2;
        while (pagesOf(reference(over)) == 1) {
            fits = over;
            over *= 2;
        }
        while (over - fits > 1) {
            const int mid = (fits + over) / 2;
            (pagesOf(reference(mid)) == 1 ? fits : over) = mid;
        }
        QVERIFY(fits > 10);

        reports::Table t;
        QVector<reports::Cell> header;
        for (int c = 0; c < columns.size(); ++c) {
            reports::Column column{columns[c].declared};
            column.sizedByText = columns[c].caption != nullptr;
            t.columns.append(column);
            header.append(column.sizedByText ? QString::fromUtf8(columns[c].caption) : QString(QChar(u'А' + c)));
        }
        t.addHeader(header);
        const double page = device_->width();
        for (int r = 0; r < fits; ++r) {
            QVector<reports::Cell> cells;
            for (const ColumnCase &c : columns) {
                const double share = c.every > 0 && r % c.every == 0 ? c.other : c.usual;
                cells.append(share < 0 ? reports::Cell() : reports::Cell(textOfWidth(family, share * page, r)));
            }
            t.addRow(cells);
        }
        QCOMPARE(pagesOf(documentOf(t)), 1);
    }

private:
    static reports::Document documentOf(const reports::Table &t)
    {
        reports::Document d;
        d.tables = {t};
        return d;
    }

    int pagesOf(const reports::Document &d)
    {
        QPdfWriter writer(dir_.filePath(QStringLiteral("table.pdf")));
        writer.setResolution(600);
        reports::SetupPage(d, &writer);
        return reports::Render(d, &writer);
    }

    // Words as wide together as `width` at most, in the print's body font;
    // a short number where the width is 0.
    QString textOfWidth(const QString &family, double width, int row)
    {
        if (width <= 0)
            return QString::number(row + 1);
        QFont font;
        font.setFamilies({family});
        font.setPointSizeF(9);
        const QFontMetricsF metrics(font, device_.get());
        const QStringList words = {QStringLiteral("слово"), QStringLiteral("запись"), QStringLiteral("ряд")};
        QString text = QString::number(row + 1);
        for (int i = 0;; ++i) {
            const QString longer = text + QLatin1Char(' ') + words.at(i % words.size());
            if (metrics.horizontalAdvance(longer) > width)
                return text;
            text = longer;
        }
    }

    QTemporaryDir dir_;
    std::unique_ptr<QPdfWriter> device_;   // a portrait page, for the widths of the texts
};

QTEST_MAIN(TestPrintWidths)
#include "tst_printwidths.moc"
