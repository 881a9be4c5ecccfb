// FrmObnova: the update news with its "Обновить" button, and the remote
// pages of the remote-access commands.
//
// Remote pages open in the desktop's web browser: the program shows no remote
// content itself, and the news goes into a viewer that runs no scripts.
#pragma once

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QPlainTextEdit;

namespace services {

// The running version as "major.minor.revision", e.g. "6.1.8".
QString RunningVersionText();

// The news as the window shows it: unescaped, cut to the versions newer
// than runningVersion, wrapped into a page, links reduced to their texts and
// the "all changes" link text removed.
QString PrepareUpdateNews(const QString &news, const QString &runningVersion);

// The notice under the news.
QString UpdateNoticeText();

class FrmObnova : public QWidget {
    Q_OBJECT
public:
    // Takes its mode from WebPageMode; only the news mode makes a window.
    explicit FrmObnova(QWidget *parent = nullptr);

    QTextBrowser *WebBrowser1 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QPushButton *Ok = nullptr;       // "Обновить"
    QPushButton *Cancel = nullptr;   // "Закрыть"

public Q_SLOTS:
    void Ok_Click();
    void Cancel_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutControls();
    void closeWindow();
};

// Shows the viewer for the shared values: in web-page mode the page of
// WebPageUrl opens in the desktop's browser (and WebPageMode goes back to
// false); in news mode a new child window shows UpdateNewsHtml.
void ShowWebViewer();

} // namespace services
