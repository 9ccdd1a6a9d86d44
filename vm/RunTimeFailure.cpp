#include "RunTimeFailure.h"

#include "CVirtualMachine.h"
#include "ESituation.h"
#include "text/Cp1251.h"

namespace {

// The index of the failing command: the one before pc, where every engine leaves pc after an
// error, when it is the command the machine reports; -1 otherwise.
int32_t FailingIndex(const CVirtualMachine& machine) {
    const int32_t at = machine.GetPc() - 1;
    if (at < 0 || at >= machine.GetCodeCount())
        return -1;
    const CVMCommand& command = machine.GetCode()[size_t(at)];
    const CVMCommand& current = machine.GetCurrent();
    return command.opcode == current.opcode && command.line == current.line ? at : -1;
}

// The name of the variable or parameter the commands load an array from just before they index
// it (the compiler's only way to reach an element), the innermost one visible there.
std::string ArrayName(const CVirtualMachine& machine, int32_t failing) {
    if (failing < 1)
        return "";
    const CVMCommand& load = machine.GetCode()[size_t(failing - 1)];
    const ValueType type = load.operand.GetType();
    if (load.opcode != Opcode::Load ||
        (type != ValueType::Reference && type != ValueType::Parameter))
        return "";
    std::string name;
    for (const CDebugName& candidate : machine.GetDebugInfo().names)
        if (candidate.place.GetType() == type &&
            candidate.place.Number() == load.operand.Number() && candidate.VisibleAt(failing - 1))
            name = candidate.name; // later ones are declared inside earlier ones
    return name;
}

std::string SituationName(const CVirtualMachine& machine, int32_t number) {
    if (number == kDivisionByZero)
        return "делнаноль"_cp;
    const auto& names = machine.GetDebugInfo().situations;
    const int64_t at = int64_t{number} - kFirstDeclaredSituation;
    return at >= 0 && at < static_cast<int64_t>(names.size()) ? names[size_t(at)] : "";
}

} // namespace

CRunTimeFailure FailureOf(const CVirtualMachine& machine, const ERunTime& error) {
    CRunTimeFailure failure{error.message, error.detail, machine.GetCurrent(), "", ""};
    switch (error.detail.kind) {
    case CRunTimeDetail::Kind::Index:
    case CRunTimeDetail::Kind::IndexCount:
        failure.arrayName = ArrayName(machine, FailingIndex(machine));
        break;
    case CRunTimeDetail::Kind::Situation:
        failure.situationName = SituationName(machine, error.detail.value);
        break;
    case CRunTimeDetail::Kind::Memory:
    case CRunTimeDetail::Kind::None: break;
    }
    return failure;
}
