#include "CViewCommands.h"

#include "CFixedFontDialog.h"
#include "CMDIChildWnd.h"
#include "CMDIFrameWnd.h"
#include "CScrollView.h"
#include "CZoom.h"
#include "Theme.h"
#include "ZoomedWidget.h"
#include "document/CommandIds.h"

namespace {
// The zoom acts on the pane that holds the focus, else the active window's; without one, on the
// editor's (and so, while the zoom is shared, on every pane).
ZoomPane ActivePane(const CMDIFrameWnd& frame) {
    if (const std::optional<ZoomPane> focused = FocusedZoomPane())
        return *focused;
    const CScrollView* view = frame.GetActiveView();
    return view != nullptr ? view->GetZoomPane() : ZoomPane::Editor;
}

constexpr int ThemeCommand(Theme theme) {
    return cmd::kThemeSystem + int(theme);
}
static_assert(ThemeCommand(Theme::HighContrast) == cmd::kThemeHighContrast);
} // namespace

const CCommandRow<CViewCommands> CViewCommands::kCommands[] = {
    {cmd::kZoomIn, &CViewCommands::OnZoomIn, &CViewCommands::OnUpdateZoomIn},
    {cmd::kZoomOut, &CViewCommands::OnZoomOut, &CViewCommands::OnUpdateZoomOut},
    {cmd::kZoomNormal, &CViewCommands::OnZoomNormal, nullptr},
    {cmd::kZoomShared, &CViewCommands::OnZoomShared, &CViewCommands::OnUpdateZoomShared},
    {cmd::kChooseFont, &CViewCommands::OnChooseFont, nullptr},
    {cmd::kNextWindow, &CViewCommands::OnNextWindow, &CViewCommands::OnUpdateWindows},
    {cmd::kPrevWindow, &CViewCommands::OnPrevWindow, &CViewCommands::OnUpdateWindows},
};

bool CViewCommands::OnCommand(int id) {
    for (const Theme theme : kThemes)
        if (id == ThemeCommand(theme)) {
            UseTheme(theme);
            return true;
        }
    return OnCommandFrom(kCommands, *this, id);
}

bool CViewCommands::OnUpdateCommand(CCmdUI& ui) {
    for (const Theme theme : kThemes)
        if (ui.id == ThemeCommand(theme)) {
            ui.SetCheck(CurrentTheme() == theme);
            return true;
        }
    return OnUpdateCommandFrom(kCommands, *this, ui);
}

void CViewCommands::OnZoomIn() {
    CZoom::Step(ActivePane(frame), 1);
}

void CViewCommands::OnZoomOut() {
    CZoom::Step(ActivePane(frame), -1);
}

void CViewCommands::OnZoomNormal() {
    CZoom::Reset(ActivePane(frame));
}

void CViewCommands::OnZoomShared() {
    CZoom::SetShared(!CZoom::IsShared());
}

void CViewCommands::OnUpdateZoomIn(CCmdUI& ui) const {
    ui.Enable(CZoom::Percent(ActivePane(frame)) < CZoom::kSteps.back());
}

void CViewCommands::OnUpdateZoomOut(CCmdUI& ui) const {
    ui.Enable(CZoom::Percent(ActivePane(frame)) > CZoom::kSteps.front());
}

void CViewCommands::OnUpdateZoomShared(CCmdUI& ui) const {
    ui.SetCheck(CZoom::IsShared());
}

void CViewCommands::OnChooseFont() {
    if (const std::optional<CFixedFontChoice> chosen =
            CFixedFontDialog::Ask(&frame, ChosenFixedFont()))
        ChooseFixedFont(*chosen);
}

void CViewCommands::OnNextWindow() {
    Cycle(1);
}

void CViewCommands::OnPrevWindow() {
    Cycle(-1);
}

void CViewCommands::OnUpdateWindows(CCmdUI& ui) const {
    ui.Enable(!frame.GetVisibleFramesTopFirst().empty());
}

void CViewCommands::Cycle(int step) {
    std::vector<CMDIChildWnd*> shown;
    for (CMDIChildWnd* child : frame.GetChildFrames())
        if (!child->isHidden())
            shown.push_back(child);
    if (shown.empty())
        return;
    const auto at = std::ranges::find(shown, frame.MDIGetActive());
    const int count = int(shown.size());
    const int from = at != shown.end() ? int(at - shown.begin()) : (step > 0 ? -1 : 0);
    shown[size_t(((from + step) % count + count) % count)]->ActivateFrame();
}
