// kavro-run: compiles a Kavro source file as the IDE does and prints its listing or runs it with
// standard input and output as the terminal.
#include <iostream>

#include "CommandLine.h"
#include "Listing.h"
#include "ProgramRun.h"
#include "SourceFile.h"
#include "compiler/CompileText.h"
#include "text/CLineBuffer.h"
#include "vm/CVirtualMachine.h"

int main(int argc, char* argv[]) {
    CRunOptions options;
    switch (ParseCommandLine(argc, argv, options)) {
    case CommandLineVerdict::Help: std::cout << kUsageText; return kExitOk;
    case CommandLineVerdict::Version: std::cout << kVersionText; return kExitOk;
    case CommandLineVerdict::Usage: std::cerr << kUsageText; return kExitUsage;
    case CommandLineVerdict::Run: break;
    }
    // A run on an engine nobody asked for would hide the mistake.
    if (const std::string problem = CVirtualMachine::EngineProblem();
        !problem.empty() && !options.listing) {
        std::cerr << "kavro-run: " << options.ToStream(problem) << '\n';
        return kExitUsage;
    }

    CLineBuffer buffer;
    std::string error;
    if (!ReadSourceFile(options.file, buffer, error)) {
        std::cerr << "kavro-run: cannot read " << options.file << ": " << error << '\n';
        return kExitUnreadable;
    }
    CCompileOutcome outcome = CompileText(buffer.GetText());
    if (!outcome.Succeeded()) {
        std::cerr << options.file << ':' << outcome.line << ':' << outcome.column << ": "
                  << options.ToStream(outcome.message) << '\n';
        return kExitCompileError;
    }
    if (options.listing) {
        std::cout << options.ToStream(FormatListing(outcome.commands)) << std::flush;
        return std::cout ? kExitOk : kExitSoftware;
    }

    return RunProgram(std::move(outcome.commands), options);
}
