// kavro-run's command line.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"
#include "text/Cp1251.h"

namespace {

// Runs ParseCommandLine over a table of argument lists and checks the character conversion of the
// CRunOptions it fills. Each row is compared by verdict first, and the options are looked at just
// for Run, so the other rows leave those fields at their defaults. The later tests skip parsing
// and set cp1251 by hand to see how ToStream and FromStream follow it.
struct CCase {
    std::vector<const char*> arguments; // after the program name
    CommandLineVerdict verdict;
    bool listing = false;
    bool cp1251 = false;
    const char* file = "";
};

TEST(CommandLine, Parsing) {
    const CCase cases[] = {
        {{"a.kvr"}, CommandLineVerdict::Run, false, false, "a.kvr"},
        {{"--listing", "a.kvr"}, CommandLineVerdict::Run, true, false, "a.kvr"},
        {{"a.kvr", "--cp1251"}, CommandLineVerdict::Run, false, true, "a.kvr"},
        {{"--cp1251", "--listing", "a.kvr"}, CommandLineVerdict::Run, true, true, "a.kvr"},
        {{"--", "-odd.kvr"}, CommandLineVerdict::Run, false, false, "-odd.kvr"},
        {{"-"}, CommandLineVerdict::Run, false, false, "-"},
        {{"--help"}, CommandLineVerdict::Help},
        {{"-h", "a.kvr"}, CommandLineVerdict::Help},
        {{"--", "-h"}, CommandLineVerdict::Run, false, false, "-h"},
        {{"--version"}, CommandLineVerdict::Version},
        {{"--listing", "--version", "a.kvr"}, CommandLineVerdict::Version},
        {{}, CommandLineVerdict::Usage},
        {{"--listing"}, CommandLineVerdict::Usage},
        {{"a.kvr", "b.kvr"}, CommandLineVerdict::Usage},
        {{"--run", "a.kvr"}, CommandLineVerdict::Usage},
        {{"--listing", "--listing", "a.kvr"}, CommandLineVerdict::Usage},
        {{""}, CommandLineVerdict::Usage},
    };
    for (const CCase& c : cases) {
        std::vector<const char*> argv = {"kavro-run"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string trace;
        for (const char* a : c.arguments)
            trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        CRunOptions options;
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options), c.verdict);
        if (c.verdict != CommandLineVerdict::Run)
            continue;
        EXPECT_EQ(options.listing, c.listing);
        EXPECT_EQ(options.cp1251, c.cp1251);
        EXPECT_EQ(options.file, c.file);
    }
}

// A usage error says what was wrong before the usage, in the streams' encoding.
TEST(CommandLine, ARefusalSaysWhy) {
    const struct {
        std::vector<const char*> arguments;
        std::string refusal;
        bool cp1251;
    } cases[] = {
        {{}, "не указан файл программы"_cp, false},
        {{"a.kvr", "b.kvr", "c.kvr"},
         "выполняется одна программа, а файлов указано: 3; несколько программ проверяет --check"_cp,
         false},
        {{"--cp1251", "--frob", "a.kvr"}, "--frob: неизвестный параметр"_cp, true},
        {{"--listing", "--listing", "a.kvr"}, "--listing: неизвестный параметр"_cp, false},
        {{"--csv", "a.kvr"}, "--csv бывает только вместе с --check"_cp, false},
        {{"--check", "task", "-", "-"}, "стандартный ввод «-» указан больше одного раза"_cp, false},
        {{""}, "пустое имя файла"_cp, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"kavro-run"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        CRunOptions options;
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options),
                  CommandLineVerdict::Usage);
        EXPECT_EQ(options.refusal, c.refusal);
        EXPECT_EQ(options.cp1251, c.cp1251);
    }
}

TEST(CommandLine, StreamsAreUtf8UnlessWindows1251IsAsked) {
    CRunOptions options;
    const std::string text = "Ошибка"_cp;
    EXPECT_EQ(options.ToStream(text), "Ошибка");
    EXPECT_EQ(options.FromStream("Ошибка"), text);
    options.cp1251 = true;
    EXPECT_EQ(options.ToStream(text), text);
    EXPECT_EQ(options.FromStream(text), text);
}

TEST(CommandLine, WhatHasNoWindows1251ByteComesAsAQuestionMark) {
    // A malformed sequence gives one question mark per byte, so the three bytes of the surrogate
    // give three. A well-formed character without a counterpart gives one for the whole, as the
    // four-byte one does.
    const struct {
        const char* utf8;
        std::string text;
    } cases[] = {
        {"Ёж", "\xA8\xE6"},
        {"a\xFF\xFE"
         "b",
         "a??b"},                         // no UTF-8 at all
        {"\xD0", "?"},                    // a sequence cut short at the end
        {"\xE2\x82z", "??z"},             // and before another character
        {"\xC0\xAF", "??"},               // an overlong form
        {"\xED\xA0\x80", "???"},          // a surrogate
        {"\xF0\x9F\x98\x80 €", "? \x88"}, // a character Windows-1251 lacks, and one it has
    };
    const CRunOptions options;
    for (const auto& c : cases)
        EXPECT_EQ(options.FromStream(c.utf8), c.text) << c.utf8;
}

} // namespace
