// The terminal's window: closing it only hides it, so the one terminal lives as long as the
// application; the program commands given in it act on the program it serves.
#pragma once

#include <functional>

#include "platform/CMDIChildWnd.h"

class CMDIFrameWnd;

class CTerminalFrame : public CMDIChildWnd {
public:
    // `servedProgram` gives the program the terminal serves, null for none.
    explicit CTerminalFrame(std::function<CCmdTarget*()> servedProgram);

    // Hides the window and activates the one below it in `main`, if any.
    void HideAndActivateBelow(CMDIFrameWnd& main);

    // After the frame's own commands, the program commands go to the program the terminal
    // serves, so that stop, pause and the others work while the user types in the terminal.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<CCmdTarget*()> servedProgram;
};
