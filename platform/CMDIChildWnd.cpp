#include "CMDIChildWnd.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "CDocTemplate.h"
#include "CScrollView.h"
#include "CWinApp.h"
#include "document/CDocument.h"
#include "document/StandardCommands.h"

CMDIChildWnd::CMDIChildWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
}

CMDIChildWnd::~CMDIChildWnd() = default;

void CMDIChildWnd::SetView(CScrollView* v) {
    view = v;
    setWidget(v);
    setFocusProxy(v);
}

CDocument* CMDIChildWnd::GetActiveDocument() const {
    return view != nullptr ? view->GetDocument() : nullptr;
}

void CMDIChildWnd::ActivateFrame() {
    if (isHidden())
        show();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    if (view != nullptr)
        view->setFocus(Qt::OtherFocusReason);
}

bool CMDIChildWnd::OnCommand(int id) {
    CDocument* doc = GetActiveDocument();
    CWinApp* app = CWinApp::Get();
    if (doc == nullptr || app == nullptr)
        return false;
    switch (id) {
    case cmd::kFileSave: app->DoFileSave(doc); return true;
    case cmd::kFileSaveAs: app->DoSave(doc, false); return true;
    case cmd::kFileClose: app->OnFileClose(doc); return true;
    default: return false;
    }
}

bool CMDIChildWnd::OnUpdateCommand(CCmdUI& ui) {
    CDocument* doc = GetActiveDocument();
    if (doc == nullptr)
        return false;
    switch (ui.id) {
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
        // A document without a file type (the terminal) is never written.
        ui.Enable(docTemplate != nullptr &&
                  !docTemplate->GetDocString(CDocTemplate::filterExt).empty());
        return true;
    case cmd::kFileClose: return true;
    default: return false;
    }
}

void CMDIChildWnd::closeEvent(QCloseEvent* event) {
    CWinApp* app = CWinApp::Get();
    CDocument* doc = GetActiveDocument();
    if (app == nullptr || doc == nullptr || app->IsClosingAll()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (!app->CanCloseView(doc, view)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    app->OnViewClosed(doc, view);
}
