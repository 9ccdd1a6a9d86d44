// Where the editor's dialogs find their editor and their main window, and how they tell the
// status bar.
#pragma once

#include <string>

class CShlView;
class QDialog;
class QWidget;

// The main window's active view when it is an editor, else `fallback`.
CShlView* ActiveEditorOr(CShlView* fallback);
// The main window, else the window `widget` lies in.
QWidget* MainWindowOf(QWidget* widget);
// A message (Windows-1251) in the main window's status bar; empty brings back the idle text.
void ShowStatusMessage(const std::string& text);
// Shows a modeless dialog over the others, with the focus in `field`.
void ShowModeless(QDialog& dialog, QWidget& field);
