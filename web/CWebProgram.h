// The page's program: its text as the editor holds it, compiled by the one compiler onto a machine
// that the page runs in slices between its events, the terminal it talks through, its breakpoints,
// and what the debugger's windows show at a pause. Texts cross to the page as UTF-8; inside,
// everything is Windows-1251, as everywhere in the system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CWebTerminal.h"
#include "compiler/CompileText.h"
#include "document/CBreakpoints.h"
#include "document/CDebugViews.h"
#include "text/SourceEncoding.h"
#include "text/TextPos.h"
#include "vm/CVirtualMachine.h"

// What the page shows of a compile error: its place as kavro-run reports it and the desktop's
// caret goes to, the message as the desktop's box has it.
struct CWebCompileError {
    int32_t line = 0; // 1-based
    int32_t column = 0;
    int32_t caretLine = 0; // where the caret goes, 1-based
    int32_t caretColumn = 0;
    std::string token;   // UTF-8, the token the rule gave up at, as written; empty at the end
    std::string message; // UTF-8, the system's own words
    std::string text;    // UTF-8, the box's whole text: the message, then its details
};

// What the page shows of a run-time error, as the desktop's box: the plain sentence, then the
// report's four lines; its line.
struct CWebRunTimeError {
    std::string title; // "Ошибка исполнения"
    std::string text;  // the box's whole text
    std::string report; // the four lines Строка, Команда, Аргумент, Ошибка
    std::string sentence; // for a beginner
    int32_t line = 0;
};

class CWebProgram {
public:
    CWebProgram();

    // --- the text ---
    // The editor's text changed at (line, column), 0-based, `removed` line ends gone and
    // `inserted` come: the breakpoints move with their lines.
    void OnEdit(int32_t line, int32_t column, int32_t removed, int32_t inserted);
    // Compiles the editor's text (UTF-8, its lines as the editor has them) unless it is the one
    // installed; nothing on success.
    std::optional<CWebCompileError> Compile(std::string_view utf8, bool force);

    // --- running ---
    // Starts or resumes in `mode`; `line` is the caret's (1-based) for a run to it. A fresh run
    // writes under a separator named `label`. Returns the refusal, if any (UTF-8).
    std::string Start(StepMode mode, int32_t line, std::string_view label);
    std::string Pause();
    void Stop();
    // Runs one slice of about `budget` commands; the terminal learns of a wait for input. Then
    // polls: a run-time error is kept for the page (TakeError) and the machine stops.
    CVirtualMachine::SliceEnd RunSlice(int64_t budget);
    std::optional<CWebRunTimeError> TakeError();

    VMState GetState() const { return machine.GetState(); }
    // The status bar's text, as the desktop's: "Выполняется", "Ожидает ввода"…
    std::string StatusText() const;
    // The source line of the next command while paused (1-based), else 0.
    int32_t PausedLine() const;

    // --- breakpoints ---
    void ToggleBreakpoint(int32_t line); // 0-based
    // A text read anew has none.
    void ClearBreakpoints();
    std::vector<int32_t> BreakpointLines() const { return breakpoints.Lines(); }
    bool IsHollow(int32_t line) const { return breakpoints.IsHollow(line); }

    // --- the debugger's windows, at rest ---
    std::string Listing() const; // as kavro-run --listing prints it, UTF-8
    int32_t GetPc() const { return machine.GetPc(); }
    int32_t CodeCount() const { return machine.GetCodeCount(); }
    std::vector<std::string> StackValues() const; // from the top down, UTF-8
    const CVariablesModel& Variables() const { return variables; }
    const CCallsModel& Calls() const { return calls; }
    void ChooseFrame(int frame);
    void ToggleVariable(size_t row);

    CWebTerminal& Terminal() { return terminal; }

    // --- files ---
    // A file's bytes read by the desktop's rule: the text for the editor (UTF-8, lines joined by
    // "\n") and its format; or the refusal (UTF-8).
    struct CReadFile {
        std::string text;
        CSourceFormat format;
        std::string refusal;
    };
    static CReadFile ReadFile(std::string_view bytes);
    // The bytes a file in `format` holds for the editor's text.
    static std::string FileBytes(std::string_view utf8, CSourceFormat format);
    // The text the compiler reads of the editor's: every line in Windows-1251 followed by CR LF;
    // and, when asked, the end of the last line.
    static std::string CompilerText(std::string_view utf8, TextPos* end = nullptr);

private:
    void CaptureViews();

    CWebTerminal terminal;
    CVirtualMachine machine{terminal, CVirtualMachine::CCallerDriven{}};
    CBreakpoints breakpoints;
    std::string installed; // the compiled text, to compile only after a change
    bool compiled = false;
    bool stoppedByError = false;
    std::optional<CWebRunTimeError> error;
    uint64_t capturedRest = ~uint64_t{0};
    uint64_t runSerial = 0, capturedRun = 0;
    CVariablesModel variables;
    CCallsModel calls;
};
