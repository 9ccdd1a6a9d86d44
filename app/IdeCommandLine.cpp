#include "IdeCommandLine.h"

#include <algorithm>
#include <string_view>

#include "text/Cp1251.h"

const char* const kIdeUsageText =
    "Использование: kavro [--] [ФАЙЛ.kvr ...]\n"
    "               kavro --help | -h | --version\n"
    "Среда Kavro: редактор, компилятор и отладчик программ на языке Kavro.\n"
    "  ФАЙЛ.kvr    открыть программу; без файлов среда начинает новую\n"
    "  --          дальше только имена файлов, даже начинающиеся с «-»\n"
    "  -h, --help  показать эту справку и выйти\n"
    "  --version   показать версию и выйти\n"
    "Параметры Qt (-style, -platform, -display и другие) передаются Qt.\n"_cp;

const char* const kIdeVersionText = "kavro " KAVRO_VERSION "\n"
                                    "Авторские права: авторы Kavro; лицензия MIT\n"_cp;

const char* const kIdeUnknownOptionText = "неизвестный параметр"_cp;

namespace {
// Qt's own options, which QApplication takes off the command line.
struct CQtOption {
    // Compared whole and with case, so an abbreviated option isn't found.
    std::string_view name; // without its leading dashes
    bool takesValue;
};

// takesValue matters for the scan: a wrong true would swallow the file name after the option, a
// wrong false would take the option's value for a file.
constexpr CQtOption kQtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"qwindowicon", true},   {"qwindowtitle", true},
    {"style", true},         {"stylesheet", true},
    {"session", true},       {"display", true},
    {"geometry", true},      {"name", true},
    {"title", true},         {"visual", true},
    {"reverse", false},      {"widgetcount", false},
    {"nograb", false},       {"dograb", false},
    {"sync", false},
};

// Qt takes "-style fusion", "--style fusion" and "-style=fusion" alike.
const CQtOption* FindQtOption(std::string_view argument, bool& valueAttached) {
    // The caller passes an argument that begins with a dash and is at least two characters long.
    // For "--style=fusion" two dashes go, '=' is found at 5, the name is "style" and the value
    // counts as attached. Without '=' equals is npos and substr keeps the whole text.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    const size_t equals = argument.find('=');
    valueAttached = equals != std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    const auto found = std::ranges::find(kQtOptions, name, &CQtOption::name);
    return found != std::end(kQtOptions) ? found : nullptr;
}
} // namespace

CIdeCommandLine CIdeCommandLine::Parse(int argc, const char* const argv[]) {
    CIdeCommandLine line;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" and an empty argument count as file names, as does everything after "--".
        if (optionsEnd || argument.size() < 2 || argument.front() != '-') {
            line.files.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--help" || argument == "-h") {
            line.verdict = Verdict::Help;
            return line;
        } else if (argument == "--version") {
            line.verdict = Verdict::Version;
            return line;
        } else if (bool attached = false; const CQtOption* qt = FindQtOption(argument, attached)) {
            line.platformGiven = line.platformGiven || qt->name == "platform";
            // In "-platform offscreen a.kvr" this skips "offscreen", so that only a.kvr becomes a
            // file. If the value is missing at the end, i just passes argc and the loop ends.
            if (qt->takesValue && !attached)
                ++i; // its value
        } else {
            line.verdict = Verdict::Usage;
            line.refused = argument;
            return line;
        }
    }
    return line;
}
