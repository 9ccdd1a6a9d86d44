// Every opcode on the operand tags it accepts and on those it refuses, on the three engines, in
// each shape the native code has a path for: inside a straight run (its inputs constants, copies
// of variables, or integers in registers), at the start of a run (its inputs in their cells),
// alone between two calls (its own code, outside every run), and after a bail (a failing check
// earlier in its run hands the rest of the run to the commands' own code). The engines must end
// alike: output, error, stack, pc, frame, current command, memory, and the arrays the machine
// made that a collection leaves, with their bytes and references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "support/EngineRuns.h"
#include "vm/native/CStraightRuns.h"

using namespace assembly;

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaN32 = std::numeric_limits<float>::quiet_NaN();

// The cells of every program.
constexpr int32_t kResult = 0; // what the command left on the stack, stored after it
constexpr int32_t kInputs = 1; // the command's inputs, one cell each, for the shapes that load them
constexpr int32_t kCell = 20;  // a variable the command reads or writes
constexpr int32_t kFollow = 21;  // 1 when control went on after the command, 2 at the skip target
constexpr int32_t kVector = 200; // [7, 2.5, пусто32, the matrix]
constexpr int32_t kMatrix = 201; // 2 x 3: 0 1 2 / 3 4 5
constexpr int32_t kHolder = 202; // [the vector, itself]: a cycle
constexpr int32_t kReal = 203;   // 1.0, which a run takes for an integer, and bails
// Label and function operands resolved where a program is built.
constexpr int32_t kToSkip = -1000;     // past what follows the command
constexpr int32_t kToIdentity = -1001; // a routine that returns its one argument
constexpr int32_t kOutOfCode = 9999;

// One of the command's inputs: a value, or the array in one of the cells above.
struct CInput {
    CValue value;
    int32_t cell = -1;
    bool constant = false; // pushed as a constant in every shape, as an indexing's count is
};
CInput V(const CValue& v) {
    return {v};
}
CInput A(int32_t cell) {
    return {CValue(), cell};
}
// The number of indices.
CInput K(int32_t n) {
    return {I(n), -1, true};
}

struct CCase {
    std::string name;
    std::vector<CInput> inputs; // pushed in order, the last on top
    CVMCommand command;
    std::optional<CInput> cell = std::nullopt; // kCell's value before the command
    bool literal = false; // the operand is an array of the code, made with the program
    int32_t below = 0;    // values pushed below the inputs, to fill the stack
};

enum class Shape { Constants, Cells, Registers, RunStart, Alone, AfterBail };
constexpr Shape kShapes[] = {Shape::Constants, Shape::Cells, Shape::Registers,
                             Shape::RunStart,  Shape::Alone, Shape::AfterBail};
const char* ShapeName(Shape s) {
    static const char* const kNames[] = {"in a run, constants", "in a run, variables",
                                         "in a run, registers", "at a run's start",
                                         "alone between calls", "after a bail"};
    return kNames[static_cast<int>(s)];
}

// --- the programs ---

void PushInput(std::vector<CVMCommand>& code, const CInput& input) {
    code.push_back(input.cell >= 0 ? C(Opcode::Load, Ref(input.cell))
                                   : C(Opcode::Push, input.value));
}

void NewArray(std::vector<CVMCommand>& code, int32_t cell, std::vector<int32_t> dims) {
    for (int32_t d : dims)
        code.push_back(C(Opcode::Push, I(d)));
    code.push_back(C(Opcode::Push, I(static_cast<int32_t>(dims.size()))));
    code.push_back(C(Opcode::Call, Sys(&SysNewArray)));
    code.push_back(C(Opcode::Store, Ref(cell)));
}

void StoreElement(std::vector<CVMCommand>& code, int32_t cell, std::vector<int32_t> indices,
                  const CInput& value) {
    for (int32_t index : indices)
        code.push_back(C(Opcode::Push, I(index)));
    code.push_back(C(Opcode::Push, I(static_cast<int32_t>(indices.size()))));
    PushInput(code, value);
    code.push_back(C(Opcode::Load, Ref(cell)));
    code.push_back(C(Opcode::StoreArr));
}

