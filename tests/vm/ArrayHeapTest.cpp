// The heap of a machine's arrays: its account in bytes under the machine's cap, and the arrays that
// refer to one another in a cycle, which reference counts alone never free: the heap collects
// them as the arrays grow, before it refuses one, and when a run ends, and only them.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"
#include "vm/CVMArray.h"
#include "vm/CVMArrayHeap.h"

using namespace assembly;

namespace {

// The bytes of an array of `count` elements in one dimension.
int64_t Vector(int64_t count) {
    return CVMArray::BytesOf(count, 1);
}

class ArrayHeap : public ::testing::Test {
protected:
    // A one-dimensional array of `size` elements, taken into the heap.
    CValue Make(int32_t size) {
        stack.Push(I(size));
        stack.Push(I(1));
        new CVMArray(stack, heap); // pushes itself
        return stack.Pop();
    }
    // A one-element array that refers to itself, garbage as soon as it is made.
    void MakeGarbage() {
        CValue a = Make(1);
        a.AsArray()->Element(0) = a;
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
    EXPECT_EQ(heap.GetBytes(), 0);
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
    EXPECT_EQ(heap.GetBytes(), Vector(2));
}

TEST_F(ArrayHeap, AnArrayOutsideTheHeapCountsAsAReferenceFromOutside) {
    // A literal array of the code is made by the compiler, in no heap and in no account.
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
    EXPECT_EQ(heap.GetBytes(), Vector(3));
    literal.AsArray()->Element(0) = CValue();
    heap.CollectCycles();
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 2);
    EXPECT_EQ(heap.GetBytes(), 0);
}

// What the account charges: the object and one block of elements and sizes, each a block of the
// C library's allocator: a size word before it, in steps of 16 bytes, 32 at least.
TEST_F(ArrayHeap, AnArrayIsChargedTheBlocksItTakes) {
    const int64_t object = CVMArray::BytesOf(0, 0) - 32; // the block of nothing is the least
    EXPECT_EQ(object % 16, 0);
    EXPECT_GE(object, int64_t{sizeof(CVMArray)} + 8);
    EXPECT_LT(object, int64_t{sizeof(CVMArray)} + 8 + 16);
    const struct {
        int64_t count;
        int32_t dims;
        int64_t block;
    } cases[] = {
        {1, 1, 32},                   // 20 bytes
        {1, 2, 32},                   // 24 bytes: with the size word, 32 still
        {1, 3, 48},                   // 28 bytes: with the size word, past 32
        {2, 1, 48},                   // 36 bytes and the size word
        {3, 1, 64},                   // 52
        {1000, 2, 16016},             // 16008
        {65536, 1, 1048592},          // a MiB and 4 bytes
        {1 << 26, 1, (1 << 30) + 16}, // the elements alone fill a GiB
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVMArray::BytesOf(c.count, c.dims), object + c.block)
            << c.count << " elements, " << c.dims << " sizes";

    const CValue a = Make(1), b = Make(2);
    {
        stack.Push(I(10));
        stack.Push(I(100));
        stack.Push(I(2));
        new CVMArray(stack, heap);
        const CValue matrix = stack.Pop();
        EXPECT_EQ(matrix.AsArray()->Bytes(), CVMArray::BytesOf(1000, 2));
        EXPECT_EQ(heap.GetBytes(), Vector(1) + Vector(2) + CVMArray::BytesOf(1000, 2));
        EXPECT_EQ(heap.Census().bytes, heap.GetBytes());
        EXPECT_EQ(heap.Census().arrays, 3);
    }
    EXPECT_EQ(heap.GetBytes(), Vector(1) + Vector(2));
    EXPECT_EQ(heap.GetPeakBytes(), Vector(1) + Vector(2) + CVMArray::BytesOf(1000, 2));
}

// A cap that just holds some arrays: the last that fits is made, one byte more is refused with
// nothing allocated and nothing charged.
TEST_F(ArrayHeap, TheCapHoldsWhatFitsExactlyAndRefusesAByteMore) {
    for (const int64_t slack : {int64_t{0}, int64_t{-1}}) {
        SCOPED_TRACE(slack);
        CVMArrayHeap own;
        own.SetCap(3 * Vector(10) + slack);
        CVMStack s(16);
        std::vector<CValue> kept;
        const auto make = [&] {
            s.Push(I(10));
            s.Push(I(1));
            new CVMArray(s, own);
            kept.push_back(s.Pop());
        };
        make();
        make();
        if (slack == 0) {
            make();
            EXPECT_EQ(own.GetBytes(), own.GetCap());
        }
        const int64_t alive = CVMArray::ElementsAlive(), charged = own.GetBytes();
        EXPECT_EQ(ErrorOf(make), msg::kNotEnoughMemory);
        EXPECT_EQ(CVMArray::ElementsAlive(), alive);
        EXPECT_EQ(own.GetBytes(), charged);
        EXPECT_EQ(own.Census().arrays, slack == 0 ? 3 : 2);
        // The refusal says the cap.
        try {
            make();
        } catch (const ERunTime& e) {
            EXPECT_EQ(e.detail.kind, CRunTimeDetail::Kind::Memory);
            EXPECT_EQ(e.detail.value, own.GetCap() / 1024);
        }
    }
}

// Elements that alone would take more than the cap are refused before their number is multiplied
// out, so that no product of sizes overflows.
TEST_F(ArrayHeap, SizesBeyondTheCapAreRefusedWhateverTheirProduct) {
    heap.SetCap(CVMArrayHeap::kMostCap);
    for (const auto& sizes : {std::vector<int32_t>{65536, 65536, 65536},
                              std::vector<int32_t>{2147483647, 2147483647, 2147483647, 4},
                              std::vector<int32_t>{1 << 18, 1 << 18}}) {
        for (const int32_t size : sizes)
            stack.Push(I(size));
        stack.Push(I(static_cast<int32_t>(sizes.size())));
        EXPECT_EQ(ErrorOf([&] { new CVMArray(stack, heap); }), msg::kNotEnoughMemory);
        stack.Reset();
    }
    EXPECT_EQ(heap.GetBytes(), 0);
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
    // A cap is between a byte and the most there is.
    heap.SetCap(0);
    EXPECT_EQ(heap.GetCap(), 1);
    heap.SetCap(CVMArrayHeap::kMostCap + 1);
    EXPECT_EQ(heap.GetCap(), CVMArrayHeap::kMostCap);
}

// An array that fits only once the cycles are gone: the heap collects before it refuses.
TEST_F(ArrayHeap, ARequestThatFitsOnlyWithoutTheCyclesCollectsThemFirst) {
    heap.SetCap(10 * Vector(1));
    const CValue kept = Make(1);
    for (int i = 0; i < 9; ++i)
        MakeGarbage();
    EXPECT_EQ(heap.GetBytes(), heap.GetCap());
    EXPECT_EQ(heap.GetCollections(), 0);
    MakeGarbage(); // the tenth garbage array needs the room of the nine
    EXPECT_EQ(heap.GetCollections(), 1);
    EXPECT_EQ(heap.GetBytes(), 2 * Vector(1));
    EXPECT_EQ(heap.Census().arrays, 2);

    // Nine alive and one garbage: the tenth fits exactly once the garbage is gone.
    std::vector<CValue> alive(8);
    for (CValue& a : alive)
        a = Make(1);
    EXPECT_EQ(heap.GetBytes(), heap.GetCap());
    const CValue last = Make(1);
    EXPECT_EQ(heap.GetCollections(), 2);
    EXPECT_EQ(heap.GetBytes(), heap.GetCap());
    EXPECT_EQ(heap.Census().arrays, 10);
}

// Cycles go while the arrays grow, not only at the cap: garbage never takes more than a MiB or
// twice what the last collection left alive, and the first collection waits for the MiB.
TEST_F(ArrayHeap, CyclesAreCollectedWhenTheArraysHaveDoubled) {
    const int64_t one = Vector(1), mib = int64_t{1} << 20;
    for (int64_t made = one; made <= mib; made += one)
        MakeGarbage();
    EXPECT_EQ(heap.GetCollections(), 0);
    for (int i = 0; i < 100000; ++i)
        MakeGarbage();
    EXPECT_GT(heap.GetCollections(), 0);
    EXPECT_LE(heap.GetPeakBytes(), mib + one);
    EXPECT_GT(heap.GetPeakBytes(), mib - one);

    // Three MiB alive: the garbage grows to as much again, not more.
    std::vector<CValue> live;
    while (heap.Census().bytes < 3 * mib)
        live.push_back(Make(1000));
    heap.CollectCycles();
    const int64_t alive = heap.GetBytes(), collections = heap.GetCollections();
    for (int64_t made = one; made <= alive; made += one)
        MakeGarbage();
    EXPECT_EQ(heap.GetCollections(), collections);
    for (int i = 0; i < 100000; ++i)
        MakeGarbage();
    EXPECT_GT(heap.GetCollections(), collections);
    EXPECT_LE(heap.GetPeakBytes(), 2 * alive + one);
    EXPECT_GT(heap.GetPeakBytes(), 2 * alive - one);
}

TEST(ArrayHeapLifetime, AnArrayOutlivesItsHeap) {
    const int64_t before = CVMArray::ElementsAlive();
    CValue kept;
    {
        CVMStack stack(8);
        CVMArrayHeap heap;
        stack.Push(I(2));
        stack.Push(I(1));
        new CVMArray(stack, heap);
        kept = stack.Pop();
        kept.AsArray()->Element(0) = kept;
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before + 2);
    kept.AsArray()->Element(0) = CValue(); // no heap to take it out of: must not touch one
    kept = CValue();
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

// --- programs on the machine's three engines ---

// Cells of the programs below.
constexpr int32_t kList = 0;  // the chain, or the array of the step
constexpr int32_t kNew = 1;   // the chain's new array
constexpr int32_t kCount = 2; // the steps taken

void Append(std::vector<CVMCommand>& code, std::initializer_list<CVMCommand> commands) {
    code.insert(code.end(), commands);
}

// новый := лок [1]; новый[0] := список; список := новый; счёт := счёт + 1, for ever: a chain of
// one-element arrays, each holding the one before, until the memory ends.
std::vector<CVMCommand> ChainOfOneElementArrays() {
    std::vector<CVMCommand> code = {C(Opcode::Push, I(0)), C(Opcode::Store, Ref(kCount))};
    const int32_t loop = static_cast<int32_t>(code.size());
    Append(code, {C(Opcode::Push, I(1)), C(Opcode::Push, I(1)), C(Opcode::Call, Sys(&SysNewArray)),
                  C(Opcode::Store, Ref(kNew)), C(Opcode::Push, I(0)), C(Opcode::Push, I(1)),
                  C(Opcode::Load, Ref(kList)), C(Opcode::Load, Ref(kNew)), C(Opcode::StoreArr),
                  C(Opcode::Load, Ref(kNew)), C(Opcode::Store, Ref(kList)),
                  C(Opcode::Load, Ref(kCount)), C(Opcode::Push, I(1)), C(Opcode::Add),
                  C(Opcode::Store, Ref(kCount)), C(Opcode::Jump, Lab(loop))});
    return code;
}

// a := лок [1]; a[0] := a, `steps` times: each step's array is garbage at the next; at the end
// `a` keeps the last one, or lets it go too.
std::vector<CVMCommand> SelfReferringArrays(int32_t steps, bool keepTheLast) {
    std::vector<CVMCommand> code = {C(Opcode::Push, I(steps)), C(Opcode::Store, Ref(kCount))};
    const int32_t loop = static_cast<int32_t>(code.size());
    const int32_t end = loop + 18;
    Append(code,
           {C(Opcode::Load, Ref(kCount)), C(Opcode::Push, I(0)), C(Opcode::Le),
            C(Opcode::Cond, Lab(end)), C(Opcode::Push, I(1)), C(Opcode::Push, I(1)),
            C(Opcode::Call, Sys(&SysNewArray)), C(Opcode::Store, Ref(kList)), C(Opcode::Push, I(0)),
            C(Opcode::Push, I(1)), C(Opcode::Load, Ref(kList)), C(Opcode::Load, Ref(kList)),
            C(Opcode::StoreArr), C(Opcode::Load, Ref(kCount)), C(Opcode::Push, I(1)),
            C(Opcode::Sub), C(Opcode::Store, Ref(kCount)), C(Opcode::Jump, Lab(loop))});
    EXPECT_EQ(static_cast<int32_t>(code.size()), end);
    if (!keepTheLast)
        Append(code, {C(Opcode::Push, I(0)), C(Opcode::Store, Ref(kList))});
    code.push_back(C(Opcode::End));
    return code;
}

using Engine = CVirtualMachine::Engine;
constexpr Engine kEngines[] = {Engine::Step, Engine::Loop, Engine::Native};
const char* Name(Engine e) {
    return e == Engine::Step ? "steps" : e == Engine::Loop ? "loop" : "native";
}

// A machine of one engine with a cap of its own; runs on its worker.
struct CCappedMachine {
    CCappedMachine(Engine engine, const std::vector<CVMCommand>& code, int64_t cap) {
        machine.SetEngine(engine);
        machine.Arrays().SetCap(cap);
        machine.InstallCode(code);
    }
    // Under the view lock, as a view reads the machine.
    CHeapCensus Census() const {
        CVirtualMachine::CViewLock lock(machine);
        return machine.GetArrays().Census();
    }
    CScriptedTerminal terminal;
    CVirtualMachine machine{terminal};
};

TEST(ArrayHeapPrograms, AChainOfOneElementArraysEndsAtTheByteCapOnEveryEngine) {
    const int64_t cap = 4 << 20, one = Vector(1);
    for (const Engine engine : kEngines) {
        SCOPED_TRACE(Name(engine));
        CCappedMachine m(engine, ChainOfOneElementArrays(), cap);
        EXPECT_EQ(RunOnWorker(m.machine), msg::kNotEnoughMemory);
        // Every array the chain made is alive, and the next one would have passed the cap.
        CVirtualMachine::CViewLock lock(m.machine);
        EXPECT_EQ(m.machine.GetMemory().At(kCount).AsInteger(), cap / one);
        const CHeapCensus census = m.machine.GetArrays().Census();
        EXPECT_EQ(census.arrays, cap / one);
        EXPECT_EQ(census.bytes, cap / one * one);
        EXPECT_EQ(m.machine.GetArrays().GetBytes(), census.bytes);
        EXPECT_EQ(m.machine.GetLastError().detail.kind, CRunTimeDetail::Kind::Memory);
        EXPECT_EQ(m.machine.GetLastError().detail.value, cap / 1024);
    }
}

// Each machine counts its own arrays: one full to its cap leaves another its whole cap.
TEST(ArrayHeapPrograms, EachMachineHasItsOwnAccount) {
    const int64_t cap = 1 << 20;
    CCappedMachine full(Engine::Native, ChainOfOneElementArrays(), cap);
    ASSERT_EQ(RunOnWorker(full.machine), msg::kNotEnoughMemory);
    CCappedMachine other(Engine::Loop, ChainOfOneElementArrays(), 2 * cap);
    EXPECT_EQ(RunOnWorker(other.machine), msg::kNotEnoughMemory);
    EXPECT_EQ(other.Census().arrays, 2 * cap / Vector(1));
    EXPECT_EQ(full.Census().arrays, cap / Vector(1));
}

// Half a million self-referring arrays, far more than the cap would hold all at once: the heap
// never takes more than a MiB and an array, and after the end nothing is left.
TEST(ArrayHeapPrograms, TheSelfReferenceLoopRunsInFlatMemoryOnEveryEngine) {
    constexpr int32_t kSteps = 500000;
    const int64_t cap = 16 << 20;
    ASSERT_GT(kSteps * Vector(1), 3 * cap);
    for (const bool keepTheLast : {false, true})
        for (const Engine engine : kEngines) {
            SCOPED_TRACE(std::string(Name(engine)) + (keepTheLast ? ", the last kept" : ""));
            const int64_t before = CVMArray::ElementsAlive();
            CCappedMachine m(engine, SelfReferringArrays(kSteps, keepTheLast), cap);
            EXPECT_EQ(RunOnWorker(m.machine), "");
            CVirtualMachine::CViewLock lock(m.machine);
            EXPECT_EQ(m.machine.GetMemory().At(kCount).AsInteger(), 0);
            EXPECT_LE(m.machine.GetArrays().GetPeakBytes(), (1 << 20) + Vector(1));
            const CHeapCensus census = m.machine.GetArrays().Census();
            EXPECT_EQ(census.arrays, keepTheLast ? 1 : 0);
            EXPECT_EQ(census.bytes, keepTheLast ? Vector(1) : 0);
            EXPECT_EQ(CVMArray::ElementsAlive(), before + (keepTheLast ? 1 : 0));
        }
}

// A watchdog of its own: `done`, looked at under the view lock, within ten seconds.
template <typename Done>
bool Within10s(const CVirtualMachine& machine, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            CVirtualMachine::CViewLock lock(machine);
            if (done())
                return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The arrays the stack and the memory refer to (the step's, and a new one not yet stored).
int64_t NamedArrays(const CVirtualMachine& machine) {
    std::set<const CVMArray*> named;
    const auto note = [&](const CValue& v) {
        if (v.GetType() == ValueType::Array)
            named.insert(v.ArrayPointer());
    };
    for (int32_t i = 0; i < machine.GetStack().GetCount(); ++i)
        note(machine.GetStack().At(i));
    for (int32_t i = 0; i < CVirtualMachine::kCells; ++i)
        note(machine.GetMemory().At(i));
    return static_cast<int64_t>(named.size());
}

// A program stopped while it runs, or while it is paused, leaves only what its variables hold:
// the step's array and one just made; the cycles it left go at once, not at the next run.
TEST(ArrayHeapPrograms, AStoppedProgramsCyclesGoAtOnce) {
    for (const bool paused : {false, true})
        for (const Engine engine : kEngines) {
            SCOPED_TRACE(std::string(Name(engine)) + (paused ? ", paused" : ""));
            CCappedMachine m(engine, SelfReferringArrays(2000000000, true), 1 << 30);
            m.machine.Start(StepMode::Run, -1);
            // Running until it has made a good many.
            ASSERT_TRUE(
                Within10s(m.machine, [&] { return m.machine.GetArrays().GetCollections() > 2; }));
            if (paused) {
                m.machine.Pause();
                ASSERT_TRUE(
                    Within10s(m.machine, [&] { return m.machine.GetState() == VMState::Paused; }));
            }
            m.machine.Stop();
            EXPECT_TRUE(Within10s(m.machine,
                                  [&] {
                                      const int64_t named = NamedArrays(m.machine);
                                      const CHeapCensus census = m.machine.GetArrays().Census();
                                      return named >= 1 && census.arrays == named &&
                                             census.bytes == named * Vector(1);
                                  }))
                << m.Census().arrays << " arrays";
            // The next run's reset lets the last one go too.
            m.machine.Reset();
            EXPECT_EQ(m.Census(), CHeapCensus{});
        }
}

// A pause does not end the run: the cycles made before it and after it go when the program ends.
// Two loops of self-referring arrays, the second on line 2, where the program pauses.
TEST(ArrayHeapPrograms, APauseLeavesTheCyclesToTheRunsEnd) {
    constexpr int32_t kSteps = 1000; // far below a collection's 1 MiB
    std::vector<CVMCommand> code = SelfReferringArrays(kSteps, false);
    code.pop_back(); // End
    const auto offset = static_cast<int32_t>(code.size());
    for (CVMCommand c : SelfReferringArrays(kSteps, false)) {
        if (c.operand.GetType() == ValueType::Label)
            c.operand.SetNumber(c.operand.Number() + offset);
        c.line = 2;
        code.push_back(c);
    }
    for (const Engine engine : kEngines) {
        SCOPED_TRACE(Name(engine));
        CCappedMachine m(engine, code, 1 << 30);
        m.machine.SetBreakpoints({2});
        m.machine.Start(StepMode::Run, -1);
        ASSERT_TRUE(Within10s(m.machine, [&] { return m.machine.GetState() == VMState::Paused; }));
        EXPECT_EQ(m.Census().arrays, kSteps); // garbage, all of it, but the run goes on
        const int64_t collections = m.machine.GetArrays().GetCollections();
        m.machine.Start(StepMode::Run, -1);
        EXPECT_TRUE(Within10s(m.machine, [&] { return m.machine.GetState() == VMState::Stopped; }));
        EXPECT_EQ(m.Census(), CHeapCensus{});
        EXPECT_EQ(m.machine.GetArrays().GetCollections(), collections + 1); // the end's
    }
}

// A machine its caller runs in slices, no worker beside it: the slice in which the run ends sees
// to its cycles; a stop while it is paused leaves them to the caller's EndRun.
TEST(ArrayHeapPrograms, TheSliceARunEndsInLeavesNoCycles) {
    for (const Engine engine : kEngines) {
        SCOPED_TRACE(Name(engine));
        CScriptedTerminal terminal;
        CVirtualMachine machine(terminal, CVirtualMachine::CCallerDriven{});
        machine.SetEngine(engine);
        machine.InstallCode(SelfReferringArrays(1000, false));
        machine.Start(StepMode::Run, -1);
        EXPECT_EQ(machine.RunSlice(CVirtualMachine::kUnbounded), CVirtualMachine::SliceEnd::Rest);
        EXPECT_EQ(machine.GetState(), VMState::Stopped);
        EXPECT_EQ(machine.GetArrays().Census(), CHeapCensus{});

        machine.Start(StepMode::Run, -1);
        EXPECT_EQ(machine.RunSlice(5000), CVirtualMachine::SliceEnd::Budget);
        machine.Pause();
        machine.Stop();
        EXPECT_GT(machine.GetArrays().Census().arrays, 1);
        machine.EndRun();
        EXPECT_EQ(machine.GetArrays().Census().arrays, NamedArrays(machine)); // the step's
        EXPECT_GE(NamedArrays(machine), 1);
    }
}

// A program that ends by an error: its cycles go before the error is even polled.
TEST(ArrayHeapPrograms, AnErrorsCyclesGoAtOnce) {
    std::vector<CVMCommand> code = SelfReferringArrays(1000, false);
    code.pop_back(); // End: an index out of bounds instead
    Append(code, {C(Opcode::Push, I(5)), C(Opcode::Push, I(1)), C(Opcode::Load, Ref(kList)),
                  C(Opcode::LoadArr), C(Opcode::End)});
    code.insert(code.begin(), {C(Opcode::Push, I(1)), C(Opcode::Push, I(1)),
                               C(Opcode::Call, Sys(&SysNewArray)), C(Opcode::Store, Ref(kNew))});
    for (CVMCommand& c : code) // the jumps moved by the four commands in front
        if (c.operand.GetType() == ValueType::Label)
            c.operand.SetNumber(c.operand.Number() + 4);
    for (const Engine engine : kEngines) {
        SCOPED_TRACE(Name(engine));
        CCappedMachine m(engine, code, 1 << 30);
        m.machine.Start(StepMode::Run, -1);
        while (m.machine.GetState() == VMState::Running)
            m.machine.WaitWhileRunning(std::chrono::milliseconds(100));
        EXPECT_EQ(m.machine.GetState(), VMState::Error);
        EXPECT_EQ(m.Census().arrays, 1); // the one its variable holds
        EXPECT_EQ(ErrorOf([&] { m.machine.Poll(); }), msg::kArrayExpected);
    }
}

// A program that ended by an error keeps what its variables hold for the views, and its cycles
// go; the next reset lets go of everything; the machine's end, of what a single step left.
TEST(ArrayHeapPrograms, AfterTheEndOnlyWhatTheVariablesHoldIsLeftUntilTheReset) {
    const int64_t before = CVMArray::ElementsAlive();
    {
        CCappedMachine m(Engine::Native, ChainOfOneElementArrays(), 1 << 20);
        EXPECT_EQ(RunOnWorker(m.machine), msg::kNotEnoughMemory);
        EXPECT_EQ(m.Census().arrays, (1 << 20) / Vector(1));
        m.machine.Reset();
        EXPECT_EQ(m.Census(), CHeapCensus{});
        EXPECT_EQ(CVMArray::ElementsAlive(), before);

        CScriptedTerminal terminal;
        CVirtualMachine stepped(terminal);
        stepped.InstallCode(SelfReferringArrays(1000, false));
        stepped.Reset();
        EXPECT_EQ(RunDirect(stepped), ""); // on this thread: no worker sees to its end
        EXPECT_GT(CVMArray::ElementsAlive(), before);
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

} // namespace
