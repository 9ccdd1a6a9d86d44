// Checking a program against a problem package: compiled, then run on every test, each on a
// machine and a compile of its own, as many at once as there are processors and the memory holds.
// All of it happens on threads of the check's own, so the caller (the IDE's interface thread) never
// waits; it hears of each test as it ends and of the end of the whole, and may stop the check at
// any moment.
//
//   auto check = std::make_unique<CTaskCheck>(package, text, onTest, onFinished);
//   check->Start();             // returns at once
//   ...                         // onTest(i, outcome) for each test, in the order they end
//   check->Stop();              // optional: what has not ended becomes "Не проверено"
//   ...                         // onFinished(), once; GetReport() is complete from then on
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CCheckReport.h"
#include "CProblemPackage.h"
#include "TestRun.h"

// How many tests run at once: `wanted` (one a processor), no more than there are tests, and no
// more than half the computer's memory holds at each test's memory (at least one).
unsigned TestsAtOnce(unsigned wanted, std::size_t tests, int64_t memoryPerTest,
                     int64_t physicalMemory);

class CTaskCheck {
public:
    // Called on one of the check's threads, never two at once: `index` into the package's tests.
    using TestEnded = std::function<void(std::size_t index, const CTestOutcome& outcome)>;
    using Finished = std::function<void()>;

    // `programText`: the program as the compiler takes it (Windows-1251, the editor's text).
    // `parallel`: how many tests run at once; 0 for as many as there are processors.
    CTaskCheck(std::shared_ptr<const CProblemPackage> package, std::string programText,
               TestEnded testEnded = {}, Finished finished = {}, unsigned parallel = 0);
    // Stops the check and waits for its threads.
    ~CTaskCheck();
    CTaskCheck(const CTaskCheck&) = delete;
    CTaskCheck& operator=(const CTaskCheck&) = delete;

    // Once; returns at once.
    void Start();
    // From any thread, at any moment: running tests are stopped, the rest not begun.
    void Stop() { stop.store(true); }
    // Blocks until the check has finished (for callers without an event loop).
    void Wait();
    bool IsFinished() const { return finished.load(std::memory_order_acquire); }
    // Complete once finished; before, only the test outcomes announced so far may be read.
    const CCheckReport& GetReport() const { return report; }
    const CProblemPackage& GetPackage() const { return *package; }

private:
    void Run();
    void RunTests(std::vector<CVMCommand> code);
    void Announce(std::size_t index);

    std::shared_ptr<const CProblemPackage> package;
    std::string programText;
    TestEnded testEnded;
    Finished onFinished;
    unsigned parallel;
    CCheckReport report;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<std::size_t> nextTest{0};
    std::mutex announce;
    std::thread driver;
};