// The arrays, the real that makes runs bail, the inputs in their cells and kCell's value.
void Prologue(std::vector<CVMCommand>& code, const CCase& c) {
    NewArray(code, kVector, {4});
    NewArray(code, kMatrix, {2, 3});
    NewArray(code, kHolder, {2});
    StoreElement(code, kVector, {0}, V(I(7)));
    StoreElement(code, kVector, {1}, V(R(2.5)));
    StoreElement(code, kVector, {3}, A(kMatrix));
    for (int32_t i = 0; i < 6; ++i)
        StoreElement(code, kMatrix, {i / 3, i % 3}, V(I(i)));
    StoreElement(code, kHolder, {0}, A(kVector));
    StoreElement(code, kHolder, {1}, A(kHolder));
    code.push_back(C(Opcode::Push, R(1.0)));
    code.push_back(C(Opcode::Store, Ref(kReal)));
    if (c.cell) {
        PushInput(code, *c.cell);
        code.push_back(C(Opcode::Store, Ref(kCell)));
    }
    for (size_t k = 0; k < c.inputs.size(); ++k) {
        PushInput(code, c.inputs[k]);
        code.push_back(C(Opcode::Store, Ref(kInputs + static_cast<int32_t>(k))));
    }
    code.push_back(C(Opcode::Jump, Lab(static_cast<int32_t>(code.size()) + 1))); // a run ends
}

void Inputs(std::vector<CVMCommand>& code, const CCase& c, Shape shape) {
    for (int32_t n = 0; n < c.below; ++n)
        code.push_back(C(Opcode::Push, I(n)));
    for (size_t k = 0; k < c.inputs.size(); ++k) {
        const CInput& input = c.inputs[k];
        if (shape == Shape::Constants || input.constant) {
            PushInput(code, input);
            continue;
        }
        code.push_back(C(Opcode::Load, Ref(kInputs + static_cast<int32_t>(k))));
        if (shape == Shape::Registers && input.cell < 0 &&
            input.value.GetType() == ValueType::Integer) {
            code.push_back(C(Opcode::Neg));
            code.push_back(C(Opcode::Neg));
        }
    }
}

// A call that leaves the stack as it was: the top's tag decides which.
void Break(std::vector<CVMCommand>& code, const CCase& c) {
    const ValueType top = c.inputs.empty() || c.inputs.back().cell >= 0
                              ? ValueType::Array
                              : c.inputs.back().value.GetType();
    if (c.inputs.empty()) { // a value the command then finds below its own
        code.push_back(C(Opcode::Push, I(0)));
        code.push_back(C(Opcode::Call, Sys(&SysNewLine)));
    } else if (top == ValueType::Integer) {
        code.push_back(C(Opcode::Call, Sys(&SysRoundToInteger)));
    } else if (top == ValueType::Real64 || top == ValueType::Real32) {
        code.push_back(C(Opcode::Call, Sys(&SysToReal)));
    } else {
        code.push_back(C(Opcode::Push, I(1)));
        code.push_back(C(Opcode::Call, Fn(kToIdentity)));
    }
}

CValue Resolved(const CValue& operand, int32_t skip, int32_t identity) {
    const ValueType tag = operand.GetType();
    if (tag != ValueType::Label && tag != ValueType::Function)
        return operand;
    if (operand.Number() == kToSkip)
        return CValue(tag, skip);
    if (operand.Number() == kToIdentity)
        return CValue(tag, identity);
    return operand;
}

// An array of the code for a literal operand; the machine's heap does not hold it.
CValue LiteralArray() {
    CVMStack stack(4);
    stack.Push(I(3));
    stack.Push(I(1));
    new CVMArray(stack); // pushes itself
    CValue array = stack.Pop();
    array.AsArray()->Element(0) = I(5);
    return array;
}

struct CProgram {
    std::vector<CVMCommand> code;
    int32_t command = 0; // where the case's command lies
};

