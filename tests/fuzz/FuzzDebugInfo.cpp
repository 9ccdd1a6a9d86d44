// The debugger's table over arbitrary programs: whenever a program compiles, its table agrees with
// its commands. Each routine is a Jump over an Assert of its count ... a Ret, nested in the routine
// it is declared in; each name lies in its routine; every variable and parameter a command names
// is one the table shows visible there; the places a step pauses are commands, in order, and never
// the jump over a routine.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compiler/CompileText.h"

namespace {
void Require(bool holds) {
    if (!holds)
        std::abort();
}

void CheckRoutines(const CDebugInfo& info, const std::vector<CVMCommand>& code) {
    const auto count = static_cast<int32_t>(code.size());
    for (size_t k = 0; k < info.routines.size(); ++k) {
        const CDebugRoutine& r = info.routines[k];
        Require(0 < r.entry && r.entry < r.end && r.end <= count);
        Require(code[size_t(r.entry)].opcode == Opcode::Assert &&
                code[size_t(r.entry)].operand.Number() == r.parameterCount);
        Require(code[size_t(r.entry - 1)].opcode == Opcode::Jump &&
                code[size_t(r.entry - 1)].operand.Number() == r.end);
        Require(code[size_t(r.end - 1)].opcode == Opcode::Ret);
        Require(r.line == code[size_t(r.entry)].line && r.parameterCount > 0);
        Require(k == 0 || info.routines[k - 1].entry < r.entry);
        Require(r.enclosing < static_cast<int32_t>(k));
        if (r.enclosing >= 0) {
            const CDebugRoutine& outer = info.routines[size_t(r.enclosing)];
            Require(outer.entry < r.entry - 1 && r.end <= outer.end);
        }
        // Any two routines are nested or apart, and the innermost is the one declared last.
        for (size_t j = 0; j < k; ++j) {
            const CDebugRoutine& o = info.routines[j];
            Require(r.end <= o.entry - 1 || o.end <= r.entry - 1 ||
                    (o.entry < r.entry && r.end <= o.end));
        }
    }
}

void CheckNames(const CDebugInfo& info, int32_t count) {
    for (const CDebugName& n : info.names) {
        Require(0 <= n.first && n.first <= n.end && n.end <= count);
        Require(n.place.GetType() == ValueType::Reference || n.IsParameter());
        Require(n.routine < static_cast<int32_t>(info.routines.size()));
        if (n.routine >= 0) {
            const CDebugRoutine& r = info.routines[size_t(n.routine)];
            Require(r.entry <= n.first && n.end <= r.end);
            if (n.IsParameter())
                Require(n.first == r.entry && n.end == r.end &&
                        n.place.Number() < r.parameterCount);
        } else {
            Require(!n.IsParameter());
        }
    }
}

// The name a command's operand stands for is visible where the command is.
void CheckOperands(const CDebugInfo& info, const std::vector<CVMCommand>& code) {
    for (int32_t i = 0; i < static_cast<int32_t>(code.size()); ++i) {
        const CValue& operand = code[size_t(i)].operand;
        const ValueType tag = operand.GetType();
        if (tag != ValueType::Reference && tag != ValueType::Parameter)
            continue;
        const int32_t routine = info.RoutineAt(i);
        bool named = false;
        for (const CDebugName& n : info.names)
            named =
                named || (n.place.GetType() == tag && n.place.Number() == operand.Number() &&
                          n.VisibleAt(i) && (tag == ValueType::Reference || n.routine == routine));
        Require(named);
    }
}
void CheckStatementStarts(const CDebugInfo& info, const std::vector<CVMCommand>& code) {
    const auto count = static_cast<int32_t>(code.size());
    Require(!info.statementStarts.empty());
    for (size_t k = 0; k < info.statementStarts.size(); ++k) {
        const int32_t start = info.statementStarts[k];
        Require(0 <= start && start < count);
        Require(k == 0 || info.statementStarts[k - 1] < start);
        Require(code[size_t(start)].opcode != Opcode::Assert);
    }
    for (const CDebugRoutine& r : info.routines)
        Require(!std::binary_search(info.statementStarts.begin(), info.statementStarts.end(),
                                    r.entry - 1));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CCompileOutcome outcome = CompileText(text);
    if (!outcome.Succeeded()) {
        Require(outcome.debugInfo.routines.empty() && outcome.debugInfo.names.empty());
        return 0;
    }
    CheckRoutines(outcome.debugInfo, outcome.commands);
    CheckNames(outcome.debugInfo, static_cast<int32_t>(outcome.commands.size()));
    CheckOperands(outcome.debugInfo, outcome.commands);
    CheckStatementStarts(outcome.debugInfo, outcome.commands);
    return 0;
}
