// Where the editor's dialogs find their editor and their main window, and how they tell the
// status bar: through the window they lie in, never through a global application.
#pragma once

#include <string>

class CMDIFrameWnd;
class CShlView;
class QDialog;
class QWidget;

// The main window `widget` lies in, or that owns the dialog it lies in; null outside one.
CMDIFrameWnd* MainFrameOf(const QWidget* widget);
// The active view of the main window `widget` lies in, when it is an editor; else `fallback`.
CShlView* ActiveEditorOr(const QWidget* widget, CShlView* fallback);
// The main window, else the window `widget` lies in.
QWidget* MainWindowOf(QWidget* widget);
// A message (Windows-1251) in the status bar of the main window `widget` lies in; empty brings
// back the idle text.
void ShowStatusMessage(const QWidget* widget, const std::string& text);
// Shows a modeless dialog over the others, with the focus in `field`.
void ShowModeless(QDialog& dialog, QWidget& field);