CProgram Build(const CCase& c, Shape shape) {
    CProgram p;
    std::vector<CVMCommand>& code = p.code;
    Prologue(code, c);
    Inputs(code, c, shape);
    if (shape == Shape::RunStart || shape == Shape::Alone)
        Break(code, c);
    if (shape == Shape::AfterBail) {
        code.push_back(C(Opcode::Load, Ref(kReal)));
        code.push_back(C(Opcode::Neg));
        code.push_back(C(Opcode::Store, Ref(kReal)));
    }
    p.command = static_cast<int32_t>(code.size());
    code.push_back(c.command);
    if (c.literal)
        code.back().operand = LiteralArray();
    if (shape == Shape::Alone) // keeps a number whole, and stops at anything else
        code.push_back(C(Opcode::Call, Sys(&SysToReal)));
    const auto op = static_cast<int32_t>(c.command.opcode);
    if (op >= 0 && op < kOpcodeCount && StackEffect(c.command.opcode).pushes == 1)
        code.push_back(C(Opcode::Store, Ref(kResult)));
    code.push_back(C(Opcode::Push, I(1)));
    code.push_back(C(Opcode::Store, Ref(kFollow)));
    code.push_back(C(Opcode::End));
    const auto skip = static_cast<int32_t>(code.size());
    code.push_back(C(Opcode::Push, I(2)));
    code.push_back(C(Opcode::Store, Ref(kFollow)));
    code.push_back(C(Opcode::End));
    const auto identity = static_cast<int32_t>(code.size());
    code.push_back(C(Opcode::Assert, I(1)));
    code.push_back(C(Opcode::Load, Par(0)));
    code.push_back(C(Opcode::Ret, I(1)));
    for (CVMCommand& command : code)
        command.operand = Resolved(command.operand, skip, identity);
    for (size_t i = 0; i < code.size(); ++i)
        code[i].line = static_cast<int32_t>(i) + 1;
    return p;
}

// Whether command i lies in one of the program's straight runs.
bool InRun(const CProgram& p, int32_t i) {
    const native::CStraightRuns runs(p.code.data(), static_cast<int32_t>(p.code.size()));
    for (int32_t first = 0; first <= i; ++first)
        if (runs.Starts(first) && i < runs.End(first))
            return true;
    return false;
}

// --- the values ---

CValue Empty64() {
    return CValue(ValueType::Empty64);
}

// One value of every tag, the vector for the arrays.
std::vector<CInput> OneOfEachTag() {
    return {V(CValue::Set64(0x1F)),
            V(R(2.5)),
            V(F(1.5f)),
            V(I(7)),
            V(E()),
            V(Empty64()),
            V(Sys(&SysPrint)),
            V(Fn(3)),
            V(Lab(2)),
            A(kVector),
            V(Ref(5)),
            V(Par(0)),
            V(Sit(0)),
            V(Typ(3))};
}

std::string TagName(const CInput& input) {
    return input.cell >= 0 ? "array" : ValueTypeKind(static_cast<int32_t>(input.value.GetType()));
}

// --- the tables ---

using CPair = std::pair<CInput, CInput>;

// Left and right operands: the integers' edges and signs, equal and unequal numbers, the reals'
// zeros and not-a-number; every other tag; and tags that differ.
std::vector<CPair> OperandPairs() {
    std::vector<CPair> pairs;
    const std::pair<int32_t, int32_t> integers[] = {{2, 2},
                                                    {2, 3},
                                                    {3, 2},
                                                    {-1, 0},
                                                    {0, -1},
                                                    {0, 0},
                                                    {7, -2},
                                                    {-7, 2},
                                                    {-7, -2},
                                                    {kIntMin, -1},
                                                    {kIntMax, 1},
                                                    {kIntMin, 1},
                                                    {65536, 65536},
                                                    {1, 0},
                                                    {0, 5},
                                                    {kIntMin, kIntMax},
                                                    {kIntMax, kIntMin},
                                                    {-5, -5}};
    for (const auto& [a, b] : integers)
        pairs.push_back({V(I(a)), V(I(b))});
    const std::pair<double, double> reals[] = {{1.5, 2.25}, {2.0, 2.0},  {2.5, -1.0},
                                               {0.0, -0.0}, {kNaN, 1.0}, {1.0, kNaN},
                                               {1.0, 0.0},  {0.0, 0.0},  {-3.0, 2.0}};
    for (const auto& [a, b] : reals)
        pairs.push_back({V(R(a)), V(R(b))});
    const std::pair<float, float> singles[] = {{1.5f, 3.0f},     {16777216.0f, 1.0f}, {-0.0f, 0.0f},
                                               {kNaN32, kNaN32}, {2.0f, 2.0f},        {1.0f, 0.0f},
                                               {0.0f, 2.0f}};
    for (const auto& [a, b] : singles)
        pairs.push_back({V(F(a)), V(F(b))});
    for (const CInput& v : OneOfEachTag())
        if (v.cell >= 0 ||
            !(v.value.GetType() == ValueType::Integer || v.value.GetType() == ValueType::Real64 ||
              v.value.GetType() == ValueType::Real32))
            pairs.push_back({v, v});
    pairs.push_back({A(kVector), A(kMatrix)});
    pairs.push_back({V(Sit(100)), V(Sit(101))});
    pairs.push_back({V(Typ(3)), V(Typ(9))});
    pairs.push_back({V(CValue::Set64(1)), V(CValue::Set64(2))});
    // tags that differ
    const CPair mismatches[] = {
        {V(I(1)), V(R(1.0))},    {V(R(1.0)), V(I(1))},  {V(R(1.0)), V(F(1.0f))},
        {V(F(1.0f)), V(R(1.0))}, {V(I(0)), V(Sit(0))},  {V(Sit(0)), V(I(0))},
        {V(I(0)), V(E())},       {A(kVector), V(I(1))}, {V(I(1)), A(kVector)},
        {V(Typ(3)), V(I(3))},    {V(I(3)), V(Typ(3))}};
    pairs.insert(pairs.end(), std::begin(mismatches), std::end(mismatches));
    return pairs;
}

