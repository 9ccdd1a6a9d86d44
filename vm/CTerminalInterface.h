#pragma once

#include <string>
#include <string_view>

#include "InputRelease.h"

// What a machine needs of its terminal: the IDE's terminal document, the runner's console, the
// checks' and the browser page's terminals and the tests' scripted one implement it. Called
// while the machine executes, on whatever thread runs it.
class CTerminalInterface {
public:
    virtual ~CTerminalInterface() = default;

    // Appends text to the end of the last line.
    virtual void AppendOutput(std::string_view text) = 0;
    // Starts a new, empty last line.
    virtual void NewOutputLine() = 0;
    // Blocks until the user completes a line, or until `release` is requested (the machine's
    // ReleaseInput); returns the handed-over text: the completed line, or after a release the
    // last line completed before.
    virtual std::string WaitForInputLine(CInputRelease release) = 0;
    // Whether WaitForInputLine may be called now. A terminal that waits for its user says yes;
    // one that must never wait (the browser page's, which runs the machine in slices) only once
    // a line is there: until then the input function is left undone and the slice ends.
    virtual bool InputReady() const { return true; }
};
