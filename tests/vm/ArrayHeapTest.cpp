// Arrays that refer to one another in a cycle: reference counts alone never free them, the heap of
// the machine that made them does, and only them.
#include <gtest/gtest.h>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"
#include "vm/CVMArray.h"
#include "vm/CVMArrayHeap.h"

using namespace assembly;

namespace {

class ArrayHeap : public ::testing::Test {
protected:
    // A one-dimensional array of `size` elements, taken into the heap.
    CValue Make(int32_t size) {
        stack.Push(I(size));
        stack.Push(I(1));
        CVMArray* array = new CVMArray(stack);
        heap.Track(array);
        return stack.Pop();
    }

    CVMStack stack{32};
    CVMArrayHeap heap;
    const int64_t before = CVMArray::ElementsAlive();
};

TEST_F(ArrayHeap, CollectsACycleNothingElseRefersTo) {
    {
        CValue a = Make(3), b = Make(4), self = Make(5);
        a.AsArray()->Element(0) = b;
        b.AsArray()->Element(1) = a;
        self.AsArray()->Element(2) = self;
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 12);
    heap.CollectCycles();
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST_F(ArrayHeap, KeepsWhatAValueOutsideTheArraysReaches) {
    CValue kept;
    {
        CValue a = Make(3), b = Make(4), c = Make(2);
        a.AsArray()->Element(0) = b;
        b.AsArray()->Element(0) = a;
        b.AsArray()->Element(1) = c; // reached through the cycle
        c.AsArray()->Element(0) = I(42);
        kept = a;
    }
    heap.CollectCycles();
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 9);
    CVMArray* b = kept.AsArray()->Element(0).AsArray();
    EXPECT_EQ(b->Element(0).AsArray(), kept.AsArray());
    EXPECT_EQ(b->Element(1).AsArray()->Element(0).AsInteger(), 42);
    kept = CValue();
    heap.CollectCycles();
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST_F(ArrayHeap, GarbageLetsGoOfALiveArrayItHeld) {
    CValue live = Make(2);
    live.AsArray()->Element(0) = I(7);
    {
        CValue g = Make(3);
        g.AsArray()->Element(0) = g;
        g.AsArray()->Element(1) = live;
    }
    heap.CollectCycles();
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 2);
    EXPECT_EQ(live.AsArray()->Element(0).AsInteger(), 7);
}

TEST_F(ArrayHeap, AnArrayOutsideTheHeapCountsAsAReferenceFromOutside) {
    // A literal array of the code is made by the compiler, in no heap.
    stack.Push(I(2));
    stack.Push(I(1));
    new CVMArray(stack);
    CValue literal = stack.Pop();
    {
        CValue a = Make(3);
        a.AsArray()->Element(0) = a;
        literal.AsArray()->Element(0) = a;
    }
    heap.CollectCycles();
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 5);
    literal.AsArray()->Element(0) = CValue();
    heap.CollectCycles();
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 2);
}

TEST(ArrayHeapLifetime, AnArrayOutlivesItsHeap) {
    const int64_t before = CVMArray::ElementsAlive();
    CValue kept;
    {
        CVMStack stack(8);
        CVMArrayHeap heap;
        stack.Push(I(2));
        stack.Push(I(1));
        heap.Track(new CVMArray(stack));
        kept = stack.Pop();
        kept.AsArray()->Element(0) = kept;
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 2);
    kept.AsArray()->Element(0) = CValue(); // no heap to take it out of: must not touch one
    kept = CValue();
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

// a := лок вект [4]; a[1] := a — a cycle made by a program, on every engine.
std::vector<CVMCommand> SelfReferringArray() {
    return {
        C(Opcode::Push, I(4)),    C(Opcode::Push, I(1)),   C(Opcode::Call, Sys(&SysNewArray)),
        C(Opcode::Store, Ref(0)), C(Opcode::Push, I(1)),   C(Opcode::Push, I(1)),
        C(Opcode::Load, Ref(0)),  C(Opcode::Load, Ref(0)), C(Opcode::StoreArr),
        C(Opcode::End),
    };
}

TEST(ArrayHeapLifetime, TheMachineCollectsAProgramsCyclesAtTheNextRunAndWhenItGoes) {
    const int64_t before = CVMArray::ElementsAlive();
    {
        CEngines engines(SelfReferringArray());
        EXPECT_EQ(engines.errors, (std::array<std::string, 3>{}));
        EXPECT_EQ(CVMArray::ElementsAlive(), before + 3 * 4);
        // Running again resets the machine: the first run's cycle goes, the second makes its own.
        EXPECT_EQ(RunOnWorker(engines.native), "");
        EXPECT_EQ(CVMArray::ElementsAlive(), before + 3 * 4);
        engines.interpreted.Reset();
        EXPECT_EQ(CVMArray::ElementsAlive(), before + 2 * 4);
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

} // namespace
