// The terminal's window: closing it only hides it, so the one terminal lives as long as the
// application.
#pragma once

#include "app/platform/CMDIChildWnd.h"

class CTerminalFrame : public CMDIChildWnd {
protected:
    void closeEvent(QCloseEvent* event) override;
};
