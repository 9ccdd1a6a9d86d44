#include "CMDIChildWnd.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMouseEvent>

#include "CDocTemplate.h"
#include "CScrollView.h"
#include "CWinApp.h"
#include "WindowPlacement.h"
#include "document/CDocument.h"
#include "document/CommandIds.h"

CMDIChildWnd::CMDIChildWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
}

CMDIChildWnd::~CMDIChildWnd() = default;

void CMDIChildWnd::SetView(CScrollView* v) {
    view = v;
    setWidget(v);
    setFocusProxy(v);
    // A click lands on the view or a widget inside it, not on this window, so the filter goes on
    // each of them. Widgets added to the view later are not watched, so SetView comes after they
    // are made.
    v->installEventFilter(this);
    for (QWidget* part : v->findChildren<QWidget*>())
        part->installEventFilter(this);
}

void CMDIChildWnd::mousePressEvent(QMouseEvent* event) {
    raise();
    QMdiSubWindow::mousePressEvent(event);
}

bool CMDIChildWnd::eventFilter(QObject* watched, QEvent* event) {
    // The click raises the window and is then passed on, so the view still gets it.
    if (event->type() == QEvent::MouseButtonPress)
        raise();
    return QMdiSubWindow::eventFilter(watched, event);
}

CWinApp* CMDIChildWnd::GetApp() const {
    return docTemplate != nullptr ? docTemplate->GetApp() : nullptr;
}

CDocument* CMDIChildWnd::GetActiveDocument() const {
    return view != nullptr ? view->GetDocument() : nullptr;
}

void CMDIChildWnd::ActivateFrame() {
    if (isHidden()) {
        // The area may have shrunk while the window was hidden.
        if (QMdiArea* area = mdiArea(); area != nullptr && !isMaximized() && !isMinimized())
            setGeometry(placement::FitInside(geometry(), area->viewport()->rect()));
        show();
    }
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    if (view != nullptr)
        view->setFocus(Qt::OtherFocusReason);
}

const CCommandRow<CMDIChildWnd> CMDIChildWnd::kCommands[] = {
    {cmd::kFileSave, &CMDIChildWnd::OnFileSave, &CMDIChildWnd::OnUpdateFileSave},
    {cmd::kFileSaveAs, &CMDIChildWnd::OnFileSaveAs, &CMDIChildWnd::OnUpdateFileSave},
    {cmd::kFileClose, &CMDIChildWnd::OnFileClose, nullptr},
};

// The handlers and the enabler run only with a document, and the handlers with an application.
bool CMDIChildWnd::OnCommand(int id) {
    if (GetActiveDocument() == nullptr || GetApp() == nullptr)
        return false;
    return OnCommandFrom(kCommands, *this, id);
}

bool CMDIChildWnd::OnUpdateCommand(CCmdUI& ui) {
    // Unlike OnCommand, this needs no application, since the enabler reads just the template.
    if (GetActiveDocument() == nullptr)
        return false;
    return OnUpdateCommandFrom(kCommands, *this, ui);
}

void CMDIChildWnd::OnFileSave() {
    GetApp()->DoFileSave(GetActiveDocument());
}

void CMDIChildWnd::OnFileSaveAs() {
    GetApp()->DoSave(GetActiveDocument(), false);
}

void CMDIChildWnd::OnFileClose() {
    GetApp()->OnFileClose(GetActiveDocument());
}

void CMDIChildWnd::OnUpdateFileSave(CCmdUI& ui) const {
    // Save and Save As share this test: without a template, or without a filter extension in its
    // document string, both are disabled.
    ui.Enable(docTemplate != nullptr &&
              !docTemplate->GetDocString(CDocTemplate::filterExt).empty());
}

void CMDIChildWnd::closeEvent(QCloseEvent* event) {
    CWinApp* app = GetApp();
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
