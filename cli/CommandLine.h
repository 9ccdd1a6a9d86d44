// kavro-run's command line: [--listing] [--cp1251] FILE.kvr, and its exit statuses.
#pragma once

#include <string>
#include <string_view>

enum ExitStatus : int {
    kExitOk = 0,
    kExitCompileError = 1,
    kExitRunTimeError = 2,
    kExitUnreadable = 3,
    kExitUsage = 64,    // EX_USAGE
    kExitSoftware = 70, // EX_SOFTWARE
};

struct CRunOptions {
    bool listing = false; // print the commands instead of running them
    bool cp1251 = false;  // the standard streams carry Windows-1251 bytes rather than UTF-8
    std::string file;

    // Our Windows-1251 text as the standard streams carry it, and back.
    std::string ToStream(std::string_view text) const;
    std::string FromStream(std::string_view bytes) const;
};

enum class CommandLineVerdict { Run, Help, Usage };

// Usage for anything but the options (each at most once) and exactly one file; "--" ends the
// options.
CommandLineVerdict ParseCommandLine(int argc, const char* const argv[], CRunOptions& options);

extern const char* const kUsageText;
