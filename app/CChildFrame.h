// The frame of program windows: the platform's MDI child frame, unchanged.
#pragma once

#include "app/platform/CMDIChildWnd.h"

class CChildFrame : public CMDIChildWnd {};
