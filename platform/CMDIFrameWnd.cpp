#include "CMDIFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "CDocTemplate.h"
#include "CMDIChildWnd.h"
#include "CScrollView.h"
#include "CWinApp.h"
#include "CWindowChooserDlg.h"
#include "QtText.h"
#include "ThemedIcon.h"
#include "WindowPlacement.h"
#include "document/CDocument.h"
#include "document/CommandIds.h"

namespace {
// Where the main window's placement is kept in the settings.
const QString kPlacementKey = QStringLiteral("Settings/WindowPlacement");
// X11's lock bits in a key event's native modifiers.
constexpr quint32 kX11CapsLock = 0x02;
constexpr quint32 kX11NumLock = 0x10;

QString PromptPart(const char* prompt, bool tooltip) {
    if (prompt == nullptr)
        return {};
    const QString text = ToQt(prompt);
    const qsizetype feed = text.indexOf(QLatin1Char('\n'));
    if (feed < 0)
        return tooltip ? QString() : text;
    return tooltip ? text.mid(feed + 1) : text.left(feed);
}
} // namespace

CMDIFrameWnd::CMDIFrameWnd(CWinApp& app, const CResources& resources, int menuResource)
    : app(app), resources(resources), mdiArea(new QMdiArea(this)), mainMenu(menuResource) {
    setCentralWidget(mdiArea);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);

    for (const CCommandDef& def : resources.commands)
        ActionFor(def.id);
    for (const CMenuDef& def : resources.menus)
        BuildMenu(def);
    for (const CAccelDef& accel : resources.accelerators)
        accelerators.emplace_back(
            QKeySequence::fromString(QString::fromLatin1(accel.keys), QKeySequence::PortableText),
            accel.id);
    SetMenuResource(mainMenu);

    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        OnChildActivated(dynamic_cast<CMDIChildWnd*>(window));
    });
    qApp->installEventFilter(this);
}

CMDIFrameWnd::~CMDIFrameWnd() {
    qApp->removeEventFilter(this);
    // The windows go with the MDI area, after this frame's own parts.
    for (CMDIChildWnd* frame : children)
        disconnect(frame, &QObject::destroyed, this, nullptr);
    if (app.GetMainWnd() == this)
        app.SetMainWnd(nullptr);
}

// --- windows -------------------------------------------------------------------------------

void CMDIFrameWnd::AddChildFrame(CMDIChildWnd* frame) {
    mdiArea->addSubWindow(frame);
    children.push_back(frame);
    // When destroyed is emitted only the QObject part of the frame is left, so the pointer is
    // compared and not followed. The erase must come first, because UpdateMenuBar walks the list
    // and calls methods on what it finds there.
    connect(frame, &QObject::destroyed, this, [this, frame] {
        std::erase(children, frame);
        UpdateMenuBar();
    });
    // Placed after joining the area, since the geometry is in the coordinates of the parent the
    // window has just been given.
    PlaceNewChild(frame);
}

// --- placement -------------------------------------------------------------------------------

QRect CMDIFrameWnd::GetClientArea() const {
    if (isVisible())
        return mdiArea->viewport()->rect();
    // Before the first show the area's own parts are laid out only when it shows: its size
    // comes from the main window's layout.
    if (layout() != nullptr)
        layout()->activate();
    // Starts at (0, 0) like the viewport's own rectangle, so callers get the same coordinates
    // before and after the first show.
    return QRect(QPoint(), mdiArea->contentsRect().size());
}

// One title bar and a little more, so the title of the window beneath stays readable: a bar 24
// pixels high gives a step of 28.
int CMDIFrameWnd::CascadeStep() const {
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, mdiArea) + 4;
}

// Gathers the corners already in use so that the new window can be set apart from them. The new
// frame is already in the list and must be left out; a minimised window is skipped because its
// geometry is that of its small bar.
void CMDIFrameWnd::PlaceNewChild(CMDIChildWnd* frame) {
    const QRect area = GetClientArea();
    const QSize size = placement::NewWindowSize(area.size());
    std::vector<QPoint> taken;
    // A hidden window keeps its place for when it shows.
    for (const CMDIChildWnd* other : children)
        if (other != frame && !other->isMinimized())
            taken.push_back(other->geometry().topLeft());
    // Placed here, the window is one Qt's own placement leaves alone when the area first shows.
    frame->setGeometry(QRect(placement::NewWindowPosition(area, size, CascadeStep(), taken), size));
}

