// The terminal of kavro-run: standard output takes the terminal's lines, standard input gives one
// line per input function.
#pragma once

#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "vm/CTerminalInterface.h"

class CConsoleTerminal : public CTerminalInterface {
public:
    // With `rawBytes` the streams carry Windows-1251 bytes, otherwise UTF-8. An `inFd` below zero
    // is an input that has already ended.
    CConsoleTerminal(std::FILE* out, int inFd, bool rawBytes);
    ~CConsoleTerminal() override;

    void AppendOutput(std::string_view text) override;
    void NewOutputLine() override;
    // At the end of the input the run ends with the run-time error "Ввод исчерпан".
    std::string WaitForInputLine(std::stop_token release) override;

    // Ends a last line that is not empty, whatever ended the run.
    void FinishOutput();

private:
    // Takes the next line out of `pending`; false when it holds no complete line.
    bool TakeLine(std::string& line);

    std::FILE* out;
    int inFd;
    CRunOptions streams; // only how the streams carry text
    bool lineEmpty = true;
    bool inputEnded = false;
    std::string pending; // bytes read past the last line handed out
    std::string lastLine;
    int wakeFd = -1; // an eventfd the release writes to, so that a wait for input ends
};
