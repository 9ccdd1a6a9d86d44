#include "CWebProgram.h"

#include "cli/Listing.h"
#include "compiler/CompileErrorPlace.h"
#include "sysfuncs/RunTimeSentence.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"
#include "vm/RunTimeFailure.h"
#include "vm/RunTimeReport.h"

namespace {

// The status bar's words, as the desktop's.
constexpr const char* kStopped = "Остановлена";
constexpr const char* kStoppedByError = "Остановлена из-за ошибки";
constexpr const char* kRunning = "Выполняется";
constexpr const char* kWaitingForInput = "Ожидает ввода";
constexpr const char* kPausedAt = "Приостановлена, строка ";

// Calls `each` with every line of the editor's text, its "\n" taken off.
template <typename Each>
void ForEachLine(std::string_view utf8, Each&& each) {
    size_t start = 0;
    for (;;) {
        const size_t end = utf8.find('\n', start);
        each(utf8.substr(start,
                         end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

} // namespace

CWebProgram::CWebProgram() {
    machine.SetEngine(CVirtualMachine::Engine::Loop);
}

std::string CWebProgram::CompilerText(std::string_view utf8, TextPos* end) {
    std::string text;
    text.reserve(utf8.size() + utf8.size() / 16);
    TextPos last{-1, 0};
    ForEachLine(utf8, [&](std::string_view line) {
        const std::string bytes = cp1251::FromUtf8(line);
        text += bytes;
        text += CLineBuffer::kLineEnd;
        last = {last.line + 1, static_cast<int32_t>(bytes.size())};
    });
    if (end != nullptr)
        *end = last;
    return text;
}

void CWebProgram::OnEdit(int32_t line, int32_t column, int32_t removed, int32_t inserted) {
    breakpoints.OnEdit(line, column, removed, inserted);
}

std::optional<CWebCompileError> CWebProgram::Compile(std::string_view utf8, bool force) {
    TextPos end;
    std::string text = CompilerText(utf8, &end);
    if (!force && compiled && text == installed)
        return std::nullopt;
    CCompileOutcome outcome = CompileText(std::string_view(text));
    if (!outcome.Succeeded()) {
        // At the end of the text, the end of its last line: where kavro-run and the caret put it.
        const TextPos place = CompileErrorPlace(end, outcome.line, outcome.column);
        CWebCompileError shown;
        shown.line = place.line + 1;
        shown.column = place.column + 1;
        // The caret goes where the rule gave up, or where the mark it wanted probably belongs.
        shown.caretLine = outcome.CaretLine();
        shown.caretColumn = outcome.CaretColumn();
        shown.token = cp1251::ToUtf8(outcome.details.token);
        shown.message = cp1251::ToUtf8(outcome.message);
        shown.text = cp1251::ToUtf8(CompileErrorText(outcome));
        return shown;
    }
    const std::vector<int32_t> stops = breakpoints.Resolve(outcome.commands);
    machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    machine.SetBreakpoints(stops);
    terminal.SetInputPending(false);
    installed = std::move(text);
    compiled = true;
    stoppedByError = false;
    error.reset();
    CaptureViews();
    return std::nullopt;
}

std::string CWebProgram::Start(StepMode mode, int32_t line, std::string_view label) {
    if (machine.GetState() == VMState::Stopped) {
        ++runSerial;
        terminal.BeginRun(cp1251::FromUtf8(label));
    }
    stoppedByError = false;
    try {
        machine.Start(mode, line);
    } catch (const ERunTime& refusal) {
        return cp1251::ToUtf8(refusal.message);
    }
    CaptureViews();
    return {};
}

std::string CWebProgram::Pause() {
    try {
        machine.Pause();
    } catch (const ERunTime& refusal) {
        return cp1251::ToUtf8(refusal.message);
    }
    terminal.SetInputPending(false);
    CaptureViews();
    return {};
}

void CWebProgram::Stop() {
    machine.Stop();
    terminal.SetInputPending(false);
    CaptureViews();
}

CVirtualMachine::SliceEnd CWebProgram::RunSlice(int64_t budget) {
    const CVirtualMachine::SliceEnd end = machine.RunSlice(budget);
    terminal.SetInputPending(end == CVirtualMachine::SliceEnd::Input &&
                             machine.GetState() == VMState::Running);
    try {
        machine.Poll();
    } catch (const ERunTime& raised) {
        const CRunTimeFailure failure = FailureOf(machine, raised);
        CWebRunTimeError shown;
        shown.title = cp1251::ToUtf8(kRunTimeErrorTitle);
        shown.report = cp1251::ToUtf8(RunTimeReport(failure.command, failure.message));
        shown.sentence = cp1251::ToUtf8(RunTimeSentence(failure));
        shown.text = cp1251::ToUtf8(RunTimeErrorText(failure));
        shown.line = failure.command.line;
        error = std::move(shown);
        stoppedByError = true;
        machine.Stop();
        terminal.SetInputPending(false);
    }
    if (machine.GetState() != VMState::Running)
        CaptureViews();
    return end;
}

std::optional<CWebRunTimeError> CWebProgram::TakeError() {
    std::optional<CWebRunTimeError> taken = std::move(error);
    error.reset();
    return taken;
}

std::string CWebProgram::StatusText() const {
    switch (machine.GetState()) {
    case VMState::Running: return terminal.IsInputPending() ? kWaitingForInput : kRunning;
    case VMState::Paused: return kPausedAt + std::to_string(PausedLine());
    default: return stoppedByError ? kStoppedByError : kStopped;
    }
}

int32_t CWebProgram::PausedLine() const {
    const int32_t pc = machine.GetPc();
    if (machine.GetState() != VMState::Paused || pc < 0 || pc >= machine.GetCodeCount())
        return 0;
    return machine.GetCode()[size_t(pc)].line;
}

void CWebProgram::ToggleBreakpoint(int32_t line) {
    breakpoints.Toggle(line);
    // Until the next compile a breakpoint stands where it was set.
    std::vector<int32_t> stops;
    for (const int32_t b : breakpoints.Lines())
        if (!breakpoints.IsHollow(b))
            stops.push_back(b + 1);
    machine.SetBreakpoints(std::move(stops));
}

void CWebProgram::ClearBreakpoints() {
    breakpoints.Clear();
    machine.SetBreakpoints({});
}

std::string CWebProgram::Listing() const {
    return cp1251::ToUtf8(FormatListing(machine.GetCode()));
}

std::vector<std::string> CWebProgram::StackValues() const {
    std::vector<std::string> values;
    const CVMStack& stack = machine.GetStack();
    for (int32_t depth = 0; depth < stack.GetCount(); ++depth)
        values.push_back(cp1251::ToUtf8(stack.Peek(depth).ToString()));
    return values;
}

void CWebProgram::CaptureViews() {
    // The variables and calls are shown at a pause, and kept as they were at the end of a run.
    const VMState state = machine.GetState();
    if (state == VMState::Running) {
        variables.Clear();
        calls.Clear();
        return;
    }
    if (machine.GetRestCount() == capturedRest)
        return;
    capturedRest = machine.GetRestCount();
    if (state != VMState::Paused)
        return;
    variables.Capture(machine, -1, capturedRun == runSerial);
    capturedRun = runSerial;
    calls.Capture(machine);
}

void CWebProgram::ChooseFrame(int frame) {
    if (machine.GetState() == VMState::Paused)
        variables.ShowFrame(machine, frame);
}

void CWebProgram::ToggleVariable(size_t row) {
    if (machine.GetState() == VMState::Paused)
        variables.Toggle(machine, row);
}

CWebProgram::CReadFile CWebProgram::ReadFile(std::string_view bytes) {
    CReadFile read;
    CDecodedSource source = DecodeSource(bytes);
    if (source.refusal) {
        read.refusal = cp1251::ToUtf8(SourceRefusalText(*source.refusal));
        return read;
    }
    read.format = source.format;
    CLineBuffer lines;
    lines.ReadFrom(std::move(source.text));
    for (int32_t i = 0; i < lines.GetLineCount(); ++i) {
        if (i > 0)
            read.text += '\n';
        read.text += cp1251::ToUtf8(lines.GetLine(i));
    }
    return read;
}

std::string CWebProgram::FileBytes(std::string_view utf8, CSourceFormat format) {
    std::string text;
    bool first = true;
    ForEachLine(utf8, [&](std::string_view line) {
        if (!first)
            text += CLineBuffer::kLineEnd;
        first = false;
        text += cp1251::FromUtf8(line);
    });
    return EncodeSource(text, format);
}
