// Проверить in the page: the program compiled once and run on every test of the task, one test
// after another, each on a machine and a terminal of its own, in slices between the page's events
// so that the page answers meanwhile. The verdicts are the desktop's (OutcomeOf); a test's time is
// the time its slices took.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "document/CCheckReport.h"
#include "document/CCheckTerminal.h"
#include "document/CProblemPackage.h"
#include "vm/CVirtualMachine.h"

class CWebCheck {
public:
    // `programText`: what the compiler reads (Windows-1251, every line followed by CR LF).
    CWebCheck(std::shared_ptr<const CProblemPackage> package, const std::string& programText);

    // Runs for about `milliseconds`, then returns: true while tests are left.
    bool Continue(double milliseconds);
    // The running test, and those not begun, become "Не проверено".
    void Stop();
    bool IsFinished() const { return next >= report.tests.size() && !machine; }
    // The tests that ended so far (the others NotChecked), complete once finished.
    const CCheckReport& GetReport() const { return report; }
    const CProblemPackage& GetPackage() const { return *package; }

private:
    using Clock = std::chrono::steady_clock;

    void BeginTest();
    void EndTest(TestRunEnd end);

    std::shared_ptr<const CProblemPackage> package;
    std::vector<CVMCommand> code;
    CTestLimits limits;
    CCheckReport report;
    size_t next = 0; // the test to begin next
    std::unique_ptr<CCheckTerminal> terminal;
    std::unique_ptr<CVirtualMachine> machine;
    Clock::duration spent{}; // the running test's time so far
};