std::vector<CCase> BinaryCases() {
    const Opcode operations[] = {Opcode::Add,   Opcode::Sub, Opcode::Mul,  Opcode::Div,
                                 Opcode::Le,    Opcode::Ge,  Opcode::Less, Opcode::Greater,
                                 Opcode::Equal, Opcode::Ne,  Opcode::And,  Opcode::Or};
    std::vector<CCase> cases;
    const std::vector<CPair> pairs = OperandPairs();
    for (Opcode op : operations) {
        for (const auto& [left, right] : pairs)
            cases.push_back({std::string(OpcodeName(static_cast<int32_t>(op))) + " " +
                                 cp1251::ToUtf8(left.cell >= 0 ? "array" : left.value.ToString()) +
                                 ", " +
                                 cp1251::ToUtf8(right.cell >= 0 ? "array" : right.value.ToString()),
                             {left, right},
                             C(op)});
        // too few values on the stack
        cases.push_back({std::string(OpcodeName(static_cast<int32_t>(op))) + " of one value",
                         {V(I(1))},
                         C(op)});
        cases.push_back(
            {std::string(OpcodeName(static_cast<int32_t>(op))) + " of nothing", {}, C(op)});
    }
    return cases;
}

// Neg and Not of every tag and of the numbers' edges; Type and Double of every tag.
std::vector<CCase> UnaryCases() {
    std::vector<CInput> values = OneOfEachTag();
    for (int32_t n : {kIntMin, -5, -1, 0, 1, kIntMax})
        values.push_back(V(I(n)));
    for (double x : {-0.0, 0.0, kNaN, -2.0})
        values.push_back(V(R(x)));
    for (float x : {0.0f, -3.5f})
        values.push_back(V(F(x)));
    std::vector<CCase> cases;
    for (Opcode op : {Opcode::Neg, Opcode::Not, Opcode::Type, Opcode::Double}) {
        const std::string name = OpcodeName(static_cast<int32_t>(op));
        for (const CInput& v : values)
            cases.push_back({name + " " + TagName(v), {v}, C(op)});
        cases.push_back({name + " of nothing", {}, C(op)});
    }
    return cases;
}

