// The parameter dialog of every report, as its menu command opens it: the
// dialog carries the report's name (never the dialog's design caption),
// is wide enough for a title bar to show it whole in the desktop's fonts,
// and the immune layer proposes today as its date and refuses a first date
// after it.
#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/registry.h"
#include "core/globals.h"
#include "dialogs/formsize.h"
#include "dialogs/frminput.h"
#include "dialogs/registerdialogs.h"
#include "platform/ui/clock.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "platform/ui/settings.h"
#include "reports/analytics/menu_commands.h"
#include "sampledatabase.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include <QApplication>
#include <QFontDatabase>
#include <QtTest>
#include <functional>

using Runner = std::function<void()>;
Q_DECLARE_METATYPE(Runner)

namespace {

struct Shown {
    QString title;
    bool titleWhole = false;
    QDate date1;
    QDate date2;
    int count = 0;
};

// The width a desktop's title bar needs to show the caption whole: the
// caption in the desktop's title font, bold and no smaller than the window's
// own font, and beside it the bar's icon and its minimise, maximise and
// close buttons, squares of about a line and three quarters each, with their
// margins: eight lines of the font in all (with six, a desktop's bar cut
// "Учет случаев болезни и травм детей" to "Учет случаев бо…ни и травм детей").
int titleBarNeeds(const QWidget *window)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setPointSizeF(std::max(font.pointSizeF(), window->font().pointSizeF()));
    font.setBold(true);
    const QFontMetricsF metrics(font);
    return int(std::ceil(metrics.horizontalAdvance(window->windowTitle()) + 8 * metrics.height()));
}

// Runs the command; the dialog it shows is read and cancelled.
Shown dialogOf(const Runner &run)
{
    Shown shown;
    ui::ScopedModalHandler handler([&shown](QDialog *d) {
        ++shown.count;
        shown.title = d->windowTitle();
        // The least width the dialog takes, at the size it is shown.
        shown.titleWhole = d->minimumWidth() >= titleBarNeeds(d) && d->width() >= titleBarNeeds(d);
        if (auto *input = qobject_cast<dialogs::frmInput *>(d)) {
            shown.date1 = input->DT1->date();
            shown.date2 = input->DT2->date();
        }
        d->reject();
    });
    run();
    return shown;
}

const QString kDesignCaption = QStringLiteral("Бракераж готовой продукции");

} // namespace

class TestReportDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env_;

