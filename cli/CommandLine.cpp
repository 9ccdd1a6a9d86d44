#include "CommandLine.h"

#include <algorithm>

#include "text/Cp1251.h"

const char* const kUsageText =
    "Использование: kavro-run [--listing] [--cp1251] [--] ФАЙЛ.kvr\n"
    "               kavro-run --check ЗАДАЧА [--csv] [--cp1251] [--] ФАЙЛ.kvr...\n"
    "               kavro-run --help | -h | --version\n"
    "Выполняет программу на Kavro: её терминал — стандартные ввод и вывод. Выполняется\n"
    "одна программа; несколько программ за один вызов проверяет --check.\n"
    "  --listing        вывести скомпилированные команды (номер, строка, команда,\n"
    "                   аргумент) и ничего не выполнять\n"
    "  --check ЗАДАЧА   выполнить каждую программу на каждом тесте пакета задачи (папки\n"
    "                   или архива .zip) и сравнить её вывод с ответами: строка на тест\n"
    "                   и итог на программу; код завершения 0, если каждая программа\n"
    "                   прошла каждый тест, 1, если какая-то не прошла, 3, если какую-то\n"
    "                   не удалось прочитать, 4, если пакетом задачи воспользоваться нельзя\n"
    "  --csv            вместе с --check: вместо этого строка CSV на программу (файл,\n"
    "                   пройдено тестов, тестов, вердикт каждого теста)\n"
    "  --cp1251         стандартные потоки в Windows-1251, а не в UTF-8\n"
    "  -                вместо ФАЙЛА: программа со стандартного ввода, и для её\n"
    "                   собственного ввода ничего не остаётся\n"
    "  --               дальше только имена файлов, даже начинающиеся с «-»\n"
    "  -h, --help       показать эту справку и выйти\n"
    "  --version        показать версию и выйти\n"_cp;

const char* const kVersionText = "kavro-run " KAVRO_VERSION "\n"
                                 "Авторские права: авторы Kavro; лицензия MIT\n"_cp;

namespace {
const char* const kUnknownOption = "неизвестный параметр"_cp;
const char* const kOneProgram =
    "выполняется одна программа, а файлов указано: %1; несколько программ проверяет --check"_cp;
const char* const kNoFile = "не указан файл программы"_cp;
const char* const kEmptyName = "пустое имя файла"_cp;
const char* const kCsvWithoutCheck = "--csv бывает только вместе с --check"_cp;
const char* const kListingWithCheck = "--listing и --check вместе не бывают"_cp;
const char* const kStandardInputTwice = "стандартный ввод «-» указан больше одного раза"_cp;

CommandLineVerdict Refuse(CRunOptions& options, std::string reason) {
    options.refusal = std::move(reason);
    return CommandLineVerdict::Usage;
}
} // namespace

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
                options.cp1251 = raw = true; // the refusal too is said in it
            else if (argument == "--csv" && !csv)
                csv = true;
            else if (argument == "--check" && !check && i + 1 < argc && argv[i + 1][0] != '\0') {
                check = true;
                options.check = argv[++i];
            } else
                return Refuse(options, std::string(argument) + ": " + kUnknownOption);
            continue;
        }
        files.emplace_back(argument);
    }
    if (files.empty())
        return Refuse(options, kNoFile);
    if (std::any_of(files.begin(), files.end(), [](auto& f) { return f.empty(); }))
        return Refuse(options, kEmptyName);
    if (csv && !check)
        return Refuse(options, kCsvWithoutCheck);
    if (listing && check)
        return Refuse(options, kListingWithCheck);
    if (!check && files.size() != 1) {
        std::string reason = kOneProgram;
        reason.replace(reason.find("%1"), 2, std::to_string(files.size()));
        return Refuse(options, std::move(reason));
    }
    if (std::count(files.begin(), files.end(), "-") > 1)
        return Refuse(options, kStandardInputTwice);
    options.listing = listing;
    options.csv = csv;
    options.file = files.front();
    options.files = std::move(files);
    return CommandLineVerdict::Run;
}