std::vector<CCase> DataCases() {
    std::vector<CCase> cases;
    for (const CInput& v : OneOfEachTag()) {
        const std::string tag = TagName(v);
        if (v.cell < 0) {
            cases.push_back({"Push " + tag, {}, C(Opcode::Push, v.value)});
            if (v.value.GetType() != ValueType::Reference &&
                v.value.GetType() != ValueType::Parameter)
                cases.push_back({"Load of the constant " + tag, {}, C(Opcode::Load, v.value)});
        }
        cases.push_back({"Load of a variable holding " + tag, {}, C(Opcode::Load, Ref(kCell)), v});
        // a store into a variable holding an array releases it; one holding anything else
        for (const CInput& old : {V(I(1)), A(kMatrix)})
            cases.push_back({"Store of " + tag + " over " + TagName(old),
                             {v},
                             C(Opcode::Store, Ref(kCell)),
                             old});
        cases.push_back(
            {"Store of " + tag + " into a parameter", {V(I(1)), v}, C(Opcode::Store, Par(0))});
        cases.push_back(
            {"Store of " + tag + " into the parameter it was", {v}, C(Opcode::Store, Par(0))});
        cases.push_back({"Store of " + tag + " into a parameter holding an array",
                         {A(kMatrix), v},
                         C(Opcode::Store, Par(0))});
        cases.push_back({"Store of " + tag + " dropped", {v}, C(Opcode::Store, I(0))});
        cases.push_back({"Load of the parameter " + tag, {v, V(I(1))}, C(Opcode::Load, Par(0))});
    }
    cases.push_back({"Push of an array of the code", {}, C(Opcode::Push), std::nullopt, true});
    cases.push_back({"Load of an array of the code", {}, C(Opcode::Load), std::nullopt, true});
    cases.push_back({"Load of a variable beyond the memory", {}, C(Opcode::Load, Ref(256))});
    cases.push_back({"Load of a negative variable", {}, C(Opcode::Load, Ref(-1))});
    cases.push_back({"Load of the last variable", {}, C(Opcode::Load, Ref(255))});
    cases.push_back({"Store beyond the memory", {V(I(1))}, C(Opcode::Store, Ref(256))});
    cases.push_back({"Store into a negative variable", {V(I(1))}, C(Opcode::Store, Ref(-1))});
    cases.push_back({"Store of nothing", {}, C(Opcode::Store, Ref(kCell))});
    cases.push_back({"Store dropped of nothing", {}, C(Opcode::Store, E())});
    for (int32_t index : {1, 2, 5, -1, 255}) {
        const std::string n = std::to_string(index);
        cases.push_back({"Load of the parameter " + n,
                         {V(I(10)), V(R(2.5)), A(kVector)},
                         C(Opcode::Load, Par(index))});
        cases.push_back({"Store into the parameter " + n,
                         {V(I(10)), V(R(2.5)), V(I(3))},
                         C(Opcode::Store, Par(index))});
    }
    // a variable stored into itself, an array, while the run holds a copy of it
    cases.push_back({"Store of a variable's array into itself",
                     {A(kCell)},
                     C(Opcode::Store, Ref(kCell)),
                     A(kVector)});
    return cases;
}

// The label operands: the skip target, beyond the code, and other tags.
std::vector<CValue> Labels() {
    return {Lab(kToSkip), Lab(kOutOfCode), Lab(-1), I(1), E(), Fn(kToSkip)};
}

