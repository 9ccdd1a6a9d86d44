#pragma once

#include <stop_token>
#include <string>
#include <string_view>

// What a machine needs of its terminal: the IDE's terminal document, the runner's console and the
// tests' scripted terminal implement it. Called on the machine's worker thread.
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
    virtual std::string WaitForInputLine(std::stop_token release) = 0;
};
