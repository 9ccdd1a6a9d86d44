// The fixed texts of every refusal of a problem package or a course, Windows-1251, from
// PackageMessages.def.
#pragma once

#include "text/Cp1251.h"

namespace pkgmsg {

#define KAVRO_PACKAGE_MESSAGE(name, text) inline constexpr const char* name = text##_cp;
#include "PackageMessages.def"
#undef KAVRO_PACKAGE_MESSAGE

} // namespace pkgmsg