std::vector<CCase> ControlCases() {
    std::vector<CCase> cases;
    for (const CValue& label : Labels()) {
        const std::string to = cp1251::ToUtf8(label.ToString());
        cases.push_back({"Jump to " + to, {}, C(Opcode::Jump, label)});
        for (const CInput& v : OneOfEachTag())
            cases.push_back({"Cond to " + to + " on " + TagName(v), {v}, C(Opcode::Cond, label)});
        for (int32_t n : {0, 1, -1, kIntMin})
            cases.push_back(
                {"Cond to " + to + " on " + std::to_string(n), {V(I(n))}, C(Opcode::Cond, label)});
        cases.push_back({"Handle for " + to, {V(Sit(0))}, C(Opcode::Handle, label)});
    }
    cases.push_back({"Cond of nothing", {}, C(Opcode::Cond, Lab(kToSkip))});

    // calls: of the routine that returns its argument, of a system function, of anything else
    for (const CInput& v : OneOfEachTag()) {
        const std::string tag = TagName(v);
        cases.push_back({"Call returning " + tag, {v, V(I(1))}, C(Opcode::Call, Fn(kToIdentity))});
        cases.push_back({"Call printing " + tag, {v, V(I(1))}, C(Opcode::Call, Sys(&SysPrint))});
        cases.push_back(
            {"Call of the count " + tag, {V(I(1)), v}, C(Opcode::Call, Fn(kToIdentity))});
        if (v.cell < 0 && v.value.GetType() != ValueType::Function &&
            v.value.GetType() != ValueType::SystemFunction)
            cases.push_back({"Call of " + tag, {V(I(0))}, C(Opcode::Call, v.value)});
        cases.push_back({"Handle of " + tag, {v}, C(Opcode::Handle, Lab(kToSkip))});
        cases.push_back({"StopHandle of " + tag, {v, V(I(0)), v}, C(Opcode::StopHandle)});
        cases.push_back({"Throw to a record of " + tag,
                         {V(I(0)), V(Lab(kToSkip)), v},
                         C(Opcode::Throw, Sit(0))});
        cases.push_back({"Throw of " + tag,
                         {V(I(0)), V(Lab(kToSkip)), V(Sit(0))},
                         C(Opcode::Throw, v.cell >= 0 ? Sit(1) : v.value)});
        // a return: the argument, the count, the frame base, the label, the result
        cases.push_back({"Ret of " + tag,
                         {V(I(7)), V(I(1)), V(I(0)), V(Lab(kToSkip)), v},
                         C(Opcode::Ret, I(1))});
        cases.push_back({"Ret with the argument " + tag,
                         {v, V(I(1)), V(I(0)), V(Lab(kToSkip)), V(I(4))},
                         C(Opcode::Ret, I(1))});
        cases.push_back(
            {"Ret to " + tag, {V(I(7)), V(I(1)), V(I(0)), v, V(I(4))}, C(Opcode::Ret, I(1))});
        cases.push_back({"Ret with the frame " + tag,
                         {V(I(7)), V(I(1)), v, V(Lab(kToSkip)), V(I(4))},
                         C(Opcode::Ret, I(1))});
        cases.push_back({"Ret with the count " + tag,
                         {V(I(7)), v, V(I(0)), V(Lab(kToSkip)), V(I(4))},
                         C(Opcode::Ret, I(1))});
        cases.push_back(
            {"Assert of the count " + tag, {v, V(I(0)), V(Lab(0))}, C(Opcode::Assert, I(2))});
        cases.push_back({"Assert of " + tag,
                         {V(I(2)), V(I(0)), V(Lab(0))},
                         C(Opcode::Assert, v.cell >= 0 ? I(9) : v.value)});
    }
    cases.push_back({"Call of a routine with too few arguments",
                     {V(I(4)), V(I(2))},
                     C(Opcode::Call, Fn(kToIdentity))});
    cases.push_back({"Call beyond the code", {V(I(0))}, C(Opcode::Call, Fn(kOutOfCode))});
    cases.push_back({"Call of no system function",
                     {V(I(0))},
                     C(Opcode::Call, Sys(static_cast<const CSystemFunction*>(nullptr)))});
    cases.push_back({"Call printing with two arguments",
                     {V(I(1)), V(I(2)), V(I(2))},
                     C(Opcode::Call, Sys(&SysPrint))});
    cases.push_back({"Throw uncaught", {}, C(Opcode::Throw, Sit(100))});
    cases.push_back({"Throw past another situation's record",
                     {V(I(0)), V(Lab(kToSkip)), V(Sit(0))},
                     C(Opcode::Throw, Sit(100))});
    cases.push_back({"StopHandle of too few", {V(I(0)), V(I(0))}, C(Opcode::StopHandle)});
    for (int32_t n : {0, 2, 3, 64, 65, -1}) {
        std::vector<CInput> frame;
        for (int32_t a = 0; a < std::max(n, 0); ++a)
            frame.push_back(V(I(a)));
        for (const CInput& v : {V(I(std::max(n, 0))), V(I(0)), V(Lab(kToSkip)), V(R(1.5))})
            frame.push_back(v);
        cases.push_back({"Ret of " + std::to_string(n), frame, C(Opcode::Ret, I(n))});
        cases.push_back({"Ret of " + std::to_string(n) + " by the count 1",
                         {V(I(9)), V(I(1)), V(I(0)), V(Lab(kToSkip)), V(I(4))},
                         C(Opcode::Ret, I(n))});
    }
    cases.push_back({"Ret of arrays",
                     {A(kVector), A(kMatrix), V(I(2)), V(I(0)), V(Lab(kToSkip)), A(kHolder)},
                     C(Opcode::Ret, I(2))});
    cases.push_back({"Ret beyond the code",
                     {V(I(7)), V(I(1)), V(I(0)), V(Lab(kOutOfCode)), V(I(4))},
                     C(Opcode::Ret, I(1))});
    cases.push_back({"Ret with the operand empty",
                     {V(I(7)), V(I(1)), V(I(0)), V(Lab(kToSkip)), V(I(4))},
                     C(Opcode::Ret, E())});
    cases.push_back({"Ret of too few", {V(Lab(kToSkip)), V(I(4))}, C(Opcode::Ret, I(0))});
    cases.push_back(
        {"Assert of a mismatch", {V(I(3)), V(I(0)), V(Lab(0))}, C(Opcode::Assert, I(2))});
    cases.push_back({"Assert of too few", {V(I(0)), V(Lab(0))}, C(Opcode::Assert, I(0))});
    cases.push_back({"End", {V(I(1))}, C(Opcode::End)});
    cases.push_back(
        {"An opcode beyond the table", {V(I(1))}, C(static_cast<Opcode>(kOpcodeCount))});
    cases.push_back({"A negative opcode", {V(I(1))}, C(static_cast<Opcode>(-1))});
    return cases;
}

