// Kavro: the IDE.
#include <QApplication>
#include <iostream>
#include <memory>

#include "CKavroApp.h"
#include "DisplayCheck.h"
#include "IdeCommandLine.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

int main(int argc, char* argv[]) {
    // Before Qt, which would need a display even to print the usage.
    const CIdeCommandLine line = CIdeCommandLine::Parse(argc, argv);
    switch (line.verdict) {
    case CIdeCommandLine::Verdict::Help: std::cout << cp1251::ToUtf8(kIdeUsageText); return 0;
    case CIdeCommandLine::Verdict::Version: std::cout << cp1251::ToUtf8(kIdeVersionText); return 0;
    case CIdeCommandLine::Verdict::Usage:
        std::cerr << "kavro: " << line.refused << ": " << cp1251::ToUtf8("неизвестный параметр"_cp)
                  << '\n'
                  << cp1251::ToUtf8(kIdeUsageText);
        return kExitUsage;
    case CIdeCommandLine::Verdict::Run: break;
    }
    if (!HasDisplay(line.platformGiven)) {
        std::cerr << cp1251::ToUtf8(kNoDisplayText) << '\n';
        return kExitNoDisplay;
    }

    // Said once for every program the session runs; they run on the default engine.
    if (const std::string problem = CVirtualMachine::EngineProblem(); !problem.empty())
        std::cerr << "kavro: " << cp1251::ToUtf8(problem + "; выполняется native"_cp) << '\n';

    std::unique_ptr<QApplication> qt;
    {
        const CDisplayGuard guard;
        qt = std::make_unique<QApplication>(argc, argv);
    }
    // The desktop matches the windows to the installed entry of this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(KAVRO_APP_ID));
    QStringList files;
    for (const std::string& file : line.files)
        files << QString::fromLocal8Bit(file);
    CKavroApp app(files);
    return app.Run();
}
