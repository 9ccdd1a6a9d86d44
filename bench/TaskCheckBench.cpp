// Checking programs against a problem package, end to end: a typical solution on a 20-test
// package, from reading the package to the last verdict (aim: under 0.2 s); an endless loop on
// every test of a 20-test package, how far past the time limit each run was stopped (aim: within
// 0.1 s); and a class of 30 solutions of a 20-test task graded by kavro-run --check --csv, in
// seconds. Not a test: it prints what it measured.
//
//   task_check_bench [KAVRO-RUN]      (by default the kavro-run beside it)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "document/CProblemPackage.h"
#include "document/CTaskCheck.h"
#include "text/Cp1251.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTests = 20;
constexpr int kNumbers = 200; // a test's input: a count, then that many numbers

const char* const kSolution = "программа\n"
                              "    ф32 n, i, сумма := 0;\n"
                              "    n := ввод();\n"
                              "    для i от 1 до n цикл\n"
                              "        сумма := сумма + ввод()\n"
                              "    повторить;\n"
                              "    печать(сумма);\n"
                              "    печатькс()\n"
                              "конец\n";
const char* const kWrong = "программа\n"
                           "    ф32 n, i, сумма := 0;\n"
                           "    n := ввод();\n"
                           "    для i от 1 до n - 1 цикл\n"
                           "        сумма := сумма + ввод()\n"
                           "    повторить;\n"
                           "    печать(сумма)\n"
                           "конец\n";
const char* const kCrash = "программа\n"
                           "    ф32 n, i, сумма := 0;\n"
                           "    n := ввод();\n"
                           "    для i от 0 до n цикл\n"
                           "        сумма := сумма + ввод()\n"
                           "    повторить\n"
                           "конец\n";
const char* const kEndless = "программа\n"
                             "    ф32 i := 0;\n"
                             "    цикл i := i + 1 повторить\n"
                             "конец\n";

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A package of 20 tests (2 samples), each the sum of 200 numbers.
fs::path MakePackage(const fs::path& folder) {
    Write(folder / "problem.yaml", "name: Сумма\n");
    Write(folder / "problem_statement/problem.ru.md", "Сложите числа.\n");
    for (int t = 0; t < kTests; ++t) {
        std::string input = std::to_string(kNumbers) + "\n";
        long long sum = 0;
        for (int i = 0; i < kNumbers; ++i) {
            const int value = (t * 7919 + i * 104729) % 20001 - 10000;
            input += std::to_string(value) + "\n";
            sum += value;
        }
        const std::string stem = (t < 2 ? "data/sample/" : "data/secret/") + std::to_string(t);
        Write(folder / (stem + ".in"), input);
        Write(folder / (stem + ".ans"), std::to_string(sum) + "\n");
    }
    return folder;
}

CCheckReport Check(const std::string& package, const char* program) {
    auto read = std::make_shared<const CProblemPackage>(ReadProblemPackage(package));
    CTaskCheck check(read, cp1251::FromUtf8(program));
    check.Start();
    check.Wait();
    return check.GetReport();
}

void TypicalSolution(const std::string& package) {
    std::vector<double> times;
    for (int run = 0; run < 30; ++run) {
        const auto start = Clock::now();
        const CCheckReport report = Check(package, kSolution);
        times.push_back(Since(start));
        if (!report.AllPassed())
            std::printf("  the solution failed: %zu of %zu\n", report.Passed(),
                        report.tests.size());
    }
    std::sort(times.begin(), times.end());
    std::printf("typical solution, 20 tests, read + compile + run + compare: median %.4f s, "
                "worst %.4f s (aim: under 0.2 s)\n",
                times[times.size() / 2], times.back());
}

void EndlessLoop(const std::string& package) {
    const auto start = Clock::now();
    const CCheckReport report = Check(package, kEndless);
    const double total = Since(start);
    double worst = 0;
    int stopped = 0;
    for (const CTestOutcome& outcome : report.tests) {
        worst = std::max(worst, outcome.seconds - 1.0);
        stopped += outcome.verdict == Verdict::TimeLimit;
    }
    std::printf("endless loop, 20 tests of 1 s: %d stopped as \"Превышено время\", the latest "
                "%.3f s past the limit (aim: 0.1 s); the whole check %.2f s\n",
                stopped, worst, total);
}

int Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 30 programs of a class: most right, some wrong, some failing, `endless` of them never ending.
void GradeClass(const std::string& runner, const fs::path& folder, const std::string& package,
                int endless) {
    std::vector<std::string> arguments = {runner, "--check", package, "--csv"};
    for (int s = 0; s < 30; ++s) {
        const char* text = s < endless   ? kEndless
                           : s % 10 == 7 ? kWrong
                           : s % 10 == 9 ? kCrash
                                         : kSolution;
        const fs::path file = folder / ("student" + std::to_string(s) + ".kvr");
        Write(file, text);
        arguments.push_back(file.string());
    }
    const auto start = Clock::now();
    const int status = Spawn(arguments);
    std::printf("grading 30 solutions of a 20-test task with kavro-run --check --csv, %d of them "
                "endless: %.2f s (exit status %d)\n",
                endless, Since(start), status);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string runner =
        argc > 1 ? argv[1] : (fs::path(argv[0]).parent_path() / "kavro-run").string();
    std::string pattern = (fs::temp_directory_path() / "kavro-check-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path folder = pattern;
    const std::string package = MakePackage(folder / "sum").string();
    TypicalSolution(package);
    EndlessLoop(package);
    GradeClass(runner, folder / "class", package, 0);
    GradeClass(runner, folder / "class-endless", package, 2);
    fs::remove_all(folder);
    return 0;
}