// Indexing: [indices..., count, array] and [indices..., count, value, array].
std::vector<CCase> ArrayCases() {
    struct CAt {
        const char* name;
        std::vector<CInput> indices; // with their count last
        int32_t array;
    };
    const CAt places[] = {
        {"vector[0]", {V(I(0)), K(1)}, kVector},
        {"vector[1]", {V(I(1)), K(1)}, kVector},
        {"vector[2]", {V(I(2)), K(1)}, kVector},
        {"vector[3]", {V(I(3)), K(1)}, kVector},
        {"vector[4]", {V(I(4)), K(1)}, kVector},
        {"vector[-1]", {V(I(-1)), K(1)}, kVector},
        {"vector[min]", {V(I(kIntMin)), K(1)}, kVector},
        {"vector[0, 0]", {V(I(0)), V(I(0)), K(2)}, kVector},
        {"vector[] counted by a real", {V(I(0)), V(R(1.0))}, kVector},
        {"vector[] counted by a label 1", {V(I(0)), V(Lab(1))}, kVector},
        {"vector[] counted as 0", {V(I(0)), K(0)}, kVector},
        {"vector[a real]", {V(R(0.0)), K(1)}, kVector},
        {"matrix[1, 2]", {V(I(1)), V(I(2)), K(2)}, kMatrix},
        {"matrix[0, 1]", {V(I(0)), V(I(1)), K(2)}, kMatrix},
        {"matrix[2, 0]", {V(I(2)), V(I(0)), K(2)}, kMatrix},
        {"matrix[0, 3]", {V(I(0)), V(I(3)), K(2)}, kMatrix},
        {"matrix[1]", {V(I(1)), K(1)}, kMatrix},
        {"matrix[-1, 0]", {V(I(-1)), V(I(0)), K(2)}, kMatrix},
        {"holder[0]", {V(I(0)), K(1)}, kHolder},
        {"holder[1]", {V(I(1)), K(1)}, kHolder},
        {"the count alone", {K(1)}, kVector},
    };
    std::vector<CCase> cases;
    for (const CAt& at : places) {
        std::vector<CInput> load = at.indices;
        load.push_back(A(at.array));
        cases.push_back({std::string("LoadArr ") + at.name, load, C(Opcode::LoadArr)});
        for (const CInput& v : OneOfEachTag()) {
            std::vector<CInput> store = at.indices;
            store.push_back(v);
            store.push_back(A(at.array));
            cases.push_back({std::string("StoreArr of ") + TagName(v) + " into " + at.name, store,
                             C(Opcode::StoreArr)});
        }
    }
    for (const CInput& v : {V(I(5)), V(E()), V(Lab(1))}) {
        cases.push_back({"LoadArr of " + TagName(v), {V(I(0)), K(1), v}, C(Opcode::LoadArr)});
        cases.push_back(
            {"StoreArr into " + TagName(v), {V(I(0)), K(1), V(I(1)), v}, C(Opcode::StoreArr)});
    }
    cases.push_back({"StoreArr of the matrix into itself",
                     {V(I(0)), V(I(0)), K(2), A(kMatrix), A(kMatrix)},
                     C(Opcode::StoreArr)});
    cases.push_back({"StoreArr of the holder into the matrix",
                     {V(I(1)), V(I(1)), K(2), A(kHolder), A(kMatrix)},
                     C(Opcode::StoreArr)});
    cases.push_back({"LoadArr of nothing", {}, C(Opcode::LoadArr)});
    cases.push_back({"StoreArr of nothing", {}, C(Opcode::StoreArr)});
    return cases;
}

// The commands that push, where the stack holds its most values, one fewer, or two fewer.
std::vector<CCase> FullStackCases() {
    const CCase pushes[] = {
        {"Push", {}, C(Opcode::Push, I(1))},
        {"Load of a variable's array", {}, C(Opcode::Load, Ref(kCell)), A(kVector)},
        {"Load of a parameter", {}, C(Opcode::Load, Par(3))},
        {"Double", {V(I(4))}, C(Opcode::Double)},
        {"Double of an array", {A(kVector)}, C(Opcode::Double)},
        {"Handle", {V(Sit(0))}, C(Opcode::Handle, Lab(kToSkip))},
        {"Call", {V(I(4)), V(I(1))}, C(Opcode::Call, Fn(kToIdentity))},
        {"LoadArr", {V(I(0)), K(1), A(kVector)}, C(Opcode::LoadArr)},
    };
    std::vector<CCase> cases;
    for (int32_t room : {0, 1, 2})
        for (CCase c : pushes) {
            // A call and a handler record grow the stack by two values, the rest by one at most.
            const bool two = c.command.opcode == Opcode::Handle || c.command.opcode == Opcode::Call;
            c.name += " with room for " + std::to_string(room);
            c.below = CVirtualMachine::kCells - 1 - room - static_cast<int32_t>(c.inputs.size()) -
                      (two ? 1 : 0);
            cases.push_back(c);
        }
    return cases;
}

