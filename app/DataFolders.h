// Where the data installed with the program is (the examples, the courses): beside the program
// in a build, in the data folder of its installation once installed.
#pragma once

#include <QString>
#include <QStringList>

// The folders to look in for the data named `name`, in this order.
QStringList DataFolderCandidates(const QString& name);
