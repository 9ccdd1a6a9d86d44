// What a check of a program against a task found: whether it compiled (and where it did not),
// and each test's outcome in the package's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TestRun.h"

struct CCheckReport {
    bool compiled = false;
    // When the program does not compile: the compiler's message and the scanner's place (every
    // test then has the verdict CompileError with the same).
    const char* compileMessage = nullptr;
    int32_t compileLine = 0;
    int32_t compileColumn = 0;
    std::vector<CTestOutcome> tests; // in the package's order of tests
    bool stopped = false;            // Stop came before the end

    std::size_t Passed() const;
    bool AllPassed() const { return compiled && Passed() == tests.size(); }
};
