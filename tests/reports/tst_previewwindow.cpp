// The print preview window driven as a user drives it: zoomed step by step
// on windows up to a 4K screen, moved through a long print with the keys,
// the buttons and the page field, its tool bar whole at the opening size.
#include "reports/engine/preview.h"

#include "fetched.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using namespace reports;

namespace {

// A list of `rows` rows whose table fills its pages from margin to margin:
// wherever the view stands on a page's middle, it shows lines and text.
Document listDocument(int rows, Orientation orientation)
{
    Document d;
    d.formName = QStringLiteral("Список детей");
    d.titleLines = {QStringLiteral("Список детей")};
    d.orientation = orientation;
    Table t;
    t.columns = {{4, Align::Right}, {28, Align::Left}, {10, Align::Center}, {30, Align::Left}, {12, Align::Left}};
    t.addHeader({QStringLiteral("№"), QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("Дата рождения"),
                 QStringLiteral("Адрес"), QStringLiteral("Телефон")});
    for (int i = 1; i <= rows; ++i)
        t.addRow({Cell(QVariant(qint64(i))), QStringLiteral("Александрова Анастасия Владимировна %1").arg(i),
                  Cell(QVariant(QDate(2019, 1 + i % 12, 1 + i % 28))),
                  QStringLiteral("г. Самара, ул. Ново-Садовая, д. %1, кв. %2").arg(i % 300).arg(i % 150),
                  QStringLiteral("8-927-%1").arg(1000000 + i)});
    d.tables.append(t);
    return d;
}

// The share of the picture's pixels that are paper (near white) and that
// are ink (dark: lines and letters).
struct Shares {
    double paper = 0;
    double ink = 0;
};

Shares sharesOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 paper = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            paper += grey >= 245;
            ink += grey < 100;
        }
    }
    const double all = std::max<qint64>(1, qint64(image.width()) * image.height());
    return {paper / all, ink / all};
}

// Puts the middle of the first page in the middle of the view.
void centreOnFirstPage(PageView *view)
{
    QScrollBar *down = view->verticalScrollBar();
    QScrollBar *across = view->horizontalScrollBar();
    const int height = down->maximum() + down->pageStep();
    across->setValue(across->maximum() / 2);
    down->setValue(height / view->pageCount() / 2 - down->pageStep() / 2);
}

QToolBar *toolBarOf(const PreviewWindow &w)
{
    return w.findChild<QToolBar *>();
}

} // namespace

class TestPreviewWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every zoom the buttons allow paints the page in view on every window
    // size up to a 4K screen, and what is kept for repainting stays within
    // its bound however large the page grows.
    void everyZoomPaintsWithinBoundedMemory_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("orientation");
        for (const QSize size : {QSize(800, 600), QSize(1000, 800), QSize(1920, 1080), QSize(3840, 2160)}) {
            for (const Orientation o : {Orientation::Portrait, Orientation::Landscape}) {
                const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height())
                                        + (o == Orientation::Portrait ? " portrait" : " landscape");
                QTest::newRow(name.constData()) << size << int(o);
            }
        }
    }
    void everyZoomPaintsWithinBoundedMemory()
    {
        const QSize size = FETCHED(QSize, size);
        const Document document = listDocument(150, Orientation(FETCHED(int, orientation)));
        PreviewWindow window(document);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PageView *view = window.preview();
        QVERIFY(view->pageCount() >= 2);
        const auto check = [&](const QByteArray &step, bool pageFillsView) {
            centreOnFirstPage(view);
            const Shares shares = sharesOf(view->viewport()->grab().toImage());
            const QByteArray where = step + " at " + window.zoomLabel->text().toUtf8();
            QVERIFY2(shares.paper > 0, where.constData());
            if (pageFillsView) {
                // Only the page is in view: paper with the table's lines and letters on it.
                QVERIFY2(shares.paper > 0.5, where.constData());
                QVERIFY2(shares.ink > 0.001, where.constData());
            }
            QVERIFY2(view->keptPictureBytes() > 0, where.constData());
            QVERIFY2(view->keptPictureBytes() <= PageView::kKeptPictureBytes, where.constData());
        };
        window.fitWidthAction->trigger();
        check("по ширине", true);
        int steps = 0;
        while (window.zoomInAction->isEnabled()) {
            QVERIFY2(++steps < 40, "the zoom never reaches its largest");
            window.zoomInAction->trigger();
            check("крупнее " + QByteArray::number(steps), true);
        }
        QVERIFY(!view->canZoomIn());
        while (window.zoomOutAction->isEnabled()) {
            QVERIFY2(++steps < 100, "the zoom never reaches its smallest");
            window.zoomOutAction->trigger();
            check("мельче " + QByteArray::number(steps), false);
        }
        QVERIFY(!view->canZoomOut());
        window.fitPageAction->trigger();
        check("вся страница", false);
    }

    // The zoom shows in percent of the paper's own size: "Крупнее" adds a
    // quarter, and a page shown by width is as wide as the percent says.
    void zoomShowsInPercent()
    {
        PreviewWindow window(listDocument(40, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PageView *view = window.preview();
        window.fitWidthAction->trigger();
        const int byWidth = window.zoomLabel->text().remove(QStringLiteral(" %")).toInt();
        QCOMPARE(window.zoomLabel->text(), QStringLiteral("%1 %").arg(byWidth));
        QCOMPARE(view->zoomPercent(), byWidth);
        // The paper's width on the screen, found in the middle line of the view.
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int middle = shot.height() / 2;
        int left = 0, right = shot.width() - 1;
        while (left < shot.width() && qGray(shot.pixel(left, middle)) < 245)
            ++left;
        while (right > left && qGray(shot.pixel(right, middle)) < 245)
            --right;
        const double a4Pixels = 210 / 25.4 * view->logicalDpiX();
        QVERIFY2(std::abs((right - left + 1) / a4Pixels * 100 - byWidth) <= 1.5,
                 qPrintable(QStringLiteral("%1 px at %2 %").arg(right - left + 1).arg(byWidth)));
        window.zoomInAction->trigger();
        QVERIFY(std::abs(view->zoomPercent() - byWidth * 1.25) <= 1);
        window.zoomOutAction->trigger();
        QVERIFY(std::abs(view->zoomPercent() - byWidth) <= 1);
    }

    // Home, End, their Ctrl forms, the page buttons and the page field go
    // to their pages, and the field and "из N" show where the view is.
    void keysButtonsAndFieldGoToPages_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("last");     // "": the last page
        QTest::addColumn<int>("expected");     // 0: the last page
        QTest::newRow("End") << 1 << "End" << "" << 0;
        QTest::newRow("Ctrl+End") << 1 << "Ctrl+End" << "" << 0;
        QTest::newRow("Home") << 12 << "Home" << "" << 1;
        QTest::newRow("Ctrl+Home") << 12 << "Ctrl+Home" << "" << 1;
        QTest::newRow("last page button") << 1 << "Последняя страница" << "" << 0;
        QTest::newRow("first page button") << 12 << "Первая страница" << "" << 1;
        QTest::newRow("next page button") << 12 << "Следующая страница" << "" << 13;
        QTest::newRow("previous page button") << 12 << "Предыдущая страница" << "" << 11;
        QTest::newRow("page typed") << 1 << "type" << "17" << 17;
        QTest::newRow("last page typed") << 5 << "type" << "last" << 0;
        QTest::newRow("page past the last typed") << 5 << "type" << "9999" << 0;
        QTest::newRow("page 0 typed") << 5 << "type" << "0" << 1;
    }
    void keysButtonsAndFieldGoToPages()
    {
        QFETCH(int, from);
        QFETCH(QString, command);
        QFETCH(QString, last);
        QFETCH(int, expected);
        PreviewWindow window(listDocument(1200, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PageView *view = window.preview();
        const int count = view->pageCount();
        QVERIFY(count > 20);
        QCOMPARE(window.pageCountLabel->text(), QStringLiteral("из %1").arg(count));
        if (expected == 0)
            expected = count;
        view->setCurrentPage(from);
        QCOMPARE(window.pageField->text(), QString::number(from));

        QVERIFY(view->hasFocus());
        if (command == QStringLiteral("type")) {
            window.pageField->setFocus();
            window.pageField->selectAll();
            QTest::keyClicks(window.pageField, last == QStringLiteral("last") ? QString::number(count) : last);
            QTest::keyClick(window.pageField, Qt::Key_Return);
            // The keys move through the pages again.
            QVERIFY(view->hasFocus());
        } else if (QStringList{"Home", "Ctrl+Home", "End", "Ctrl+End"}.contains(command)) {
            QTest::keySequence(&window, QKeySequence(command));
        } else {
            QAction *button = nullptr;
            for (QAction *a : toolBarOf(window)->actions())
                if (a->toolTip() == command)
                    button = a;
            QVERIFY2(button, qPrintable(command));
            auto *tool = qobject_cast<QToolButton *>(toolBarOf(window)->widgetForAction(button));
            QVERIFY(tool && tool->isVisible() && tool->isEnabled());
            QTest::mouseClick(tool, Qt::LeftButton);
        }
        QCOMPARE(view->currentPage(), expected);
        QCOMPARE(window.pageField->text(), QString::number(expected));
        // The page gone to is in view: its top at the top of the view, or
        // the view at its end for the last pages.
        QScrollBar *down = view->verticalScrollBar();
        const double step = double(down->maximum() + down->pageStep()) / count;
        const int top = std::min(down->maximum(), int((expected - 1) * step));
        QVERIFY2(std::abs(down->value() - top) <= 20,
                 qPrintable(QStringLiteral("%1 against %2").arg(down->value()).arg(top)));
        QCOMPARE(window.firstAction->isEnabled(), expected > 1);
        QCOMPARE(window.lastAction->isEnabled(), expected < count);
    }

    // Scrolling shows the page in the middle of the view in the field.
    void fieldFollowsTheScrolling()
    {
        PreviewWindow window(listDocument(1200, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PageView *view = window.preview();
        const int count = view->pageCount();
        QScrollBar *down = view->verticalScrollBar();
        down->setValue(down->maximum());
        QCOMPARE(window.pageField->text(), QString::number(count));
        down->setValue(down->maximum() / 2);
        const int middle = window.pageField->text().toInt();
        QVERIFY2(std::abs(middle - (count + 1) / 2) <= 1, qPrintable(window.pageField->text()));
        QTest::keyClick(view, Qt::Key_PageDown);
        QVERIFY(window.pageField->text().toInt() >= middle);
        down->setValue(0);
        QCOMPARE(window.pageField->text(), QStringLiteral("1"));
        QVERIFY(!window.firstAction->isEnabled());
        QVERIFY(!window.previousAction->isEnabled());
    }

    // Escape closes the preview.
    void escapeCloses()
    {
        PreviewWindow window(listDocument(40, Orientation::Portrait));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // At the opening size every command of the tool bar is on it, none in
    // the "»" overflow, "Закрыть" last and whole.
    void wholeToolBarAtOpeningSize()
    {
        PreviewWindow window(listDocument(1200, Orientation::Landscape));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1200, 800));
        QToolBar *bar = toolBarOf(window);
        QVERIFY(bar);
        auto *overflow = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!overflow || !overflow->isVisible());
        int commands = 0;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            QWidget *w = bar->widgetForAction(a);
            QVERIFY2(w && w->isVisible(), qPrintable(a->toolTip()));
            QVERIFY2(bar->rect().contains(w->geometry()), qPrintable(a->toolTip()));
            ++commands;
        }
        QCOMPARE(commands, 17);
        QVERIFY(bar->widgetForAction(window.closeAction)->isVisible());
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
        QDir().mkpath(shots);
        QVERIFY(window.grab().save(shots + QStringLiteral("/preview_window.png")));
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
