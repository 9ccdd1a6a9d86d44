// The check of a program on every test: verdicts for a right, a wrong, a crashing, an endless and
// a flooding program, a compile error, the outcome of samples and hidden tests, the progress it
// reports, and a stop at any moment.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>

#include "document/CTaskCheck.h"
#include "text/Cp1251.h"
#include "vm/RunTimeMessages.h"

namespace {

using Clock = std::chrono::steady_clock;

// Two numbers, one a line; their sum. Two samples, three hidden tests.
std::shared_ptr<CProblemPackage> SumPackage(double seconds = 1.0, std::size_t output = 1 << 20) {
    auto package = std::make_shared<CProblemPackage>();
    package->name = "Сумма";
    package->timeLimitSeconds = seconds;
    package->outputLimitBytes = output;
    const struct {
        const char* name;
        const char* input;
        const char* answer;
    } tests[] = {{"sample/1", "2\n3\n", "5\n"},
                 {"sample/2", "10\n-4", "6\n"},
                 {"secret/1", "0\n0\n", "0\n"},
                 {"secret/2", "7\r\n8\r\n", "15\n"},
                 {"secret/3", "-5\n-6\n", "-11\n"}};
    for (const auto& t : tests)
        package->tests.push_back(
            {t.name, std::string_view(t.name).starts_with("sample"), t.input, t.answer, {}});
    return package;
}

// The program's text as the editor gives it to the compiler.
std::string Program(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

const char* const kRight = "программа\n ф32 a, b;\n a := ввод();\n b := ввод();\n"
                           " печать(a + b);\n печатькс()\nконец";
const char* const kWrongOnNegatives = "программа\n ф32 a, b;\n a := ввод();\n b := ввод();\n"
                                      " если a < 0 то a := 0 все;\n печать(a + b)\nконец";
const char* const kReadsThree = "программа\n ф32 a;\n a := ввод() + ввод() + ввод();\n"
                                " печать(a)\nконец";
const char* const kEndless = "программа\n ф32 i;\n цикл i := i повторить\nконец";
const char* const kFlood = "программа\n цикл печать(12345) повторить\nконец";
const char* const kNotCompiling = "программа\n печать(\nконец";

CCheckReport Check(std::shared_ptr<const CProblemPackage> package, const char* program,
                   unsigned parallel = 0) {
    CTaskCheck check(std::move(package), Program(program), {}, {}, parallel);
    check.Start();
    check.Wait();
    EXPECT_TRUE(check.IsFinished());
    return check.GetReport();
}

std::vector<Verdict> Verdicts(const CCheckReport& report) {
    std::vector<Verdict> verdicts;
    for (const CTestOutcome& outcome : report.tests)
        verdicts.push_back(outcome.verdict);
    return verdicts;
}

TEST(TaskCheck, ARightProgramPassesEveryTest) {
    for (const unsigned parallel : {0u, 1u}) {
        const CCheckReport report = Check(SumPackage(), kRight, parallel);
        EXPECT_TRUE(report.compiled);
        EXPECT_TRUE(report.AllPassed());
        EXPECT_EQ(report.Passed(), 5u);
        // A sample keeps what the program wrote (печать's space and all); a hidden test does not.
        EXPECT_EQ(report.tests[0].output, "5 \n");
        EXPECT_EQ(report.tests[2].output, "");
    }
}

// The program's array constants are the machines' own: many tests at once each push theirs
// (ThreadSanitizer, make tsan, sees any count of them shared between machines).
TEST(TaskCheck, ArrayConstantsAreEachTestsOwn) {
    auto package = std::make_shared<CProblemPackage>();
    package->timeLimitSeconds = 10;
    package->outputLimitBytes = 1 << 20;
    std::string answer;
    for (int i = 0; i < 500; ++i)
        answer += "да ";
    for (int t = 0; t < 24; ++t)
        package->tests.push_back({"secret/" + std::to_string(t), false, "", answer, {}});
    const CCheckReport report = Check(
        package,
        "программа\n ф32 i;\n для i от 1 до 500 цикл печатьмс(стр8 \"да\") повторить\nконец", 8);
    EXPECT_EQ(report.Passed(), 24u) << VerdictText(report.tests.front());
}

// One test per input, each answered "да".
std::shared_ptr<CProblemPackage> YesPackage(int tests, std::size_t memoryMiB) {
    auto package = std::make_shared<CProblemPackage>();
    package->timeLimitSeconds = 20;
    package->outputLimitBytes = 1 << 20;
    package->memoryLimitBytes = memoryMiB << 20;
    for (int t = 0; t < tests; ++t)
        package->tests.push_back({"secret/" + std::to_string(t), false, "", "да\n", {}});
    return package;
}

// A chain of 200 000 one-element arrays, each holding the one before: 25 MB that all stay.
const char* const kChain = "программа\n ф32 список, новый, i;\n"
                           " для i от 1 до 200000 цикл\n"
                           "  новый := лок [1] ф32; новый[0] := список; список := новый\n"
                           " повторить;\n печатьмс(стр8 \"да\")\nконец";

TEST(TaskCheck, ArraysPastThePackagesMemoryAreItsVerdict) {
    for (const std::size_t memory : {16, 64}) {
        SCOPED_TRACE(memory);
        const CCheckReport report = Check(YesPackage(3, memory), kChain, 2);
        for (const CTestOutcome& outcome : report.tests) {
            EXPECT_EQ(outcome.verdict, memory == 16 ? Verdict::MemoryLimit : Verdict::Accepted);
            if (memory == 16) {
                EXPECT_EQ(outcome.message, nullptr);
                EXPECT_EQ(outcome.line, 4);
                EXPECT_EQ(cp1251::ToUtf8(VerdictText(outcome)), "Превышен объём памяти");
            }
        }
    }
    // The package gives a test no more than a machine's own cap.
    EXPECT_EQ(LimitsOf(*YesPackage(1, 64)).memoryBytes, int64_t{64} << 20);
    EXPECT_EQ(LimitsOf(*YesPackage(1, 2048)).memoryBytes, CVMArrayHeap::kDefaultCap);
}

// A million arrays that refer to themselves, 128 MB made one after another under a bound of
// 16 MiB: each is garbage at the next, and the bound is never reached.
TEST(TaskCheck, ArraysInCyclesAreCollectedUnderThePackagesMemory) {
    const CCheckReport report =
        Check(YesPackage(2, 16),
              "программа\n ф32 a, i;\n для i от 1 до 1000000 цикл a := лок [1] ф32; a[0] := a "
              "повторить;\n печатьмс(стр8 \"да\")\nконец",
              1);
    EXPECT_EQ(report.Passed(), 2u) << cp1251::ToUtf8(VerdictText(report.tests.front()));
}

// Each test changes an array constant; the next, on the same thread, sees it as the program has it.
TEST(TaskCheck, AnArrayConstantOneTestChangedIsFreshInTheNext) {
    auto package = YesPackage(4, 64);
    for (CPackageTest& test : package->tests)
        test.answer = "97\n";
    const CCheckReport report = Check(
        package, "программа\n ф32 x;\n x := стр8 \"a\";\n печать(x[0]);\n x[0] := 0\nконец", 1);
    EXPECT_EQ(report.Passed(), 4u) << cp1251::ToUtf8(VerdictText(report.tests.back()));
}

TEST(TaskCheck, TestsAtOnceAreAsManyAsTheProcessorsAndTheMemoryAllow) {
    constexpr int64_t kGiB = int64_t{1} << 30;
    const struct {
        unsigned wanted;
        std::size_t tests;
        int64_t memory, physical;
        unsigned atOnce;
    } cases[] = {
        {8, 20, kGiB, 64 * kGiB, 8},    // the processors
        {8, 3, kGiB, 64 * kGiB, 3},     // the tests
        {8, 20, kGiB, 8 * kGiB, 4},     // half the memory at a GiB each
        {8, 20, 64 << 20, 8 * kGiB, 8}, // small tests: the processors again
        {8, 20, 4 * kGiB, 2 * kGiB, 1}, // never none
        {8, 20, kGiB, 0, 8},            // the system does not say
        {8, 0, kGiB, 8 * kGiB, 1},      // no tests: the driver alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestsAtOnce(c.wanted, c.tests, c.memory, c.physical), c.atOnce)
            << c.wanted << " " << c.tests << " " << c.memory << " " << c.physical;
}

TEST(TaskCheck, AWrongAnswerIsShownOnSamplesOnly) {
    auto package = SumPackage();
    package->tests[1].input = "-4\n10\n"; // a sample on which it fails
    const CCheckReport report = Check(package, kWrongOnNegatives);
    EXPECT_EQ(Verdicts(report),
              (std::vector{Verdict::Accepted, Verdict::WrongAnswer, Verdict::Accepted,
                           Verdict::Accepted, Verdict::WrongAnswer}));
    ASSERT_TRUE(report.tests[1].difference.has_value());
    EXPECT_EQ(report.tests[1].difference->expected, "6");
    EXPECT_EQ(report.tests[1].difference->actual, "10");
    EXPECT_EQ(report.tests[1].output, "10 \n");
    EXPECT_FALSE(report.tests[4].difference.has_value());
    EXPECT_EQ(cp1251::ToUtf8(VerdictText(report.tests[4])), "Неверный ответ");
}

TEST(TaskCheck, ARunTimeErrorHasItsMessageAndLine) {
    const CCheckReport report = Check(SumPackage(), kReadsThree);
    for (const CTestOutcome& outcome : report.tests) {
        EXPECT_EQ(outcome.verdict, Verdict::RunTimeError);
        EXPECT_EQ(outcome.message, msg::kInputExhausted);
        EXPECT_EQ(outcome.line, 3);
        EXPECT_EQ(cp1251::ToUtf8(VerdictText(outcome)), "Ошибка исполнения: Ввод исчерпан");
    }
}

TEST(TaskCheck, AnEndlessLoopIsStoppedAtTheTimeLimitOnEveryTest) {
    const auto start = Clock::now();
    const CCheckReport report = Check(SumPackage(0.2), kEndless);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const CTestOutcome& outcome : report.tests) {
        EXPECT_EQ(outcome.verdict, Verdict::TimeLimit);
        EXPECT_GE(outcome.seconds, 0.2);
    }
    // Five tests of 0.2 s, one after another at worst; generous for a loaded machine.
    EXPECT_LT(seconds, 5 * 0.2 + 5.0);
}

TEST(TaskCheck, OutputPastItsBoundStopsTheProgram) {
    const CCheckReport report = Check(SumPackage(10.0, 1000), kFlood);
    for (const CTestOutcome& outcome : report.tests) {
        EXPECT_EQ(outcome.verdict, Verdict::OutputLimit);
        EXPECT_LT(outcome.seconds, 5.0);
    }
    EXPECT_EQ(report.tests[0].output.size(), 1000u); // a sample keeps what came, to the bound
}

TEST(TaskCheck, ACompileErrorIsTheVerdictOfEveryTest) {
    const CCheckReport report = Check(SumPackage(), kNotCompiling);
    EXPECT_FALSE(report.compiled);
    EXPECT_EQ(report.compileLine, 3);
    EXPECT_NE(report.compileMessage, nullptr);
    for (const CTestOutcome& outcome : report.tests) {
        EXPECT_EQ(outcome.verdict, Verdict::CompileError);
        EXPECT_EQ(outcome.message, report.compileMessage);
    }
    EXPECT_FALSE(report.AllPassed());
}

TEST(TaskCheck, ReportsEachTestOnceAndTheEndOnce) {
    std::mutex mutex;
    std::multiset<std::size_t> announced;
    int finished = 0;
    {
        CTaskCheck check(
            SumPackage(), Program(kRight),
            [&](std::size_t index, const CTestOutcome& outcome) {
                std::lock_guard guard(mutex);
                EXPECT_EQ(outcome.verdict, Verdict::Accepted);
                announced.insert(index);
            },
            [&] {
                std::lock_guard guard(mutex);
                ++finished;
                EXPECT_EQ(announced.size(), 5u); // every test before the end
            });
        check.Start();
        check.Wait();
    }
    EXPECT_EQ(announced, (std::multiset<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(finished, 1);
}

TEST(TaskCheck, StopsAtAnyMomentAndLeavesTheRestUnchecked) {
    std::atomic<int> announced{0};
    CTaskCheck check(SumPackage(30.0), Program(kEndless),
                     [&](std::size_t, const CTestOutcome&) { ++announced; });
    const auto start = Clock::now();
    check.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(check.IsFinished());
    check.Stop();
    check.Wait();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
    EXPECT_TRUE(check.GetReport().stopped);
    for (const CTestOutcome& outcome : check.GetReport().tests)
        EXPECT_EQ(outcome.verdict, Verdict::NotChecked);
    EXPECT_EQ(announced.load(), 5);
}

TEST(TaskCheck, DestroyingARunningCheckStopsIt) {
    const auto start = Clock::now();
    {
        CTaskCheck check(SumPackage(30.0), Program(kEndless));
        check.Start();
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
}

} // namespace
