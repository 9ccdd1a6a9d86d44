#include "CheckRun.h"

#include <iostream>
#include <memory>
#include <mutex>

#include "COutputFile.h"
#include "CsvTable.h"
#include "SourceFile.h"
#include "StopSignals.h"
#include "compiler/CompileErrorPlace.h"
#include "document/CTaskCheck.h"
#include "document/EPackage.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {

// The check in progress, for the signal watcher to stop.
class CCurrentCheck {
public:
    void Set(CTaskCheck* check) {
        std::lock_guard guard(mutex);
        current = check;
        if (check != nullptr && stopped)
            check->Stop();
    }
    void Stop() {
        std::lock_guard guard(mutex);
        stopped = true;
        if (current != nullptr)
            current->Stop();
    }
    bool Stopped() {
        std::lock_guard guard(mutex);
        return stopped;
    }

private:
    std::mutex mutex;
    CTaskCheck* current = nullptr;
    bool stopped = false;
};

// The lines of one program's check, Windows-1251.
std::string ReportLines(const std::string& file, const CProblemPackage& package,
                        const CCheckReport& report, const CLineBuffer& source) {
    const std::string prefix = cp1251::FromUtf8Marked(file) + ": ";
    std::string lines;
    if (!report.compiled) {
        const TextPos place = CompileErrorPlace(source, report.compileLine, report.compileColumn);
        lines += cp1251::FromUtf8Marked(file) + ":" + std::to_string(place.line + 1) + ":" +
                 std::to_string(place.column + 1) + ": " + VerdictTitle(Verdict::CompileError) +
                 ": " + report.compileMessage + "\n";
    } else {
        for (std::size_t i = 0; i < report.tests.size(); ++i) {
            const CTestOutcome& outcome = report.tests[i];
            lines += prefix + cp1251::FromUtf8Marked(package.tests[i].name) + ": " +
                     VerdictText(outcome);
            if (outcome.verdict == Verdict::RunTimeError)
                lines += " (строка "_cp + std::to_string(outcome.line) + ")";
            if (outcome.difference)
                lines += ". " + DifferenceText(*outcome.difference);
            lines += "\n";
        }
    }
    lines += prefix + "Пройдено "_cp + std::to_string(report.Passed()) + " из "_cp +
             std::to_string(report.tests.size()) + "\n";
    return lines;
}

std::string CsvHeader(const CProblemPackage& package) {
    // Pushed one by one: Debian's clang 14 crashes on _cp literals in a braced list.
    std::vector<std::string> fields;
    for (const char* title : {"файл"_cp, "пройдено"_cp, "тестов"_cp})
        fields.emplace_back(title);
    for (const CPackageTest& test : package.tests)
        fields.push_back(cp1251::FromUtf8Marked(test.name));
    return CsvRow(fields);
}

std::string CsvLine(const std::string& file, const CProblemPackage& package,
                    const CCheckReport* report) {
    std::vector<std::string> fields = {cp1251::FromUtf8Marked(file),
                                       std::to_string(report ? report->Passed() : 0),
                                       std::to_string(package.tests.size())};
    for (std::size_t i = 0; i < package.tests.size(); ++i)
        fields.push_back(report ? VerdictText(report->tests[i])
                                : std::string(VerdictTitle(Verdict::NotChecked)));
    return CsvRow(fields);
}

class CCheckCommand {
public:
    explicit CCheckCommand(const CRunOptions& options) : options(options), out(stdout) {}

    int Run() {
        signals.Watch([this] { current.Stop(); });
        try {
            package = std::make_shared<const CProblemPackage>(ReadProblemPackage(options.check));
        } catch (const EPackage& refused) {
            signals.Unwatch();
            std::cerr << "kavro-run: " << options.ToStream("не удалось открыть задачу: "_cp)
                      << options.ToStream(refused.Text()) << '\n';
            return kExitPackageRefused;
        }
        if (options.csv)
            Write(CsvHeader(*package));
        for (const std::string& file : options.files) {
            if (current.Stopped() || out.Error() != 0)
                break;
            CheckOne(file);
        }
        signals.Unwatch();
        const int status = current.Stopped() ? kExitInterrupted
                           : unreadable      ? kExitUnreadable
                           : failed          ? kExitChecksFailed
                                             : kExitOk;
        return out.Finish(options, status);
    }

private:
    void Write(const std::string& text) {
        out.Write(options.ToStream(text));
        out.Flush();
    }

    void CheckOne(const std::string& file) {
        CLineBuffer source;
        std::string error;
        if (!ReadSourceFile(file, source, error)) {
            out.Flush();
            std::cerr << "kavro-run: " << options.ToStream("не удалось прочитать "_cp) << file
                      << ": " << options.ToStream(error) << '\n';
            unreadable = true;
            Write(options.csv ? CsvLine(file, *package, nullptr)
                              : cp1251::FromUtf8Marked(file) + ": Пройдено 0 из "_cp +
                                    std::to_string(package->tests.size()) + "\n");
            return;
        }
        CTaskCheck check(package, source.GetText());
        current.Set(&check);
        check.Start();
        check.Wait();
        current.Set(nullptr);
        const CCheckReport& report = check.GetReport();
        if (report.stopped)
            return; // interrupted: half a report would read as a verdict
        failed = failed || !report.AllPassed();
        Write(options.csv ? CsvLine(file, *package, &report)
                          : ReportLines(file, *package, report, source));
    }

    const CRunOptions& options;
    CStopSignals signals; // before the check's threads, which inherit its mask
    COutputFile out;
    CCurrentCheck current;
    std::shared_ptr<const CProblemPackage> package;
    bool unreadable = false;
    bool failed = false;
};

} // namespace

int CheckPrograms(const CRunOptions& options) {
    return CCheckCommand(options).Run();
}
