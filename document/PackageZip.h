// A problem package that is a .zip (read with libzip): the package's files at the archive's top,
// or in its one top folder, as the layout allows. Names are checked before anything is read: an
// absolute name, "..", a symbolic link or a name given twice refuses the archive.
#pragma once

#include <string>
#include <string_view>

#include "CPackageTree.h"

// The archive at `path`, at most package_limits::kArchiveBytes. Throws EPackage.
CPackageTree ReadPackageZip(const std::string& path);
// An archive's bytes; `location` names it in the messages.
CPackageTree ReadPackageZipBytes(std::string_view bytes, const std::string& location);
