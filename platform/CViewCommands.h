// The main window's commands of reading and of the keyboard: the zoom of the active pane
// (Вид → Масштаб, Ctrl++, Ctrl+-, Ctrl+0), one zoom for every pane or one each, the editor's and
// the terminal's font (Вид → Шрифт...), the theme (Вид → Оформление), and Ctrl+Tab and
// Ctrl+Shift+Tab through the document windows.
#pragma once

#include "document/CCmdTarget.h"
#include "document/CCommandTable.h"

class CMDIFrameWnd;

class CViewCommands : public CCmdTarget {
public:
    explicit CViewCommands(CMDIFrameWnd& frame) : frame(frame) {}

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

private:
    static const CCommandRow<CViewCommands> kCommands[];

    void OnZoomIn();
    void OnZoomOut();
    void OnZoomNormal();
    void OnZoomShared();
    void OnChooseFont();
    void OnNextWindow();
    void OnPrevWindow();
    void OnUpdateZoomIn(CCmdUI& ui) const;
    void OnUpdateZoomOut(CCmdUI& ui) const;
    void OnUpdateZoomShared(CCmdUI& ui) const;
    void OnUpdateWindows(CCmdUI& ui) const;
    // The next visible window after the active one (`step` 1) or before it (-1), activated.
    void Cycle(int step);

    CMDIFrameWnd& frame;
};
