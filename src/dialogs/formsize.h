// Shared geometry of the parameter dialogs: places given in twips, the
// outer size of a form turned into its client size, and buttons whose long
// caption wraps beside them.
#pragma once

#include <QSize>
#include <QString>

class QAbstractButton;
class QDialog;
class QLabel;
class QWidget;

namespace dialogs {

// Moves and sizes the widget to the place given in twips.
void Place(QWidget *widget, int left, int top, int width, int height);
// Moves the widget, keeping its size.
void MoveTo(QWidget *widget, int left, int top);

// The client area (pixels) of a form of the outer size in twips, caption
// and borders included.
QSize FormClientSize(const QSize &outerTwips);

// The width a window needs for its caption to show whole in the title bar,
// with room for the bar's icon and buttons.
int TitleWidth(const QWidget *window);

// Gives the dialog the client area of a form of the outer size (twips,
// caption and borders included), grown where needed so that every visible
// control and the caption show whole; a caption set later widens it too.
// The dialog cannot be resized by the user.
void SetFormSize(QDialog *dialog, const QSize &outerTwips);

// Puts the caption into a word-wrapping label beside the button (which keeps
// no text of its own); a click on the label acts as a click on the button.
// The label is named after the button with "Caption" appended.
QLabel *WrapCaption(QAbstractButton *button, const QString &caption, int left, int top, int width, int height);

// The caption shown beside a button made by WrapCaption; "" for another.
QString CaptionOf(const QAbstractButton *button);

} // namespace dialogs
