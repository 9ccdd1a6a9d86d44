// Whether the IDE has a display to open its windows on. Without one Qt would abort; the IDE says
// so in one line and ends with its own status instead.
#pragma once

// Whether the environment names a display, or a platform of Qt's that needs none (offscreen).
bool HasDisplay(bool platformGiven);

// Windows-1251, one line each.
extern const char* const kNoDisplayText;
extern const char* const kDisplayUnreachableText;

// While it lives Qt's messages are held back; a fatal one (Qt found no display it could reach)
// ends the program with kDisplayUnreachableText and kExitNoDisplay. Once Qt has started, what was
// held back is printed as Qt would have printed it.
class CDisplayGuard {
public:
    CDisplayGuard();
    ~CDisplayGuard();
    CDisplayGuard(const CDisplayGuard&) = delete;
    CDisplayGuard& operator=(const CDisplayGuard&) = delete;
};
