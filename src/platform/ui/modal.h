// Every modal dialog is shown through execModal(), so a test can drive the
// dialog without a blocking event loop.
#pragma once

#include <functional>

class QDialog;

namespace ui {

// Shows the dialog modally and returns its result (QDialog::Accepted or
// QDialog::Rejected, or what done() was given).
int execModal(QDialog *dialog);

// A handler receives the dialog already shown (not blocking) and acts on it:
// fills fields, clicks buttons. A dialog still open when the handler returns
// is rejected. Returns the previous handler; an empty one restores exec().
using ModalHandler = std::function<void(QDialog *)>;
ModalHandler setModalHandler(ModalHandler handler);

// Installs a handler for its lifetime.
class ScopedModalHandler {
public:
    explicit ScopedModalHandler(ModalHandler handler);
    ~ScopedModalHandler();
    ScopedModalHandler(const ScopedModalHandler &) = delete;
    ScopedModalHandler &operator=(const ScopedModalHandler &) = delete;

private:
    ModalHandler previous_;
};

} // namespace ui
