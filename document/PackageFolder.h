// A problem package that is a folder: walked without following any symbolic link below its top,
// each folder and file opened relative to the folder it was found in.
#pragma once

#include <string>

#include "CPackageTree.h"

// Throws EPackage for what the walk refuses (CPackageTree.h) and for what cannot be read.
CPackageTree ReadPackageFolder(const std::string& path);
