/*
 * Shows dialogs modally through exec(), or, with a handler installed, shows the dialog without
 * blocking, lets the handler act on it and closes it after. ScopedModalHandler swaps the static
 * handler in and restores the previous one when it goes.
 */
#include "platform/ui/modal.h"

#include <QDialog>
#include <QPointer>

namespace ui {
namespace {
ModalHandler &handler()
{
    static ModalHandler h;
    return h;
}
} // namespace

int execModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (!handler())
        return dialog->exec();

    // The same life cycle as exec(): result reset, shown modal, closed after.
    QPointer<QDialog> guard(dialog);
    dialog->setResult(QDialog::Rejected);
    dialog->setModal(true);
    dialog->show();
    const ModalHandler h = handler(); // the handler may replace itself
    h(dialog);
    // The handler may delete the dialog; the guard then reads null and the result is Rejected.
    if (!guard)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->reject();
    return guard ? dialog->result() : int(QDialog::Rejected);
}

ModalHandler setModalHandler(ModalHandler h)
{
    ModalHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

ScopedModalHandler::ScopedModalHandler(ModalHandler h) : previous_(setModalHandler(std::move(h))) {}

ScopedModalHandler::~ScopedModalHandler()
{
    setModalHandler(std::move(previous_));
}

} // namespace ui
