// kavro-run: compiles a Kavro source file as the IDE does and prints its listing or runs it with
// standard input and output as the terminal, or checks programs against a problem package.
#include <cstdio>
#include <iostream>

#include "COutputFile.h"
#include "CheckRun.h"
#include "CommandLine.h"
#include "Listing.h"
#include "ProgramRun.h"
#include "SourceFile.h"
#include "StandardDescriptors.h"
#include "compiler/CompileErrorPlace.h"
#include "compiler/CompileText.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

namespace {

// The whole of a text on standard output, and the exit status that says whether it got there.
int Print(std::string_view text, const CRunOptions& options) {
    COutputFile out(stdout);
    out.Write(text);
    return out.Finish(options, kExitOk);
}

} // namespace

int main(int argc, char* argv[]) {
    OccupyClosedStandardDescriptors();
    CRunOptions options;
    switch (ParseCommandLine(argc, argv, options)) {
    case CommandLineVerdict::Help: return Print(options.ToStream(kUsageText), options);
    case CommandLineVerdict::Version: return Print(options.ToStream(kVersionText), options);
    case CommandLineVerdict::Usage:
        std::cerr << "kavro-run: " << options.ToStream(options.refusal) << '\n'
                  << options.ToStream(kUsageText);
        return kExitUsage;
    case CommandLineVerdict::Run: break;
    }
    // A run on an engine nobody asked for would hide the mistake.
    if (const std::string problem = CVirtualMachine::EngineProblem();
        !problem.empty() && !options.listing) {
        std::cerr << "kavro-run: " << options.ToStream(problem) << '\n';
        return kExitUsage;
    }
    if (!options.check.empty())
        return CheckPrograms(options);

    std::string text;
    TextPos textEnd;
    {
        CLineBuffer buffer;
        std::string error;
        if (!ReadSourceFile(options.file, buffer, error)) {
            std::cerr << "kavro-run: " << options.ToStream("не удалось прочитать "_cp)
                      << options.file << ": " << options.ToStream(error) << '\n';
            return kExitUnreadable;
        }
        text = buffer.GetText();
        textEnd = TextEndOf(buffer);
    } // the lines' room goes back before the compiler takes the text
    CCompileOutcome outcome = CompileText(std::move(text));
    if (!outcome.Succeeded()) {
        const TextPos place = CompileErrorPlace(textEnd, outcome.line, outcome.column);
        std::cerr << options.file << ':' << place.line + 1 << ':' << place.column + 1 << ": "
                  << options.ToStream(outcome.message) << '\n';
        return kExitCompileError;
    }
    if (options.listing)
        return Print(options.ToStream(FormatListing(outcome.commands)), options);

    return RunProgram(std::move(outcome.commands), std::move(outcome.debugInfo), options);
}
