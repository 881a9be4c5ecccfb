// frmBrowser, "Ваш Помощник": the program's local help page. A link of the
// page that names a program command runs that command of the main window's
// menu while the page stays; a check box decides whether the page opens at
// start.
#pragma once

#include <QUrl>
#include <QWidget>

class QCheckBox;
class QTextBrowser;

namespace services {

// The menu entry (e.g. "mnuChild1") that the link file name runs; "" when
// the name is not one of the page's command links. Names compare exactly.
QString AssistantCommand(const QString &linkFileName);

// The number of command links.
int AssistantCommandCount();

// The file name of a navigation target: the unescaped text after its last
// "/" or "\".
QString LinkFileName(const QUrl &target);

// Runs the main window's public handler of a menu entry (entry + "_Click");
// false when there is no main window or no such handler.
bool RunMainWindowCommand(const QString &entry);

// The notice of the links named "Ссылка".
QString SampleLinkText();
// The warning shown when the open-at-start box is cleared.
QString StartBoxClearedText();

class frmBrowser : public QWidget {
    Q_OBJECT
public:
    explicit frmBrowser(QWidget *parent = nullptr);

    QTextBrowser *WebBrowser1 = nullptr;
    QCheckBox *Check1 = nullptr;
    bool StartPageShown = false;

    // Loads the start page and the check box; false when the page cannot be
    // shown (the window is then not to be shown either).
    bool Form_Load();
    // Decides about a navigation that is about to start; cancel tells
    // whether it is stopped.
    void WebBrowser1_BeforeNavigate2(const QUrl &target, bool &cancel);

public Q_SLOTS:
    void Check1_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void navigate(const QUrl &target);
    void followLink(const QUrl &href);
};

// The placement the window opens with, in twips inside a client area of the
// given size (also twips), from the stored values.
struct AssistantPlacement {
    QRect geometry;
    int state = 0;   // 0 normal, 2 maximised
};
AssistantPlacement StoredAssistantPlacement(const QSize &clientTwips);

// Shows the one assistant window, or brings it forward when it is open.
void ShowAssistantWindow();
// The open assistant window; nullptr when closed.
frmBrowser *AssistantWindow();

} // namespace services
