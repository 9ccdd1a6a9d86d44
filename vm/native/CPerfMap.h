// KAVRO_PERFMAP=1: the map file that Linux perf reads for code it finds in no file,
// /tmp/perf-PID.map, one line per stretch of a program's native code (its address, its size and
// its name, UTF-8), so that a profile names the routine and the command the time went to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CCodeMarks.h"

namespace native {

// Whether KAVRO_PERFMAP is 1.
bool PerfMapWanted();
// Appends the code's stretches to the map. The file is the user's own: made 0600, never through
// a symbolic link, and left alone when it is anything but a regular file of the user's with one
// name; a file left by an earlier process of the same number is emptied first.
void AppendPerfMap(const uint8_t* base, size_t size, const std::vector<CCodeMark>& marks,
                   const CVMCommand* code, const CDebugInfo* debug);

} // namespace native
