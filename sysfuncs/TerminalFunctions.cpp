// Terminal input and output: печать, печатьмс, печатькс, ввод, вводмс.
#include <limits>

#include "Arguments.h"
#include "SystemFunctions.h"
#include "vm/CVMArray.h"
#include "vm/CVirtualMachine.h"

namespace {

// Leading blanks, an optional sign, then decimal digits up to the first other character; digits
// beyond 32 bits wrap like integer constants. Text without digits gives 0.
int32_t ParseInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The line an input function reads, taken while its argument count is still on the stack and then
// removed: a terminal that has no line yet leaves the call undone (CVirtualMachine::
// WaitForInputLine), so nothing may change before. A wrong count raises what it always did.
std::string InputLineWithoutArguments(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    const bool noArguments = stack.GetCount() > 0 &&
                             stack.Peek(0).GetType() == ValueType::Integer &&
                             stack.Peek(0).Number() == 0;
    if (!noArguments)
        ExpectArgumentCount(stack, 0, msg::kNoParametersExpected); // raises
    std::string line = machine.WaitForInputLine();
    stack.Pop();
    return line;
}

} // namespace

namespace sysfuncs {

void Print(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    ExpectArgumentCount(stack, 1, msg::kOneParameterExpected);
    std::string text;
    stack.Pop().Format(text);
    text += ' ';
    machine.Terminal().AppendOutput(text);
    stack.Push(CValue());
}

void PrintChars(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    ExpectArgumentCount(stack, 1, msg::kOneParameterExpected);
    const CValue value = stack.Pop();
    const CVMArray* array = value.AsArray();
    if (array->GetDimCount() != 1)
        ThrowRunTime(msg::kOneDimensionalArrayExpected);
    // The whole text is built before anything is printed, so a bad element prints nothing.
    std::string text;
    text.reserve(static_cast<size_t>(array->GetElementCount()) + 1);
    for (int64_t i = 0; i < array->GetElementCount(); ++i) {
        const CValue& element = array->Element(i);
        if (element.GetType() != ValueType::Empty32)
            text += static_cast<char>(element.AsInteger() & 0xFF);
    }
    text += ' ';
    machine.Terminal().AppendOutput(text);
    stack.Push(CValue());
}

void NewLine(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    ExpectArgumentCount(stack, 0, msg::kNoParametersExpected);
    machine.Terminal().NewOutputLine();
    stack.Push(CValue());
}

void Input(CVirtualMachine& machine) {
    const int32_t value = ParseInteger(InputLineWithoutArguments(machine));
    machine.Stack().Push(CValue::Integer(value));
}

void InputChars(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    const std::string line = InputLineWithoutArguments(machine);
    if (line.empty()) {
        stack.Push(CValue());
        return;
    }
    if (line.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        ThrowRunTime(msg::kNotEnoughMemory); // no size to give it; the heap refuses shorter ones
    stack.Push(CValue::Integer(static_cast<int32_t>(line.size())));
    stack.Push(CValue::Integer(1));
    NewArray(machine); // takes the two, pushes the array
    CVMArray* array = stack.Peek(0).ArrayPointer();
    for (size_t i = 0; i < line.size(); ++i)
        array->ElementForStore(static_cast<int64_t>(i)) =
            CValue::Integer(static_cast<signed char>(line[i]));
}

} // namespace sysfuncs
