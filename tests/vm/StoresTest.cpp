/*
 * Checks the limits and the clearing of the value stack and the variable memory, used directly
 * without a machine. Each refused access must give its own error text, and freed cells must become
 * empty, since a value left in one could keep an array alive.
 */
#include <gtest/gtest.h>

#include "support/Assembly.h"
#include "vm/CVMArray.h"
#include "vm/CVMStack.h"

using namespace assembly;

namespace {

TEST(Stores, StackHoldsOneLessThanItsCells) {
    CVMStack stack(256);
    for (int i = 0; i < 255; ++i)
        stack.Push(I(i));
    // The 256th push fails and must leave the count and the top value unchanged.
    EXPECT_EQ(ErrorOf([&] { stack.Push(I(0)); }), msg::kStackExhausted);
    EXPECT_EQ(stack.GetCount(), 255);
    EXPECT_EQ(stack.Peek(0).AsInteger(), 254);
}

TEST(Stores, BoundChecks) {
    CVMStack stack(256);
    CVMMemory memory(256);
    EXPECT_EQ(ErrorOf([&] { stack.Pop(); }), msg::kStackEmpty);
    EXPECT_EQ(ErrorOf([&] { stack.Peek(0); }), msg::kMemoryBounds); // not "stack empty"
    EXPECT_EQ(ErrorOf([&] { stack.FrameAt(0); }), msg::kOutsideStack);
    EXPECT_EQ(ErrorOf([&] { memory.At(255) = I(1); }), "");
    EXPECT_EQ(ErrorOf([&] { memory.At(256); }), msg::kMemoryBounds);
    EXPECT_EQ(ErrorOf([&] { memory.At(-1); }), msg::kMemoryBounds);
    stack.Push(I(1));
    stack.SetFrame(1);
    EXPECT_EQ(ErrorOf([&] { stack.FrameAt(0); }), msg::kOutsideStack);
    // Offsets count from the frame: 1 - 1 is cell 0, which is in use, while 1 + 0 is the first
    // free cell.
    EXPECT_EQ(ErrorOf([&] { stack.FrameAt(-1); }), "");
    stack.SetFrame(2147483647);
    // The sum of frame and offset is 4294967294, beyond 32 bits, and must still be refused.
    EXPECT_EQ(ErrorOf([&] { stack.FrameAt(2147483647); }), msg::kOutsideStack);
}

TEST(Stores, PopMovesTheValueOutOfItsCell) {
    CVMStack stack(8);
    stack.Push(I(7));
    EXPECT_EQ(stack.Pop().AsInteger(), 7);
    EXPECT_EQ(stack.GetCount(), 0);
    // A free cell holds no reference: an array popped and dropped is gone at once.
    const int64_t before = CVMArray::ElementsAlive();
    stack.Push(I(100));
    stack.Push(I(1));
    // The constructor replaces the size 100 and the count 1 with the array, which the stack's
    // value then owns.
    new CVMArray(stack);
    stack.Pop();
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
    EXPECT_EQ(stack.At(0).GetType(), ValueType::Empty32);
}

TEST(Stores, ResetEmptiesEverything) {
    CVMStack stack(8);
    CVMMemory memory(8);
    stack.Push(I(1));
    stack.SetFrame(1);
    memory.At(3) = I(9);
    stack.Reset();
    memory.Reset();
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(stack.GetFrame(), 0);
    // Cell 0 held 1, so this shows that Reset clears cells and not just the count.
    EXPECT_EQ(stack.At(0).GetType(), ValueType::Empty32);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memory.At(i).ToString(), "пусто32"_cp);
}

} // namespace
