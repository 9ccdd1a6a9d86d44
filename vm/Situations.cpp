// The situation search: unwinding the stack to the innermost handler record for a situation.
#include "CVirtualMachine.h"
#include "ESituation.h"

void ThrowDivisionByZero() {
    throw ESituation(CValue(ValueType::Situation, kDivisionByZero));
}

void CVirtualMachine::SearchSituation(const CValue& situation) {
    while (stack.GetCount() > 0) {
        CValue candidate = stack.Pop();
        if (candidate.GetType() != ValueType::Situation)
            continue;
        candidate.Equal(situation); // a thrown value of another tag is a type mismatch
        if (candidate.Number() != 0) {
            pc = stack.Pop().AsLabel();
            stack.SetFrame(stack.Pop().AsInteger());
            return;
        }
    }
    ThrowRunTime(msg::kUncaughtSituation,
                 {CRunTimeDetail::Kind::Situation, situation.Number(), 0, 0, 0});
}
