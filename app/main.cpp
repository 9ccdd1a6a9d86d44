// Kavro: the IDE.
#include <QApplication>

#include "CKavroApp.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    CKavroApp app(QApplication::arguments().mid(1));
    return app.Run();
}