private Q_SLOTS:
    void initTestCase()
    {
        env_ = std::make_unique<TestEnv>(QDateTime(QDate(2019, 4, 15), QTime(10, 0)), sampledb::SourceShippedFolder());
        QVERIFY(sampledb::OpenCopy(*env_, true));
        dialogs::registerParameterDialogs();
    }
    void cleanupTestCase()
    {
        core::CloseDatabase();
        core::ResetGlobals();
        env_.reset();
    }

    void everyReportNamesItsDialog_data()
    {
        QTest::addColumn<Runner>("run");
        QTest::addColumn<QString>("title");
        QTest::newRow("case register") << Runner(reports::RunCaseRegister) << "Учет случаев болезни и травм детей";
        for (int variant = 0; variant <= 3; ++variant) {
            QTest::addRow("case counts %d", variant)
                << Runner([variant] { reports::RunCaseCounts(variant); }) << "Число случаев заболевания детей";
            QTest::addRow("analysis %d", variant) << Runner([variant] { reports::RunAnalysis(variant); })
                                                  << "Анализ заболеваемости и посещаемости детей";
        }
        QTest::newRow("immune layer") << Runner(reports::RunImmuneLayer) << "Отчет по иммунной прослойке";
        QTest::newRow("annual report") << Runner(reports::RunAnnualReport)
                                       << "Ежегодный отчет посещаемости и заболеваемости детей";
        QTest::newRow("vaccination plan") << Runner(reports::RunVaccinationPlan) << "План прививок";
        QTest::newRow("development report") << Runner(reports::RunDevelopmentReport) << "Отчет о развитии детей";
        QTest::newRow("diagnostic card") << Runner(reports::RunDiagnosticCard) << "Личная диагностическая карта";
        QTest::newRow("observation card") << Runner(reports::RunObservationCard) << "Карта наблюдения";
        QTest::newRow("dispensary journal print") << Runner([] {
            core::CurrentKind = core::KindDispensaryJournal;
            frame::RunService(frame::Service::DispensaryPrint);
        }) << "Параметры печати ";
        QTest::newRow("a list's print columns") << Runner([] {
            core::UrDialMode = 3;
            core::UrDialCaptions = {QStringLiteral("Фамилия"), QStringLiteral("Имя")};
            core::UrDialKey = QStringLiteral("OptListTest");
            core::UrDialLayout = 0;
            frame::RunService(frame::Service::PrintColumns);
        }) << "Печатная форма";
    }
    void everyReportNamesItsDialog()
    {
        QFETCH(Runner, run);
        QFETCH(QString, title);
        const Shown shown = dialogOf(run);
        QCOMPARE(shown.count, 1);
        QCOMPARE(shown.title, title);
        QVERIFY(shown.title != kDesignCaption);
        QVERIFY2(shown.titleWhole, qPrintable(title));
    }

    // On a desktop of larger fonts the dialogs widen with their titles.
    void titlesShowWholeInLargerFonts_data() { everyReportNamesItsDialog_data(); }
    void titlesShowWholeInLargerFonts()
    {
        QFETCH(Runner, run);
        QFETCH(QString, title);
        const QFont before = QApplication::font();
        QFont larger = before;
        larger.setPointSizeF(14);
        QApplication::setFont(larger);
        const Shown shown = dialogOf(run);
        QApplication::setFont(before);
        QCOMPARE(shown.count, 1);
        QVERIFY2(shown.titleWhole, qPrintable(title));
    }

    // The layer is counted as of a day: today is proposed, whatever day was
    // used before; the first date is the one left before when it lies
    // before today, else the first day of the year.
    void immuneLayerProposesToday_data()
    {
        QTest::addColumn<QString>("storedFirst");
        QTest::addColumn<QString>("storedSecond");
        QTest::addColumn<QDate>("first");
        QTest::newRow("nothing stored") << "" << "" << QDate(2019, 1, 1);
        QTest::newRow("a day of last autumn") << "01.09.2018" << "31.12.2018" << QDate(2018, 9, 1);
        QTest::newRow("the single day of before") << "15.04.2019" << "15.04.2019" << QDate(2019, 1, 1);
        QTest::newRow("a later day") << "01.05.2019" << "01.06.2019" << QDate(2019, 1, 1);
        QTest::newRow("not a date") << "30.12.1899" << "" << QDate(2019, 1, 1);
    }
    void immuneLayerProposesToday()
    {
        QFETCH(QString, storedFirst);
        QFETCH(QString, storedSecond);
        QFETCH(QDate, first);
        const QString user = QStringLiteral("User");
        for (const auto &[key, value] : {std::pair{QStringLiteral("DTI1_57"), storedFirst},
                                         std::pair{QStringLiteral("DTI2_57"), storedSecond}}) {
            if (value.isEmpty())
                ui::deleteSetting(user, key);
            else
                ui::saveSetting(user, key, value);
        }
        const Shown shown = dialogOf(reports::RunImmuneLayer);
        QCOMPARE(shown.count, 1);
        QCOMPARE(shown.date2, ui::today());
        QCOMPARE(shown.date1, first);
        QVERIFY(shown.date1 < shown.date2);
    }

    // A first date after the layer's date is refused in the dialog, which
    // stays open; once mended, the report is built from the dates as shown
    // and previewed.
    void immuneLayerRefusesAFirstDateAfterItsDate()
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Дата \"С\" больше даты \"По\". Измените введенное значение."));
        QStringList shown;
        ui::ScopedModalHandler handler([&](QDialog *d) {
            auto *input = qobject_cast<dialogs::frmInput *>(d);
            shown << (input ? QStringLiteral("dialog") : QStringLiteral("preview"));
            if (!input) {
                d->reject();
                return;
            }
            input->DT1->setDate(QDate(2019, 4, 16));
            input->DT2->setDate(QDate(2019, 4, 15));
            input->bPrint->click();
            QVERIFY(input->isVisible());
            QCOMPARE(script.remaining(), 0);
            input->DT1->setDate(QDate(2019, 1, 1));
            input->bPrint->click();
        });
        reports::RunImmuneLayer();
        QCOMPARE(shown, (QStringList{"dialog", "preview"}));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(core::InputDate1, QDate(2019, 1, 1));
        QCOMPARE(core::ResultDate, QDate(2019, 4, 15));
    }
};

QTEST_MAIN(TestReportDialogs)
#include "tst_report_dialogs.moc"
