// kavro-run's command line: [--listing] [--cp1251] FILE.kvr ("-": standard input),
// --check PACKAGE [--csv] [--cp1251] FILE.kvr..., --help, --version, and its exit statuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum ExitStatus : int {
    kExitOk = 0,
    kExitCompileError = 1,
    kExitRunTimeError = 2,
    kExitUnreadable = 3,
    // --check: some program did not pass every test (a compile error included); a program file
    // that could not be read is kExitUnreadable, the others still checked
    kExitChecksFailed = 1,
    kExitPackageRefused = 4, // --check: the problem package cannot be used
    kExitUsage = 64,         // EX_USAGE
    kExitOutputLost = 74,    // EX_IOERR: standard output refused a write
    kExitInterrupted = 130,
};

struct CRunOptions {
    bool listing = false; // print the commands instead of running them
    bool cp1251 = false;  // the standard streams carry Windows-1251 bytes rather than UTF-8
    std::string file;     // "-": the program is read from standard input
    std::string check;    // --check: the problem package; empty for a run
    bool csv = false;     // --check: one CSV row per program instead of a line per test
    std::vector<std::string> files; // --check: the programs, in order ("-" at most once)
    // A usage error: what was wrong with the command line (Windows-1251), said before the usage.
    std::string refusal;

    // The program comes from standard input, which then leaves it no input of its own.
    bool ProgramFromStandardInput() const { return file == "-"; }

    // Our Windows-1251 text as the standard streams carry it, and back; from UTF-8, what has no
    // Windows-1251 byte becomes '?'.
    std::string ToStream(std::string_view text) const;
    std::string FromStream(std::string_view bytes) const;
};

enum class CommandLineVerdict { Run, Help, Version, Usage };

// Usage for anything but the options (each at most once) and exactly one file, or with --check
// one file or more ("-" at most once); "--" ends the options. One program runs at a time:
// several are refused, --check being the way to go through several.
CommandLineVerdict ParseCommandLine(int argc, const char* const argv[], CRunOptions& options);

// Windows-1251, as our other texts: the streams' encoding is given when they are written.
extern const char* const kUsageText;
// "kavro-run VERSION", the project's version, and the licence.
extern const char* const kVersionText;
