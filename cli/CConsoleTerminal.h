// The terminal of kavro-run: standard output takes the terminal's lines, standard input gives one
// line per input function.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "COutputFile.h"
#include "CommandLine.h"
#include "document/InputLineLimit.h"
#include "vm/CTerminalInterface.h"

class CConsoleTerminal : public CTerminalInterface {
public:
    // With `rawBytes` the streams carry Windows-1251 bytes, otherwise UTF-8. An `inFd` below zero
    // is an input that has already ended.
    CConsoleTerminal(std::FILE* out, int inFd, bool rawBytes);
    ~CConsoleTerminal() override;

    // Run (on the worker thread) once, when the output first refuses a write; the program should
    // stop then, as nothing it writes reaches anyone.
    void SetOutputLostHook(std::function<void()> hook) { outputLost = std::move(hook); }
    // Standard output, for whoever must abandon it.
    COutputFile& GetOutput() { return out; }

    void AppendOutput(std::string_view text) override;
    void NewOutputLine() override;
    // At the end of the input the run ends with the run-time error "Ввод исчерпан"; a line longer
    // than kInputLineLimit bytes (without its line end) ends it with "Строка ввода длиннее 32
    // МиБ" as soon as that many have come. A line that is not valid UTF-8 keeps a '?' for each
    // byte that is not.
    std::string WaitForInputLine(std::stop_token release) override;

    // Once the machine's worker has ended: ends a last line that is not empty, whatever ended
    // the run, and flushes; the outcome as COutputFile::Finish gives it.
    int FinishOutput(int status);

private:
    void Write(std::string_view bytes);
    // A write or a flush failed.
    void Lost();
    // Takes the next line out of what was read; false when that holds no complete line.
    bool TakeLine(std::string& line);
    // Waits for the input or a release; reads what the input has.
    void ReadMore();

    COutputFile out;
    int inFd;
    CRunOptions streams; // only how the streams carry text
    bool lineEmpty = true;
    std::string converted; // the output as UTF-8, kept so that its room serves every write
    bool inputEnded = false;
    std::function<void()> outputLost;
    // What was read: the lines handed out end before `taken`, and no line end lies between
    // `taken` and `scanned`, so that every byte is looked at once.
    std::string pending;
    std::size_t taken = 0;
    std::size_t scanned = 0;
    std::string lastLine;
    int wakeFd = -1; // an eventfd the release writes to, so that a wait for input ends
};
