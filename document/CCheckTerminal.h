// The terminal of a program under a check: its input is a test's input, line by line as
// kavro-run reads standard input, and its output is kept up to a bound. Each test has its own;
// the IDE's terminal never takes part.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "vm/CTerminalInterface.h"

class CCheckTerminal : public CTerminalInterface {
public:
    // `inputUtf8`: the test's input; a line ends at a line feed, a carriage return before it
    // dropped, and a last line may lack its line end. Characters that Windows-1251 lacks, and
    // bytes that are not UTF-8, reach the program as '?'.
    CCheckTerminal(std::string_view inputUtf8, std::size_t outputLimit);

    // Run once, on the machine's worker, when the output first passes its bound: the program
    // should stop then.
    void SetOverflowHook(std::function<void()> hook) { overflow = std::move(hook); }

    void AppendOutput(std::string_view text) override;
    void NewOutputLine() override;
    // The next line; past the last, the run-time error "Ввод исчерпан", as in kavro-run.
    std::string WaitForInputLine(CInputRelease release) override;

    // Once the machine's worker has ended.
    bool Overflowed() const { return overflowed; }
    // What the program wrote (Windows-1251), a last line that is not empty ended as kavro-run
    // ends it, so that an answer made with kavro-run is the same bytes.
    std::string TakeOutput();

private:
    void Write(std::string_view bytes);

    std::string_view input;
    std::size_t inputTaken = 0;
    std::string lastLine;
    std::string output;
    std::size_t outputLimit;
    bool lineEmpty = true;
    bool overflowed = false;
    std::function<void()> overflow;
};
