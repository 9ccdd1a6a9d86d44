// Kavro: the IDE.
#include <QApplication>

#include "CKavroApp.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    // The desktop matches the windows to the installed entry of this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(KAVRO_APP_ID));
    CKavroApp app(QApplication::arguments().mid(1));
    return app.Run();
}
