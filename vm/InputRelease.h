// What ends a terminal's wait for an input line early: the machine requests it when the program is
// stopped. Where the standard library has threads it is std::stop_token; a build without them (the
// browser's) never waits for a line, and its token is never requested.
#pragma once

#if __has_include(<stop_token>)
#include <stop_token>
using CInputRelease = std::stop_token;
#else
class CInputRelease {
public:
    bool stop_requested() const noexcept { return false; }
};
#endif
