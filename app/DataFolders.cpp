#include "DataFolders.h"

#include <QCoreApplication>

QStringList DataFolderCandidates(const QString& name) {
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QLatin1Char('/') + name, here + QStringLiteral("/../share/kavro/") + name};
}
