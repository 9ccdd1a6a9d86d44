// The random generator is one state for the whole process, shared by every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"

using namespace assembly;

namespace {

double Draw(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    stack.Push(I(0));
    sysfuncs::Random(machine);
    return stack.Pop().AsNumber();
}

// The sequence from the start: x = 5x mod 2^35 from 28395423107, as x / 2^35.
std::map<double, int> SequenceIndex(int terms) {
    std::map<double, int> index;
    uint64_t x = 28395423107;
    for (int i = 0; i < terms; ++i) {
        x = x * 5 % (uint64_t{1} << 35);
        // x stays below 2^35, so the division is exact in a double and a drawn value can be looked
        // up by equality; the first term is 4538162063 / 2^35, about 0.132.
        index[static_cast<double>(x) / 34359738368.0] = i;
    }
    return index;
}

TEST(Random, TwoMachinesDrawingAtOnceLoseAndRepeatNothing) {
    CScriptedTerminal terminal;
    CVirtualMachine first(terminal), second(terminal);
    std::vector<double> a, b;
    std::thread one([&] {
        for (int i = 0; i < 5000; ++i)
            a.push_back(Draw(first));
    });
    std::thread two([&] {
        for (int i = 0; i < 5000; ++i)
            b.push_back(Draw(second));
    });
    one.join();
    two.join();

    const auto index = SequenceIndex(200000);
    std::vector<int> positions;
    for (const auto* draws : {&a, &b})
        for (double value : *draws) {
            ASSERT_TRUE(index.count(value)) << value;
            positions.push_back(index.at(value));
        }
    std::sort(positions.begin(), positions.end());
    // Ten thousand consecutive terms of the sequence, each drawn once.
    EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end());
    // The run may start anywhere in the sequence, as earlier draws in the process move the state;
    // without duplicates, 10000 places that span 9999 leave no gap.
    EXPECT_EQ(positions.back() - positions.front(), 9999);
    for (double value : a)
        EXPECT_TRUE(value > 0.0 && value < 1.0);
}

TEST(Random, CountIsChecked) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.Stack().Push(I(1));
    machine.Stack().Push(I(1));
    EXPECT_EQ(ErrorOf([&] { sysfuncs::Random(machine); }), msg::kTakesNoParameters);
}

} // namespace
