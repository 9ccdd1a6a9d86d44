// The modeless dialog that takes the caret to a line by its number, cut to the text's lines.
#pragma once

#include <QDialog>
#include <QPointer>

class CShlView;
class QLabel;
class QSpinBox;

class CGoToLineDialog : public QDialog {
public:
    // Shows the dialog for `editor`, with the caret's line filled in.
    static CGoToLineDialog* Open(CShlView& editor);
    static CGoToLineDialog* Current();

    void Go();

private:
    explicit CGoToLineDialog(QWidget* parent);

    QPointer<CShlView> editor;
    QLabel* label;
    QSpinBox* line;
};
