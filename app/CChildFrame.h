// The frame of program windows: the platform's MDI child frame, unchanged.
#pragma once

#include "platform/CMDIChildWnd.h"

class CChildFrame : public CMDIChildWnd {};