// Minimised and maximised windows are left alone: their present geometry belongs to that state and
// is not the one the user gave them.
void CMDIFrameWnd::FitChildrenInside() {
    const QRect area = GetClientArea();
    for (CMDIChildWnd* frame : children)
        if (!frame->isHidden() && !frame->isMinimized() && !frame->isMaximized())
            frame->setGeometry(placement::FitInside(frame->geometry(), area));
}

// A spontaneous show comes from the window system, such as a return from the task bar; the windows
// then stay where the user left them.
void CMDIFrameWnd::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The windows made before the area had its size stay inside it.
    if (!event->spontaneous())
        FitChildrenInside();
}

// Returns a copy, so a caller can close frames while walking it, though a pointer to a deleted
// frame stays in that copy.
std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
    return children;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    QMdiSubWindow* window = mdiArea->activeSubWindow();
    // Qt reports no active subwindow while another top-level window has the activation; the
    // current one is then still the window that commands mean.
    if (window == nullptr)
        window = mdiArea->currentSubWindow();
    if (window == nullptr || window->isHidden())
        return nullptr;
    return dynamic_cast<CMDIChildWnd*>(window);
}

CScrollView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* frame = MDIGetActive();
    return frame != nullptr ? frame->GetActiveView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const {
    CScrollView* view = GetActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

// Qt lists the stack from the bottom up, so it is walked backwards: A, B, C with C on top comes
// out as C, B, A.
std::vector<CMDIChildWnd*> CMDIFrameWnd::GetVisibleFramesTopFirst() const {
    const QList<QMdiSubWindow*> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
    std::vector<CMDIChildWnd*> frames;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(*it); frame != nullptr && !frame->isHidden())
            frames.push_back(frame);
    return frames;
}

// Lower positions lie further down. For C in the stack A, B, C the search starts at position 2 and
// tries B, then A. A frame that is not in the area has position -1, so the loop does not run and
// the result is null.
CMDIChildWnd* CMDIFrameWnd::GetNextWindowBelow(CMDIChildWnd* frame) const {
    const QList<QMdiSubWindow*> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
    const qsizetype at = stack.indexOf(frame);
    for (qsizetype i = at - 1; i >= 0; --i)
        if (!stack[i]->isHidden())
            if (auto* below = dynamic_cast<CMDIChildWnd*>(stack[i]))
                return below;
    return nullptr;
}

bool CMDIFrameWnd::IsCovered(const CMDIChildWnd* frame) const {
    const QList<QMdiSubWindow*> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
    const qsizetype at = stack.indexOf(const_cast<CMDIChildWnd*>(frame));
    if (at < 0)
        return false;
    for (qsizetype above = at + 1; above < stack.size(); ++above)
        if (!stack[above]->isHidden() && stack[above]->geometry().intersects(frame->geometry()))
            return true;
    return false;
}

void CMDIFrameWnd::BringUp(CMDIChildWnd* frame) {
    frame->raise();
    if (CMDIChildWnd* active = MDIGetActive(); active != nullptr && active != frame)
        active->raise();
}

