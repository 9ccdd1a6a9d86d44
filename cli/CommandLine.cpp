/*
 * Turns the arguments into a verdict and, for a run, into filled options, which also convert text
 * between the program's Windows-1251 and the encoding of the standard streams. With `cp1251` set
 * both conversions copy the bytes unchanged; otherwise the streams' side is UTF-8.
 */
#include "CommandLine.h"

#include "text/Cp1251.h"

const char* const kUsageText = "usage: kavro-run [--listing] [--cp1251] FILE.kvr\n"
                               "       kavro-run --help | --version\n"
                               "  --listing  print the compiled commands "
                               "(index, line, command, operand) and run nothing\n"
                               "  --cp1251   standard streams in Windows-1251 instead of UTF-8\n"
                               "  -          as FILE: the program from standard input, "
                               "which leaves the program no input\n"
                               "  --help     print this text\n"
                               "  --version  print the version\n";

const char* const kVersionText = "kavro-run " KAVRO_VERSION "\n"
                                 "Copyright (c) the Kavro authors; MIT licence\n";

std::string CRunOptions::ToStream(std::string_view text) const {
    return cp1251 ? std::string(text) : cp1251::ToUtf8(text);
}

std::string CRunOptions::FromStream(std::string_view bytes) const {
    return cp1251 ? std::string(bytes) : cp1251::FromUtf8Marked(bytes);
}

// The first deciding argument wins: `--listing --help` gives Help, but `a.kvr b.kvr --help` gives
// Usage at the second file. Options may also follow the file. The two flags reach `options` only
// with the verdict Run, so other verdicts leave the caller's values, while `options.file` may
// already have been set.
CommandLineVerdict ParseCommandLine(int argc, const char* const argv[], CRunOptions& options) {
    bool haveFile = false, optionsEnded = false, listing = false, raw = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The size test lets a lone "-" through as a file name. After "--" a name such as "-x.kvr"
        // is taken as a file too.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (argument == "--")
                optionsEnded = true;
            else if (argument == "--help" || argument == "-h")
                return CommandLineVerdict::Help;
            else if (argument == "--version")
                return CommandLineVerdict::Version;
            else if (argument == "--listing" && !listing)
                listing = true;
            else if (argument == "--cp1251" && !raw)
                raw = true;
            else
                return CommandLineVerdict::Usage;
            continue;
        }
        if (haveFile)
            return CommandLineVerdict::Usage;
        options.file = argument;
        haveFile = true;
    }
    // An empty argument takes the file's place but names nothing, so it is refused here.
    if (!haveFile || options.file.empty())
        return CommandLineVerdict::Usage;
    options.listing = listing;
    options.cp1251 = raw;
    return CommandLineVerdict::Run;
}
