// kavro-run's command line: [--listing] [--cp1251] FILE.kvr ("-": standard input), --help,
// --version, and its exit statuses.
#pragma once

#include <string>
#include <string_view>

enum ExitStatus : int {
    kExitOk = 0,
    kExitCompileError = 1,
    kExitRunTimeError = 2,
    kExitUnreadable = 3,
    kExitUsage = 64,      // EX_USAGE
    kExitOutputLost = 74, // EX_IOERR: standard output refused a write
    kExitInterrupted = 130,
};

struct CRunOptions {
    bool listing = false; // print the commands instead of running them
    bool cp1251 = false;  // the standard streams carry Windows-1251 bytes rather than UTF-8
    std::string file;     // "-": the program is read from standard input

    // The program comes from standard input, which then leaves it no input of its own.
    bool ProgramFromStandardInput() const { return file == "-"; }

    // Our Windows-1251 text as the standard streams carry it, and back; from UTF-8, what has no
    // Windows-1251 byte becomes '?'.
    std::string ToStream(std::string_view text) const;
    std::string FromStream(std::string_view bytes) const;
};

enum class CommandLineVerdict { Run, Help, Version, Usage };

// Usage for anything but the options (each at most once) and exactly one file; "--" ends the
// options.
CommandLineVerdict ParseCommandLine(int argc, const char* const argv[], CRunOptions& options);

extern const char* const kUsageText;
// "kavro-run VERSION", the project's version, and the licence.
extern const char* const kVersionText;
