// Kavro: the IDE.
#include <QApplication>
#include <iostream>

#include "CKavroApp.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

int main(int argc, char* argv[]) {
    // Said once for every program the session runs; they run on the default engine.
    if (const std::string problem = CVirtualMachine::EngineProblem(); !problem.empty())
        std::cerr << "kavro: " << cp1251::ToUtf8(problem + "; выполняется native"_cp) << '\n';
    QApplication qt(argc, argv);
    // The desktop matches the windows to the installed entry of this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(KAVRO_APP_ID));
    CKavroApp app(QApplication::arguments().mid(1));
    return app.Run();
}
