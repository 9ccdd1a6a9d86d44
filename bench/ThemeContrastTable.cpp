// The contrast table of the themes, from the grabbed pixels of a running IDE (offscreen): for
// each thing drawn for reading, its contrast with what it stands on in every theme, and the least
// each theme asks. bench/theme-contrast prints it.
#include <QApplication>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gui/ContrastProbe.h"

namespace {
// The columns: each theme, and the desktop's own theme once more on a dark desktop (Fusion's
// dark scheme), where the designed colours are lifted.
struct CColumn {
    const char* title;
    Theme theme;
    bool darkDesktop;
    const char* leastText;
};

constexpr CColumn kColumns[] = {
    {"Системное", Theme::System, false, "как задумано"},
    {"Сист., тёмный стол", Theme::System, true, "5.0"},
    {"Светлое", Theme::Light, false, "5.0"},
    {"Тёмное", Theme::Dark, false, "5.0"},
    {"Высокая контр.", Theme::HighContrast, false, "7.0"},
};

QPalette DarkDesktop() {
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor(53, 53, 53));
        palette.setColor(group, QPalette::Button, QColor(53, 53, 53));
        palette.setColor(group, QPalette::Base, QColor(42, 42, 42));
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return palette;
}

// Columns by characters, not bytes: the names are Russian.
std::string Padded(const std::string& text, size_t width) {
    size_t shown = 0;
    for (const unsigned char c : text)
        shown += (c & 0xC0) != 0x80;
    std::string padded = text;
    for (; shown < width; ++shown)
        padded += ' ';
    return padded;
}
} // namespace

int main(int argc, char** argv) {
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    QApplication::setCursorFlashTime(0);
    SetMessageBoxHook([](const CMessageBoxRequest&) { return MsgResult::Ok; });
    std::vector<std::string> order;
    std::map<std::string, std::map<size_t, double>> table;
    const QPalette desktop = QApplication::palette();
    for (size_t column = 0; column < std::size(kColumns); ++column) {
        guitest::CRunningApp run;
        UseTheme(kColumns[column].theme);
        if (kColumns[column].darkDesktop)
            QApplication::setPalette(DarkDesktop());
        guitest::Idle();
        for (const probe::CMeasure& m : probe::MeasureAll(run)) {
            // The toolbar's least picture is named by its button, which differs by theme.
            const std::string what = m.what.substr(0, m.what.find(" ("));
            if (!table.count(what))
                order.push_back(what);
            table[what][column] = m.ink.contrast;
        }
        QApplication::setPalette(desktop);
    }
    UseTheme(Theme::System);
    constexpr size_t kName = 36, kColumn = 20;
    std::string out = Padded("Контраст, :1", kName);
    for (const CColumn& column : kColumns)
        out += Padded(column.title, kColumn);
    out += "\n";
    char number[32];
    for (const std::string& what : order) {
        out += Padded(what, kName);
        for (size_t column = 0; column < std::size(kColumns); ++column) {
            std::snprintf(number, sizeof number, "%.2f", table[what][column]);
            out += Padded(number, kColumn);
        }
        out += "\n";
    }
    out += Padded("наименьший для текста", kName);
    for (const CColumn& column : kColumns)
        out += Padded(column.leastText, kColumn);
    out += '\n';
    out += Padded("наименьший для значков и отметок", kName);
    for (size_t i = 0; i < std::size(kColumns); ++i)
        out += Padded("3.0", kColumn);
    std::printf("%s\n", out.c_str());
    return 0;
}
