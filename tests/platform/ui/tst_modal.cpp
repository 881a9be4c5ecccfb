/*
 * Checks ui::execModal and ui::ScopedModalHandler. With a handler installed, execModal shows the
 * dialog modally and calls the handler on it instead of blocking. On return, the dialog is hidden
 * and its result comes back: Rejected if the handler left it open, deleted it, or no dialog was
 * given. Handlers nest, each scope restoring the one before it. Without a handler the dialog runs
 * its own loop and a queued timer drives it.
 */
#include "platform/ui/modal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A small dialog like the program's editors: a field and OK/Cancel.
class NameDialog : public QDialog {
public:
    // OK accepts only when the name field is not empty; otherwise the dialog stays open.
    // dialogLeftOpenIsRejected relies on that.
    NameDialog()
    {
        auto *layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(name);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (!name->text().isEmpty())
                accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit *name;
    QDialogButtonBox *buttons;
};
} // namespace

class TestModal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handlerDrivesTheShownDialog()
    {
        NameDialog dialog;
        bool wasShownModal = false;
        ui::ScopedModalHandler drive([&](QDialog *d) {
            // Records the dialog's state at the moment the handler runs, which must be visible and
            // modal.
            wasShownModal = d->isVisible() && d->isModal();
            auto *nd = static_cast<NameDialog *>(d);
            QTest::keyClicks(nd->name, QStringLiteral("Ivanov"));
            nd->buttons->button(QDialogButtonBox::Ok)->click();
        });
        // The handler clicked OK with a name filled in, so the dialog's own accept gives the
        // result.
        QCOMPARE(ui::execModal(&dialog), int(QDialog::Accepted));
        QVERIFY(wasShownModal);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.name->text(), QStringLiteral("Ivanov"));
    }

    void dialogLeftOpenIsRejected()
    {
        NameDialog dialog;
        dialog.setResult(QDialog::Accepted); // a stale result must not leak through
        ui::ScopedModalHandler drive([](QDialog *d) {
            // OK with an empty name keeps the dialog open.
            static_cast<NameDialog *>(d)->buttons->button(QDialogButtonBox::Ok)->click();
        });
        // The dialog was left open and had a stale Accepted result, yet the answer is Rejected and
        // the dialog is hidden.
        QCOMPARE(ui::execModal(&dialog), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void customResultComesBack()
    {
        QDialog dialog;
        // Any result code passed to done() is returned unchanged, not only Accepted or Rejected.
        ui::ScopedModalHandler drive([](QDialog *d) { d->done(7); });
        QCOMPARE(ui::execModal(&dialog), 7);
    }

    void dialogDeletedByTheHandlerIsRejected()
    {
        // QPointer becomes null when the dialog is deleted, which lets the test check that the
        // handler really deleted it.
        QPointer<QDialog> dialog = new QDialog;
        ui::ScopedModalHandler drive([](QDialog *d) { delete d; });
        QCOMPARE(ui::execModal(dialog), int(QDialog::Rejected));
        QVERIFY(dialog.isNull());
    }

    void scopedHandlersNestAndRestore()
    {
        QStringList calls;
        QDialog dialog;
        {
            ui::ScopedModalHandler outer([&](QDialog *d) { calls << "outer"; d->accept(); });
            {
                ui::ScopedModalHandler inner([&](QDialog *d) { calls << "inner"; d->accept(); });
                ui::execModal(&dialog);
            }
            ui::execModal(&dialog);
        }
        // The inner handler serves only its own scope, and the outer one is back once inner is
        // destroyed.
        QCOMPARE(calls, (QStringList{"inner", "outer"}));
        // setModalHandler returns the handler it replaces; an empty result shows that both scopes
        // removed theirs.
        QVERIFY(!ui::setModalHandler({})); // nothing left installed
    }

    void withoutHandlerTheDialogRunsItsOwnLoop()
    {
        NameDialog dialog;
        // Queued before execModal blocks, so it runs inside the dialog's own loop while the dialog
        // is showing.
        QTimer::singleShot(0, [&] {
            QVERIFY(dialog.isVisible());
            dialog.name->setText(QStringLiteral("x"));
            dialog.buttons->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(ui::execModal(&dialog), int(QDialog::Accepted));
    }

    void nullDialogIsRejected()
    {
        // A null dialog gives Rejected without showing anything.
        QCOMPARE(ui::execModal(nullptr), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestModal)
#include "tst_modal.moc"
