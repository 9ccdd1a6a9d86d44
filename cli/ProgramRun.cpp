#include "ProgramRun.h"

#include <cstdio>
#include <unistd.h>

#include "CConsoleTerminal.h"
#include "StopSignals.h"
#include "sysfuncs/RunTimeSentence.h"
#include "vm/CVirtualMachine.h"
#include "vm/RunTimeReport.h"

namespace {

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
int RunToTheEnd(CVirtualMachine& machine, CStopSignals& signals, const CRunOptions& options,
                std::string& report) {
    machine.Start(StepMode::Run, -1);
    // Watched after the start, which a stop must follow; signals wait for it meanwhile, blocked.
    signals.Watch([&machine] { machine.Stop(); });
    while (machine.GetState() == VMState::Running)
        machine.WaitWhileRunning(std::chrono::milliseconds(200));
    signals.Release(); // the output stays guarded: its last flush may wait for the reader too
    try {
        machine.Poll();
    } catch (const ERunTime& error) {
        CVirtualMachine::CViewLock lock(machine);
        report = RunTimeErrorReport(options, FailureOf(machine, error));
        return kExitRunTimeError;
    }
    return signals.Interrupted() ? kExitInterrupted : kExitOk;
}

} // namespace

int RunProgram(std::vector<CVMCommand> commands, CDebugInfo debugInfo, const CRunOptions& options) {
    CStopSignals signals; // before any thread starts: they inherit its mask

    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // A program read from standard input has used it up: its first input ends the run.
    CConsoleTerminal terminal(stdout, options.ProgramFromStandardInput() ? -1 : STDIN_FILENO,
                              options.cp1251);
    signals.Guard(terminal.GetOutput());
    int status = kExitOk;
    std::string report;
    {
        CVirtualMachine machine(terminal);
        machine.InstallCode(std::move(commands), std::move(debugInfo));
        terminal.SetOutputLostHook([&machine] { machine.Stop(); });
        status = RunToTheEnd(machine, signals, options, report);
    } // the worker has ended, within a step it may still have been in: the terminal is ours now
    status = terminal.FinishOutput(status); // lost output wins over how the program ended
    signals.Unwatch();
    std::fwrite(report.data(), 1, report.size(), stderr);
    return status;
}
