#include "CTaskCheck.h"

#include <algorithm>
#include <sched.h>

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
        RunTests(compiled.commands);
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

} // namespace

void CTaskCheck::RunTests(const std::vector<CVMCommand>& code) {
    const CTestLimits limits = LimitsOf(*package);
    const auto work = [&](const std::vector<CVMCommand>& own) {
        for (std::size_t i = nextTest++; i < report.tests.size(); i = nextTest++) {
            if (!stop.load())
                report.tests[i] = RunTest(own, package->tests[i], limits, stop);
            Announce(i);
        }
    };
    unsigned threads = parallel != 0 ? parallel : Processors();
    threads = std::min<unsigned>(threads, static_cast<unsigned>(report.tests.size()));
    std::vector<std::thread> pool;
    // Each thread compiles the program for itself: the commands' array constants (стр8 "…") are
    // counted without atomics, so no two machines may share one.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back([&] { work(CompileText(programText).commands); });
    work(code); // the driver is one of them
    for (std::thread& thread : pool)
        thread.join();
}
