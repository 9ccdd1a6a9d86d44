// KAVRO_ASSERT(condition): an invariant the code relies on, one that its comments say never fails.
// The sanitizer and fuzz builds check it (KAVRO_CHECK_INVARIANTS): a broken one stops the program
// with its place. Every other build compiles the condition and never evaluates it.
#pragma once

#ifdef KAVRO_CHECK_INVARIANTS

#include <cstdio>
#include <cstdlib>

namespace kavro {
[[noreturn]] inline void InvariantBroken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}
} // namespace kavro

#define KAVRO_ASSERT(condition)                                                                    \
    ((condition) ? void(0) : ::kavro::InvariantBroken(#condition, __FILE__, __LINE__))

#else

#define KAVRO_ASSERT(condition) void(false && (condition))

#endif
