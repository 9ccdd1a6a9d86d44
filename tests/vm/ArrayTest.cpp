#include <gtest/gtest.h>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"
#include "vm/CVMArray.h"

using namespace assembly;

namespace {

// Pushes the sizes in order, then how many there are, as the constructor expects them.
CValue MakeArray(CVMStack& stack, std::initializer_list<int32_t> sizes) {
    for (int32_t size : sizes)
        stack.Push(I(size));
    stack.Push(I(static_cast<int32_t>(sizes.size())));
    // The pointer is not kept: the constructor pushes a value that owns a reference, and popping
    // it hands that reference to the caller. Nothing deletes the array by hand.
    new CVMArray(stack);
    return stack.Pop();
}

TEST(Arrays, ElementsAreStoredRowByRow) {
    CVMStack stack(32);
    CValue a = MakeArray(stack, {2, 3});
    CVMArray* array = a.AsArray();
    EXPECT_EQ(array->GetElementCount(), 6);
    EXPECT_EQ(array->GetDimCount(), 2);
    EXPECT_EQ(array->GetDim(0), 2);
    EXPECT_EQ(array->GetDim(1), 3);
    for (int64_t i = 0; i < 6; ++i) {
        // A new element is empty until it is assigned.
        EXPECT_EQ(array->Element(i).ToString(), "пусто32"_cp);
        array->Element(i) = I(static_cast<int32_t>(i));
    }
    struct {
        // The offset is i * 3 + j for sizes 2 and 3: indices 1 and 2 give 1 * 3 + 2 = 5. Each
        // element holds its own offset, so the value read back names the place that was reached.
        int32_t i, j, offset;
    } const cases[] = {{1, 2, 5}, {1, 0, 3}, {0, 0, 0}, {0, 2, 2}};
    for (const auto& c : cases) {
        stack.Push(I(c.i));
        stack.Push(I(c.j));
        stack.Push(I(2));
        EXPECT_EQ(array->ElementAt(stack).AsInteger(), c.offset);
        // A successful access takes both indices and their number off the stack.
        EXPECT_EQ(stack.GetCount(), 0);
    }
}

TEST(Arrays, Refusals) {
    CVMStack stack(32);
    const auto make = [&](std::initializer_list<int32_t> sizes) {
        return ErrorOf([&] { MakeArray(stack, sizes); });
    };
    EXPECT_EQ(make({0}), msg::kDimensionExpected);
    EXPECT_EQ(make({-1}), msg::kDimensionExpected);
    EXPECT_EQ(make({3, 0}), msg::kDimensionExpected);
    // The product is 2^32, which would wrap to 0 in 32 bits. The next one, 2^27, fits in 32 bits
    // and is refused all the same.
    EXPECT_EQ(make({65536, 65536}), msg::kNotEnoughMemory);
    EXPECT_EQ(make({8192, 8192, 2}), msg::kNotEnoughMemory);
    stack.Reset();
    stack.Push(I(-3)); // a negative number of dimensions
    EXPECT_EQ(ErrorOf([&] { new CVMArray(stack); }), msg::kDimensionExpected);
    stack.Reset();
    // A whole-valued real is still no integer, so the type is refused and not converted.
    stack.Push(R(2.0));
    stack.Push(I(1));
    EXPECT_EQ(ErrorOf([&] { new CVMArray(stack); }), msg::kIntegerExpected);
    stack.Reset();

    CValue a = MakeArray(stack, {4});
    // two indices on one dimension: refused before any index is looked at
    stack.Push(R(9.9));
    stack.Push(I(99));
    stack.Push(I(2));
    EXPECT_EQ(ErrorOf([&] { a.AsArray()->ElementAt(stack); }), msg::kWrongIndexCount);
    // Only the number of indices was taken; the two indices are still on the stack.
    EXPECT_EQ(stack.GetCount(), 2);
    stack.Reset();
    // The nearest indices outside the valid range 0 to 3.
    for (int32_t index : {-1, 4}) {
        stack.Push(I(index));
        stack.Push(I(1));
        EXPECT_EQ(ErrorOf([&] { a.AsArray()->ElementAt(stack); }), msg::kIndexOutOfBounds);
    }
    // The value 1 would be in range, so only its type can be the reason for the refusal.
    stack.Push(F(1.0f));
    stack.Push(I(1));
    EXPECT_EQ(ErrorOf([&] { a.AsArray()->ElementAt(stack); }), msg::kIntegerExpected);
}

TEST(Arrays, ARequestBeyondTheCapAllocatesNothing) {
    const int64_t before = CVMArray::ElementsAlive();
    CVMStack stack(32);
    // Elements that take the whole cap leave no room for the array's own bytes.
    const auto exactly = int32_t(CVMArrayHeap::kDefaultCap / int64_t{sizeof(CValue)});
    for (const int32_t count : {exactly, exactly + 1})
        EXPECT_EQ(ErrorOf([&] { MakeArray(stack, {count}); }), msg::kNotEnoughMemory) << count;
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST(Arrays, ALongChainOfArraysIsFreedWithoutRecursion) {
    const int64_t before = CVMArray::ElementsAlive();
    CVMStack stack(32);
    {
        CValue head;
        // Each array holds the one before it, so dropping the last head releases a million arrays
        // one after another. Freeing them by nested destructor calls would need stack space for
        // every link and could overflow the thread's stack.
        for (int i = 0; i < 1'000'000; ++i) {
            CValue next = MakeArray(stack, {1});
            next.AsArray()->Element(0) = head;
            head = next;
        }
        // No value on the stack may keep an array alive when the elements are counted.
        stack.Reset();
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST(Arrays, LoadArrAndStoreArrThroughTheInterpreter) {
    // m := лок вект [2:3]; m[1,2] := 7; copy := m; push copy[1,2], m[0,0]
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.InstallCode({
        C(Opcode::Push, I(2)),    C(Opcode::Push, I(3)),
        C(Opcode::Push, I(2)),    C(Opcode::Call, Sys(&SysNewArray)),
        C(Opcode::Store, Ref(0)), C(Opcode::Push, I(1)),
        C(Opcode::Push, I(2)),    C(Opcode::Push, I(2)),
        C(Opcode::Push, I(7)),    C(Opcode::Load, Ref(0)),
        C(Opcode::StoreArr),      C(Opcode::Load, Ref(0)),
        C(Opcode::Store, Ref(1)), C(Opcode::Push, I(1)),
        C(Opcode::Push, I(2)),    C(Opcode::Push, I(2)),
        C(Opcode::Load, Ref(1)),  C(Opcode::LoadArr),
        C(Opcode::Push, I(0)),    C(Opcode::Push, I(0)),
        C(Opcode::Push, I(2)),    C(Opcode::Load, Ref(0)),
        C(Opcode::LoadArr),       C(Opcode::End),
    });
    EXPECT_EQ(RunDirect(machine), "");
    EXPECT_EQ(StackTexts(machine), (std::vector<std::string>{"7", "пусто32"_cp}));
}

// a := [1]; b := [3]; a[0] := b; b := 0, then `rest`. With `split`, each StoreArr begins its own
// stretch of code (a jump lands on it), so the native code takes its general path there.
std::vector<CVMCommand> ArrayInArray(bool split, std::vector<CVMCommand> rest) {
    const auto newArray = [](int32_t size, int32_t cell) {
        return std::vector<CVMCommand>{C(Opcode::Push, I(size)), C(Opcode::Push, I(1)),
                                       C(Opcode::Call, Sys(&SysNewArray)),
                                       C(Opcode::Store, Ref(cell))};
    };
    std::vector<CVMCommand> code = newArray(1, 0);
    for (const CVMCommand& c : newArray(3, 1))
        code.push_back(c);
    const auto storeArr = [&](CValue value) {
        code.push_back(C(Opcode::Push, I(0)));
        code.push_back(C(Opcode::Push, I(1)));
        code.push_back(
            C(value.GetType() == ValueType::Reference ? Opcode::Load : Opcode::Push, value));
        code.push_back(C(Opcode::Load, Ref(0)));
        if (split)
            code.push_back(C(Opcode::Jump, Lab(static_cast<int32_t>(code.size()) + 1)));
        code.push_back(C(Opcode::StoreArr));
    };
    const auto newStretch = [&] { // a jump's target: straight code from here
        code.push_back(C(Opcode::Jump, Lab(static_cast<int32_t>(code.size()) + 1)));
    };
    newStretch();
    storeArr(Ref(1)); // a variable's value, not known to be an integer
    newStretch();
    code.push_back(C(Opcode::Push, I(0)));
    code.push_back(C(Opcode::Store, Ref(1)));
    for (const CVMCommand& c : rest)
        if (c.opcode == Opcode::StoreArr)
            storeArr(c.operand); // a store into a[0] of the command's operand
        else
            code.push_back(c);
    code.push_back(C(Opcode::End));
    return code;
}

TEST(Arrays, AnArrayHeldByAnElementIsReleased) {
    struct CCase {
        const char* name;
        std::vector<CVMCommand> rest;
        int64_t alive; // elements alive per machine once the program ended
    };
    // The two arrays have 1 + 3 = 4 elements. Overwriting a[0] with 5 frees the three of b and
    // leaves 1; with nothing more to run, all 4 stay until the machine goes.
    const std::vector<CCase> cases = {
        {"when the element is overwritten", {C(Opcode::StoreArr, I(5))}, 1},
        {"when the array that holds it goes", {}, 4},
    };
    for (const CCase& c : cases)
        for (bool split : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (split ? ", general path" : ", straight code"));
            const int64_t before = CVMArray::ElementsAlive();
            {
                CEngines engines(ArrayInArray(split, c.rest));
                EXPECT_EQ(engines.errors, (std::array<std::string, 3>{}));
                // Three engines run the program, each with arrays of its own: 3 or 12 elements in
                // all.
                EXPECT_EQ(CVMArray::ElementsAlive(), before + 3 * c.alive);
            }
            // Destroying the engines releases a, and through its element b as well.
            EXPECT_EQ(CVMArray::ElementsAlive(), before);
        }
}

TEST(Arrays, LoadArrOfANonArray) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    // Index 0 and a count of 1 are in order; the integer 5 stands where the array belongs.
    machine.InstallCode({C(Opcode::Push, I(0)), C(Opcode::Push, I(1)), C(Opcode::Push, I(5)),
                         C(Opcode::LoadArr), C(Opcode::End)});
    EXPECT_EQ(RunDirect(machine), msg::kArrayExpected);
}

} // namespace
