// The IDE opening one program file offscreen, as `kavro FILE` does, its editor painted once; then
// it prints the resident memory's high-water mark and ends. bench/source-memory runs it under
// /usr/bin/time beside kavro-run.
// Usage: source_open_bench FILE
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/CKavroApp.h"
#include "app/CMainFrame.h"
#include "gui/GuiTestSupport.h"
#include "platform/MessageBox.h"

namespace {
// A figure of /proc/self/status in MiB.
double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024;
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: source_open_bench FILE\n");
        return 64;
    }
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    // A refused file says so in a box: counted as a failure, not waited on.
    bool refused = false;
    SetMessageBoxHook([&](const CMessageBoxRequest&) {
        refused = true;
        return MsgResult::Ok;
    });
    CKavroApp app({QString::fromLocal8Bit(argv[1])});
    if (!app.InitInstance() || refused)
        return 1;
    app.GetMainFrame()->resize(1200, 900);
    QApplication::processEvents();
    app.GetMainFrame()->repaint();
    QApplication::processEvents();
    std::printf("resident %.1f MiB, high-water mark %.1f MiB\n", StatusMiB("VmRSS"),
                StatusMiB("VmHWM"));
    std::fflush(stdout);
    std::_Exit(0); // the figure is taken: tearing the windows down would only add time
}
