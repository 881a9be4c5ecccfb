// A generic Qt plugin for the tests that run the built executable itself:
// loaded through QT_QPA_GENERIC_PLUGINS, it prints the text of every message
// box the program shows ("message: <text>", one line, on standard output)
// and answers it as a user who declines would (its escape button or its
// cancel, else its default one), so that a test reads what a user would read without a hook
// in the program.
#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace {

class MessageTap : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = event->type() == QEvent::Show ? qobject_cast<QMessageBox *>(watched) : nullptr;
        if (!box)
            return false;
        QString text = box->text();
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::printf("message: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
        QPointer<QMessageBox> shown(box);
        QTimer::singleShot(0, box, [shown] {
            if (!shown)
                return;
            QAbstractButton *answer = shown->escapeButton();
            // Without one set, the box's own choice for Esc: its cancel.
            for (QAbstractButton *button : shown->buttons())
                if (!answer && shown->buttonRole(button) == QMessageBox::RejectRole)
                    answer = button;
            if (!answer)
                answer = shown->defaultButton();
            if (!answer && !shown->buttons().isEmpty())
                answer = shown->buttons().first();
            if (answer)
                answer->click();
        });
        return false;
    }
};

} // namespace

class MessageTapPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "messagetap.json")

public:
    QObject *create(const QString &, const QString &) override
    {
        auto *tap = new MessageTap;
        QCoreApplication::instance()->installEventFilter(tap);
        return tap;
    }
};

#include "messagetap.moc"