void CMDIFrameWnd::ShowWithoutActivating(CMDIChildWnd* frame) {
    if (!frame->isHidden())
        return;
    CMDIChildWnd* active = MDIGetActive();
    QWidget* focus = QApplication::focusWidget();
    frame->setGeometry(placement::FitInside(frame->geometry(), GetClientArea()));
    frame->show();
    // Qt's area makes a window that shows the active one: the keys go back where they were.
    if (active != nullptr && MDIGetActive() != active)
        mdiArea->setActiveSubWindow(active);
    if (focus != nullptr && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void CMDIFrameWnd::KeepMaximizedInPlace() {
    for (CMDIChildWnd* frame : children)
        if (!frame->isHidden() && frame->isMaximized()) {
            frame->showNormal();
            frame->setGeometry(GetClientArea());
        }
}

bool CMDIFrameWnd::PlaceClearOf(CMDIChildWnd* window, CMDIChildWnd* keep, QSize least) {
    const QRect area = GetClientArea();
    KeepMaximizedInPlace();
    const QRect kept = keep->geometry();
    if (!window->geometry().intersects(kept))
        return false;
    const QRect obstacles[] = {kept};
    if (const std::optional<QRect> place =
            placement::FreePlace(area, obstacles, least, area.size())) {
        window->setGeometry(*place);
        return false;
    }
    const placement::CSharedArea shared = placement::ShareAbove(
        area, kept, std::max(least.height(), area.height() / 3), least.height());
    keep->setGeometry(shared.upper);
    window->setGeometry(shared.lower);
    if (QLayout* layout = keep->layout())
        layout->activate(); // the view has its new size now, to scroll in
    return true;
}

void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* frame) {
    // Null may only mean that the main window lost the activation, so the current window is looked
    // up before the menu is given up.
    if (frame == nullptr)
        frame = MDIGetActive();
    // The main menu returns only when no child is shown. If some are shown but none is current,
    // the bar stays as it is instead of flickering between two menus.
    if (frame == nullptr) {
        bool anyShown = false;
        for (CMDIChildWnd* child : children)
            anyShown = anyShown || !child->isHidden();
        if (!anyShown)
            SetMenuResource(mainMenu);
    } else if (CDocTemplate* t = frame->GetTemplate(); t != nullptr) {
        // A template without a menu of its own leaves the bar as it was.
        if (menus.count(t->GetResourceId()) != 0)
            SetMenuResource(t->GetResourceId());
    }
    UpdateFrameTitle();
}

void CMDIFrameWnd::UpdateFrameTitle() {
    QString title = ToQt(app.GetAppTitle());
    if (CDocument* doc = GetActiveDocument())
        title += QStringLiteral(" - ") + ToQt(doc->GetTitle()) +
                 QString::fromLatin1(doc->IsModified() ? kModifiedMark : "");
    setWindowTitle(title);
}

// --- commands ------------------------------------------------------------------------------

const CCommandDef* CMDIFrameWnd::FindCommandDef(int id) const {
    // The first definition wins if an id appears twice. The result points into the resources and
    // lives as long as they do.
    for (const CCommandDef& def : resources.commands)
        if (def.id == id)
            return &def;
    return nullptr;
}

QAction* CMDIFrameWnd::GetCommandAction(int id) const {
    const auto found = actions.find(id);
    return found != actions.end() ? found->second : nullptr;
}

QAction* CMDIFrameWnd::ActionFor(int id) {
    if (QAction* existing = GetCommandAction(id))
        return existing;
    auto* action = new QAction(this);
    action->setData(id);
    action->setEnabled(false); // until an update handler says otherwise
    if (const CCommandDef* def = FindCommandDef(id)) {
        if (def->menuText != nullptr)
            action->setText(ToQt(def->menuText));
        action->setStatusTip(PromptPart(def->prompt, false));
        const QString tip = PromptPart(def->prompt, true);
        action->setToolTip(!tip.isEmpty() ? tip
                                          : WithoutMnemonic(action->text().section('\t', 0, 0)));
        if (def->icon != nullptr)
            action->setIcon(ThemedIcon(QString::fromLatin1(def->icon)));
    }
    // Keys go through the accelerator table, never through Qt's shortcuts: they must reach
    // the update handler even while the command is disabled.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    actions.emplace(id, action);
    return action;
}

std::array<CCmdTarget*, 5> CMDIFrameWnd::CommandRoute() {
    CMDIChildWnd* frame = MDIGetActive();
    CScrollView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
    CDocument* doc = view != nullptr ? view->GetDocument() : nullptr;
    return {view, doc, frame, this, &app};
}

// The first target that takes the id settles its state, even if it disables it; the later ones are
// not asked.
CCmdUI CMDIFrameWnd::QueryCommand(int id) {
    CCmdUI ui;
    ui.id = id;
    for (CCmdTarget* target : CommandRoute())
        if (target != nullptr && target->OnUpdateCommand(ui))
            return ui;
    ui.Enable(false);
    return ui;
}

// Stops at the first target that handles the command. The handler may have destroyed its own
// window, so the remaining pointers must not be used after that.
bool CMDIFrameWnd::RouteCommand(int id) {
    for (CCmdTarget* target : CommandRoute())
        if (target != nullptr && target->OnCommand(id))
            return true;
    return false;
}

void CMDIFrameWnd::ApplyState(QAction* action, const CCmdUI& ui) {
    action->setEnabled(ui.enabled);
    // Checkable goes first, because Qt ignores a check mark set on an action that is not
    // checkable. Setting the mark emits toggled and not triggered, so no command runs from here.
    if (action->isCheckable() != ui.checkable)
        action->setCheckable(ui.checkable);
    if (ui.checkable && action->isChecked() != ui.checked)
        action->setChecked(ui.checked);
}

bool CMDIFrameWnd::ExecuteCommand(int id) {
    const CCmdUI ui = QueryCommand(id);
    if (QAction* action = GetCommandAction(id))
        ApplyState(action, ui);
    if (!ui.enabled)
        return false;
    // What the last command said is over: this one may say its own.
    statusBar()->clearMessage();
    RouteCommand(id);
    // The command may have changed its own state (a check mark), or closed this window.
    if (QAction* action = GetCommandAction(id))
        ApplyState(action, QueryCommand(id));
    return true;
}

int CMDIFrameWnd::FindAccelerator(const QKeyEvent& event) const {
    int key = event.key();
    // The keypad's Enter counts as the main one.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Shift+Tab arrives as Backtab with Shift still set; turned back into Tab it matches a table
    // entry written "Shift+Tab".
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    // Other modifiers are dropped, the keypad flag among them, which would otherwise keep a keypad
    // key from equalling the table's sequence.
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(key)));
    // The first match wins. As 0 means no match, no command can use 0 as its id.
    for (const auto& [sequence, id] : accelerators)
        if (sequence == pressed)
            return id;
    return 0;
}

