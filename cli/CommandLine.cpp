#include "CommandLine.h"

#include <algorithm>

#include "text/Cp1251.h"

const char* const kUsageText =
    "usage: kavro-run [--listing] [--cp1251] FILE.kvr\n"
    "       kavro-run --check PACKAGE [--csv] [--cp1251] FILE.kvr...\n"
    "       kavro-run --help | --version\n"
    "  --listing        print the compiled commands "
    "(index, line, command, operand) and run nothing\n"
    "  --check PACKAGE  run each program on every test of the problem package (a folder or a\n"
    "                   .zip) and compare its output with the answers: a line per test and a\n"
    "                   summary per program; exit status 0 when every program passes every\n"
    "                   test, 1 when one does not, 3 when one cannot be read, 4 when the\n"
    "                   package cannot be used\n"
    "  --csv            with --check: instead, one CSV row per program (file, tests passed,\n"
    "                   tests, the verdict of each test)\n"
    "  --cp1251         standard streams in Windows-1251 instead of UTF-8\n"
    "  -                as FILE: the program from standard input, "
    "which leaves the program no input\n"
    "  --help           print this text\n"
    "  --version        print the version\n";

const char* const kVersionText = "kavro-run " KAVRO_VERSION "\n"
                                 "Copyright (c) the Kavro authors; MIT licence\n";

std::string CRunOptions::ToStream(std::string_view text) const {
    return cp1251 ? std::string(text) : cp1251::ToUtf8(text);
}

std::string CRunOptions::FromStream(std::string_view bytes) const {
    return cp1251 ? std::string(bytes) : cp1251::FromUtf8Marked(bytes);
}

CommandLineVerdict ParseCommandLine(int argc, const char* const argv[], CRunOptions& options) {
    bool optionsEnded = false, listing = false, raw = false, csv = false, check = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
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
            else if (argument == "--csv" && !csv)
                csv = true;
            else if (argument == "--check" && !check && i + 1 < argc && argv[i + 1][0] != '\0') {
                check = true;
                options.check = argv[++i];
            } else
                return CommandLineVerdict::Usage;
            continue;
        }
        files.emplace_back(argument);
    }
    const bool empty = std::any_of(files.begin(), files.end(), [](auto& f) { return f.empty(); });
    if (files.empty() || empty || (csv && !check) || (listing && check))
        return CommandLineVerdict::Usage;
    if (!check && files.size() != 1)
        return CommandLineVerdict::Usage;
    if (std::count(files.begin(), files.end(), "-") > 1)
        return CommandLineVerdict::Usage;
    options.listing = listing;
    options.cp1251 = raw;
    options.csv = csv;
    options.file = files.front();
    options.files = std::move(files);
    return CommandLineVerdict::Run;
}
