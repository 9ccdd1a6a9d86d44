#include "CTaskCheck.h"

#include <algorithm>
#include <sched.h>
#include <unistd.h>
#include <utility>

#include "compiler/CompileText.h"

CTaskCheck::CTaskCheck(std::shared_ptr<const CProblemPackage> package, std::string programText,
                       TestEnded testEnded, Finished finished, unsigned parallel)
    : package(std::move(package)), programText(std::move(programText)),
      testEnded(std::move(testEnded)), onFinished(std::move(finished)), parallel(parallel) {
    report.tests.resize(this->package->tests.size());
}

CTaskCheck::~CTaskCheck() {
    Stop();
    if (driver.joinable())
        driver.join();
}

void CTaskCheck::Start() {
    driver = std::thread(&CTaskCheck::Run, this);
}

void CTaskCheck::Wait() {
    if (driver.joinable())
        driver.join();
}

void CTaskCheck::Announce(std::size_t index) {
    if (!testEnded)
        return;
    std::lock_guard guard(announce);
    testEnded(index, report.tests[index]);
}

void CTaskCheck::Run() {
    CCompileOutcome compiled = CompileText(programText);
    report.compiled = compiled.Succeeded();
    if (!report.compiled) {
        report.compileMessage = compiled.message;
        report.compileLine = compiled.line;
        report.compileColumn = compiled.column;
        for (std::size_t i = 0; i < report.tests.size(); ++i) {
            CTestOutcome& outcome = report.tests[i];
            outcome.verdict = Verdict::CompileError;
            outcome.message = compiled.message;
            outcome.line = compiled.line;
            outcome.column = compiled.column;
            Announce(i);
        }
    } else {
        RunTests(std::move(compiled.commands));
    }
    report.stopped = stop.load();
    finished.store(true, std::memory_order_release);
    if (onFinished)
        onFinished();
}

namespace {

// The processors this process may run on, which may be fewer than the machine has.
unsigned Processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The memory of the computer, or 0 when the system does not say.
int64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? int64_t{pages} * size : 0;
}

} // namespace

unsigned TestsAtOnce(unsigned wanted, std::size_t tests, int64_t memoryPerTest,
                     int64_t physicalMemory) {
    std::size_t most = std::min<std::size_t>(wanted, tests);
    if (memoryPerTest > 0 && physicalMemory > 0)
        most = std::min<std::size_t>(most, static_cast<std::size_t>(std::max<int64_t>(
                                               1, physicalMemory / 2 / memoryPerTest)));
    return static_cast<unsigned>(std::max<std::size_t>(most, 1));
}

void CTaskCheck::RunTests(std::vector<CVMCommand> code) {
    const CTestLimits limits = LimitsOf(*package);
    // Each test runs a compile of its own, the first one the check's: an array constant
    // (стр8 "…") that one test changes, or an array it stores there, never reaches the next one,
    // and the constants' references are counted without atomics, so no two machines may share one.
    std::mutex compiled;
    const auto ownCode = [&]() -> std::vector<CVMCommand> {
        {
            std::lock_guard guard(compiled);
            if (!code.empty())
                return std::exchange(code, {});
        }
        return CompileText(programText).commands;
    };
    const auto work = [&] {
        for (std::size_t i = nextTest++; i < report.tests.size(); i = nextTest++) {
            if (!stop.load())
                report.tests[i] = RunTest(ownCode(), package->tests[i], limits, stop);
            Announce(i);
        }
    };
    const unsigned threads = TestsAtOnce(parallel != 0 ? parallel : Processors(),
                                         report.tests.size(), limits.memoryBytes, PhysicalMemory());
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work(); // the driver is one of them
    for (std::thread& thread : pool)
        thread.join();
}