// --- the comparison ---

// The engines' outcomes against the steps'; a failure names the case, the shape and the engine.
// Returns the engines that differ.
std::vector<std::string> Differences(const CCase& c, Shape shape) {
    const auto outcomes = engines::Run([&] { return Build(c, shape).code; });
    EXPECT_TRUE(outcomes.has_value()) << c.name << ", " << ShapeName(shape) << ": no end";
    std::vector<std::string> differ;
    if (!outcomes)
        return differ;
    const CMachineOutcome& stepped = (*outcomes)[0];
    for (size_t i = 0; i < outcomes->size(); ++i) {
        const CMachineOutcome& o = (*outcomes)[i];
        if (!(o == stepped) || !o.audit.empty())
            differ.push_back(std::string(engines::kNames[i]) + ": " + o.Describe());
    }
    if (!differ.empty())
        differ.insert(differ.begin(), "steps: " + stepped.Describe());
    return differ;
}

void ExpectAlike(const std::vector<CCase>& cases) {
    ASSERT_FALSE(cases.empty());
    int failures = 0;
    for (const CCase& c : cases) {
        for (Shape shape : kShapes) {
            const std::vector<std::string> differ = Differences(c, shape);
            if (differ.empty())
                continue;
            std::string text;
            for (const std::string& d : differ)
                text += d;
            ADD_FAILURE() << c.name << ", " << ShapeName(shape) << ":\n" << text;
            if (++failures == 20)
                return; // enough to go on
        }
    }
}

TEST(EngineTables, ArithmeticComparisonsAndLogic) {
    ExpectAlike(BinaryCases());
}

TEST(EngineTables, NegNotTypeAndDouble) {
    ExpectAlike(UnaryCases());
}

TEST(EngineTables, PushLoadAndStore) {
    ExpectAlike(DataCases());
}

TEST(EngineTables, JumpsCallsReturnsSituationsAndTheRest) {
    ExpectAlike(ControlCases());
}

TEST(EngineTables, Indexing) {
    ExpectAlike(ArrayCases());
}

TEST(EngineTables, PushesWhereTheStackIsFull) {
    ExpectAlike(FullStackCases());
}

// Every opcode of the table is the command of cases above, on the three engines: a new one
// without cases fails here.
TEST(EngineTables, EveryOpcodeHasItsCases) {
    std::vector<int> cases(static_cast<size_t>(kOpcodeCount), 0);
    for (const std::vector<CCase>& table :
         {BinaryCases(), UnaryCases(), DataCases(), ControlCases(), ArrayCases(), FullStackCases()})
        for (const CCase& c : table)
            if (IsKnownOpcode(c.command.opcode))
                ++cases[static_cast<size_t>(c.command.opcode)];
    for (int32_t op = 0; op < kOpcodeCount; ++op)
        EXPECT_GT(cases[static_cast<size_t>(op)], 0) << OpcodeName(op);
}

// The shapes are what they say: alone, the command belongs to no run; in a run, an integer
// operation does.
TEST(EngineTables, TheShapesPlaceTheCommandInARunOrOutside) {
    for (const CCase& c : BinaryCases()) {
        if (c.inputs.size() != 2)
            continue;
        const bool integers = c.inputs[0].cell < 0 && c.inputs[1].cell < 0 &&
                              c.inputs[0].value.GetType() == ValueType::Integer &&
                              c.inputs[1].value.GetType() == ValueType::Integer;
        for (Shape shape : kShapes) {
            const CProgram p = Build(c, shape);
            if (shape == Shape::Alone) {
                EXPECT_FALSE(InRun(p, p.command)) << c.name;
            } else if (integers) {
                EXPECT_TRUE(InRun(p, p.command)) << c.name << ", " << ShapeName(shape);
            }
        }
    }
}

} // namespace