const CCommandRow<CMDIFrameWnd> CMDIFrameWnd::kCommands[] = {
    {cmd::kViewToolbar, &CMDIFrameWnd::OnViewToolbar, &CMDIFrameWnd::OnUpdateViewToolbar},
    {cmd::kViewStatusBar, &CMDIFrameWnd::OnViewStatusBar, &CMDIFrameWnd::OnUpdateViewStatusBar},
    {cmd::kWindowCascade, &CMDIFrameWnd::OnWindowCascade, &CMDIFrameWnd::OnUpdateWindowCommand},
    {cmd::kWindowTile, &CMDIFrameWnd::OnWindowTile, &CMDIFrameWnd::OnUpdateWindowCommand},
    {cmd::kWindowArrange, &CMDIFrameWnd::OnWindowArrange, &CMDIFrameWnd::OnUpdateWindowCommand},
    {cmd::kWindowNew, &CMDIFrameWnd::OnWindowNew, &CMDIFrameWnd::OnUpdateWindowCommand},
    {cmd::kWindowChooser, &CMDIFrameWnd::OnWindowChooser, &CMDIFrameWnd::OnUpdateWindowCommand},
};

bool CMDIFrameWnd::OnCommand(int id) {
    return OnCommandFrom(kCommands, *this, id) || viewCommands.OnCommand(id);
}

bool CMDIFrameWnd::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kCommands, *this, ui) || viewCommands.OnUpdateCommand(ui);
}

// Asks isHidden and not isVisible: a bar inside a main window that is not on screen is not
// visible, yet nobody has hidden it.
void CMDIFrameWnd::OnViewToolbar() {
    if (toolBar != nullptr)
        toolBar->setVisible(toolBar->isHidden());
}

void CMDIFrameWnd::OnViewStatusBar() {
    statusBar()->setVisible(statusBar()->isHidden());
}

// Works from the bottom of the stack to the top, so that setting and raising the windows in turn
// keeps their order.
void CMDIFrameWnd::OnWindowCascade() {
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::StackingOrder))
        if (!window->isHidden() && !window->isMinimized())
            shown.push_back(window);
    // May be null or minimised; it is then not found among the shown windows and nothing is
    // rotated. With A active in A, B, C the rotation gives B, C, A.
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    // The active window last, on top; the others keep their order beneath it.
    if (const auto at = std::find(shown.begin(), shown.end(), active); at != shown.end())
        std::rotate(at, at + 1, shown.end());
    // One rectangle is needed for each window, as the loop below indexes both lists with the same
    // number.
    const std::vector<QRect> places =
        placement::Cascade(GetClientArea(), int(shown.size()), CascadeStep());
    for (size_t i = 0; i < shown.size(); ++i) {
        // A maximised window has to leave that state first, or the rectangle would not become its
        // normal size.
        if (shown[i]->isMaximized())
            shown[i]->showNormal();
        shown[i]->setGeometry(places[i]);
        shown[i]->raise();
    }
    // Raising a window does not activate it, so the activation is handed back explicitly.
    if (active != nullptr)
        mdiArea->setActiveSubWindow(active);
}

