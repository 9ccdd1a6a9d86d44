#include "ProgramRun.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "CConsoleTerminal.h"
#include "sysfuncs/RunTimeSentence.h"
#include "vm/CVirtualMachine.h"
#include "vm/RunTimeReport.h"

namespace {

// SIGINT, SIGTERM and SIGHUP (the terminal went away), blocked in every thread so that the
// watcher below takes them with sigwait. SIGPIPE stays as it is: a reader that went away ends
// the run as it ends any program.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// FILE:LINE: TITLE: SENTENCE, the form editors jump to, with the plain sentence, then the title
// and the IDE's report.
std::string RunTimeErrorReport(const CRunOptions& options, const CRunTimeFailure& failure) {
    const std::string title = options.ToStream(kRunTimeErrorTitle);
    return options.file + ':' + std::to_string(failure.command.line) + ": " + title + ": " +
           options.ToStream(RunTimeSentence(failure)) + '\n' + title + '\n' +
           options.ToStream(RunTimeReport(failure.command, failure.message)) + '\n';
}

// Runs the program until it ends, by itself, by a stop signal or by lost output; the exit status
// of its end and, after a run-time error, the report.
int RunToTheEnd(CVirtualMachine& machine, const sigset_t& signals, const CRunOptions& options,
                std::string& report) {
    machine.Start(StepMode::Run, -1);
    // Started after the machine, whose stop it asks for; signals wait for it meanwhile, blocked.
    std::atomic<bool> finished{false}, interrupted{false};
    std::thread watcher([&] {
        int signal = 0;
        while (sigwait(&signals, &signal) == 0 && !finished.load()) {
            interrupted.store(true);
            machine.Stop();
        }
    });
    while (machine.GetState() == VMState::Running)
        machine.WaitWhileRunning(std::chrono::milliseconds(200));
    finished.store(true);
    pthread_kill(watcher.native_handle(), SIGTERM); // wakes the watcher, which sees it is over
    watcher.join();

    try {
        machine.Poll();
    } catch (const ERunTime& error) {
        CVirtualMachine::CViewLock lock(machine);
        report = RunTimeErrorReport(options, FailureOf(machine, error));
        return kExitRunTimeError;
    }
    return interrupted.load() ? kExitInterrupted : kExitOk;
}

} // namespace

int RunProgram(std::vector<CVMCommand> commands, CDebugInfo debugInfo, const CRunOptions& options) {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before any thread starts: they inherit it

    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // A program read from standard input has used it up: its first input ends the run.
    CConsoleTerminal terminal(stdout, options.ProgramFromStandardInput() ? -1 : STDIN_FILENO,
                              options.cp1251);
    int status = kExitOk;
    std::string report;
    {
        CVirtualMachine machine(terminal);
        machine.InstallCode(std::move(commands), std::move(debugInfo));
        terminal.SetOutputLostHook([&machine] { machine.Stop(); });
        status = RunToTheEnd(machine, signals, options, report);
    } // the worker has ended, within a step it may still have been in: the terminal is ours now
    status = terminal.FinishOutput(status); // lost output wins over how the program ended
    std::fwrite(report.data(), 1, report.size(), stderr);
    return status;
}
