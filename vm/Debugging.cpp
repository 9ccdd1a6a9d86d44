// What the machine does for the debugger: breakpoints, the call chain read from the frames on the
// stack, and the pause conditions of the stepping modes.
#include <algorithm>

#include "CFrameRecord.h"
#include "CVirtualMachine.h"
#include "Interpreter.h"

void CVirtualMachine::SetBreakpoints(std::vector<int32_t> lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    CViewLock guard(*this);
    if (lines == breakpoints)
        return;
    breakpoints = std::move(lines);
    ++breakpointVersion;
}

bool CVirtualMachine::IsBreakpoint(int32_t line) const noexcept {
    return std::binary_search(breakpoints.begin(), breakpoints.end(), line);
}

// A call left its frame record (CFrameRecord) above the frame base and the n arguments. A program
// may have written over any of it: the chain ends where the stack no longer holds such a record.
std::vector<CCallFrame> CVirtualMachine::GetCallChain() const {
    std::vector<CCallFrame> chain;
    int32_t at = pc;
    int32_t frame = stack.GetFrame();
    const int32_t count = stack.GetCount();
    for (;;) {
        const int32_t routine = debugInfo.RoutineAt(at);
        if (routine < 0)
            break;
        chain.push_back({routine, frame, at});
        const int64_t record = int64_t{frame} + debugInfo.routines[size_t(routine)].parameterCount;
        if (frame < 0 || record + CFrameRecord::kCells > count || chain.size() > size_t(kCells))
            break;
        const auto cell = [&](int32_t of) -> const CValue& {
            return stack.At(static_cast<int32_t>(record + of));
        };
        const CValue& arguments = cell(CFrameRecord::kCount);
        const CValue& callerFrame = cell(CFrameRecord::kCallerFrame);
        const CValue& returnLabel = cell(CFrameRecord::kReturnLabel);
        if (arguments.GetType() != ValueType::Integer ||
            arguments.Number() != debugInfo.routines[size_t(routine)].parameterCount ||
            callerFrame.GetType() != ValueType::Integer ||
            returnLabel.GetType() != ValueType::Label)
            break;
        at = returnLabel.Number() - 1; // the call
        frame = callerFrame.Number();
    }
    // The program's own level, below every call.
    chain.push_back({-1, 0, chain.empty() ? pc : at});
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// The steps by lines pause where a statement begins, so that the jumps which close a construct
// or pass over a routine, though they carry lines of their own, are never a place to stand; and
// right after a return, in the middle of the caller's statement, which the rest of it finishes.
// A step ends on another line than its own, or on its own line once control has left it (the
// next pass of a loop whose body is that line): the jump back carries another line.
bool CVirtualMachine::StepModeStops(const CVMCommand& executed) {
    const int32_t next = LineAt(pc);
    const auto place = [&] {
        return executed.opcode == Opcode::Ret || debugInfo.BeginsStatement(pc);
    };
    const bool elsewhere = FromLine(executed, pc) != targetLine;
    switch (GetStepMode()) {
    case StepMode::RunToLine: return next == targetLine && elsewhere;
    case StepMode::StepInto:
        leftTargetLine = leftTargetLine || elsewhere;
        return (next != targetLine || leftTargetLine) && place();
    case StepMode::StepCommand: return true;
    // Only what runs at the step's own depth or shallower leaves its line: a call runs whole.
    case StepMode::StepOver:
        if (!leftTargetLine && elsewhere)
            leftTargetLine = CallDepth() <= targetDepth;
        return (next != targetLine || leftTargetLine) && place() && CallDepth() <= targetDepth;
    // A return, or a situation caught in a caller and the statement after its handler; a caught
    // situation is looked at after the handler's first command, like every other pause condition.
    case StepMode::StepOut: return place() && CallDepth() < targetDepth;
    case StepMode::Replay: return position == replayTarget;
    case StepMode::Run: return false;
    }
    return false;
}
