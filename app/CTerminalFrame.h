// The terminal's window: closing it only hides it, so the one terminal lives as long as the
// application.
#pragma once

#include "platform/CMDIChildWnd.h"

class CMDIFrameWnd;

class CTerminalFrame : public CMDIChildWnd {
public:
    // Hides the window and activates the one below it in `main`, if any.
    void HideAndActivateBelow(CMDIFrameWnd& main);

protected:
    void closeEvent(QCloseEvent* event) override;
};
