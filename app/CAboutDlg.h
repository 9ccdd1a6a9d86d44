// The About box (dialog 100).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* GetTextLabel() const { return text; }
    QPushButton* GetOkButton() const { return ok; }

private:
    // Both widgets are children of the dialog, which deletes them; these pointers only give access
    // to them.
    QLabel* text;
    QPushButton* ok;
};
