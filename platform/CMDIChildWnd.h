// A document window inside the main window: a Qt MDI subwindow around one view.
#pragma once

#include <QMdiSubWindow>

#include "document/CCmdTarget.h"
#include "document/CCommandTable.h"

class CDocTemplate;
class CDocument;
class CScrollView;
class CWinApp;

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    void SetView(CScrollView* view);
    CScrollView* GetActiveView() const { return view; }
    CDocument* GetActiveDocument() const;
    CDocTemplate* GetTemplate() const { return docTemplate; }
    void SetTemplate(CDocTemplate* t) { docTemplate = t; }
    // The application, through the template; null without one.
    CWinApp* GetApp() const;

    // Shows the frame and makes it the active one.
    void ActivateFrame();

    // Save, save as and close of the frame's document.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

protected:
    // Closing the document's last window, or the window of its data, offers to save first.
    void closeEvent(QCloseEvent* event) override;
    // A click on a window that is active but covered (the terminal shown over it while the keys
    // stayed here) brings it up; Qt raises a window only when it becomes active.
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static const CCommandRow<CMDIChildWnd> kCommands[];

    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();
    // A document without a file type (the terminal) is never written.
    void OnUpdateFileSave(CCmdUI& ui) const;

    CScrollView* view = nullptr;
    CDocTemplate* docTemplate = nullptr;
};
