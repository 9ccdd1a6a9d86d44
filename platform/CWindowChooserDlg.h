// Окна...: every open window in a list, the active one chosen; the one chosen comes up. The
// window menu lists nine, this lists them all.
#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

class CMDIChildWnd;
class QListWidget;

class CWindowChooserDlg : public QDialog {
public:
    CWindowChooserDlg(QWidget* parent, const std::vector<CMDIChildWnd*>& windows,
                      const CMDIChildWnd* active);

    // The window chosen, when the dialog was accepted and it is still there.
    CMDIChildWnd* GetChosen() const;
    QListWidget* GetList() const { return list; }

private:
    std::vector<QPointer<CMDIChildWnd>> windows;
    QListWidget* list;
};