void CMDIFrameWnd::OnWindowTile() {
    mdiArea->tileSubWindows();
}

// Each window starts where the previous one ends. Two of 160 by 30 in a viewport 600 high go to
// (0, 570) and (160, 570); a hidden one takes no room.
void CMDIFrameWnd::OnWindowArrange() {
    int x = 0;
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        if (window->isMinimized() && !window->isHidden()) {
            const QSize size = window->size();
            window->move(x, mdiArea->viewport()->height() - size.height());
            x += size.width();
        }
}

void CMDIFrameWnd::OnWindowNew() {
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = GetActiveDocument();
    // The template is what makes further windows, so a window without one cannot be doubled.
    if (active == nullptr || doc == nullptr || active->GetTemplate() == nullptr)
        return;
    if (CMDIChildWnd* frame = active->GetTemplate()->CreateNewFrame(doc))
        active->GetTemplate()->InitialUpdateFrame(frame, doc);
}

void CMDIFrameWnd::OnWindowChooser() {
    std::vector<CMDIChildWnd*> shown;
    for (CMDIChildWnd* frame : children)
        if (!frame->isHidden())
            shown.push_back(frame);
    CWindowChooserDlg dialog(this, shown, MDIGetActive());
    dialog.exec();
    if (CMDIChildWnd* chosen = dialog.GetChosen())
        chosen->ActivateFrame();
}

void CMDIFrameWnd::OnUpdateViewToolbar(CCmdUI& ui) const {
    ui.SetCheck(toolBar != nullptr && !toolBar->isHidden());
}

void CMDIFrameWnd::OnUpdateViewStatusBar(CCmdUI& ui) const {
    ui.SetCheck(!statusBar()->isHidden());
}

void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI& ui) const {
    ui.Enable(MDIGetActive() != nullptr);
}

// --- events --------------------------------------------------------------------------------

bool CMDIFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys for dialogs and open popups, which are windows of their own, are left to them. Objects
    // that are not widgets are passed by too.
    if (widget == nullptr || widget->window() != this)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Under X11 the event carries the lock state itself, so a lock switched while another program
    // had the keyboard is picked up at the next key. Scroll Lock is not read from these bits and
    // follows its key alone.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const quint32 nativeModifiers = key->nativeModifiers();
        capsLock = nativeModifiers & kX11CapsLock;
        numLock = nativeModifiers & kX11NumLock;
    }
    // The state the event carries is the one before this key.
    switch (key->key()) {
    // Caps Lock pressed while off: the bit reads 0, so the flag is false and is turned to true
    // here.
    case Qt::Key_CapsLock: capsLock = !capsLock; break;
    case Qt::Key_NumLock: numLock = !numLock; break;
    case Qt::Key_ScrollLock: scrollLock = !scrollLock; break;
    default: break;
    }
    const int id = FindAccelerator(*key);
    if (id == 0)
        return false;
    // A key of the table is the command's, enabled or not; it never reaches the view.
    ExecuteCommand(id);
    return true;
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event) {
    if (!app.SaveAllModified()) {
        event->ignore();
        return;
    }
    SaveWindowPlacement();
    app.CloseAllDocuments();
    QMainWindow::closeEvent(event);
}

void CMDIFrameWnd::SaveWindowPlacement() const {
    // A default QSettings takes its location from the organisation and application names, which
    // must be set by then and be the same at the next start.
    QSettings().setValue(kPlacementKey, saveGeometry());
}

bool CMDIFrameWnd::RestoreWindowPlacement() {
    const QByteArray kept = QSettings().value(kPlacementKey).toByteArray();
    // False also when the stored bytes are not a geometry Qt can read, so the caller can fall back
    // to a default size in both cases.
    return !kept.isEmpty() && restoreGeometry(kept);
}

// One local file among the URLs is enough to accept the drag; a drag of web links alone is not
// accepted.
void CMDIFrameWnd::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
}

void CMDIFrameWnd::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            app.OpenDocumentFile(PathFromQt(url.toLocalFile()));
}
