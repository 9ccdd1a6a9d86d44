// What each stretch of a program's native code is: a mark where a stub, a command's own code, a
// run, a loop or an out-of-line piece begins, with the commands it is of. The code itself never
// reads them; the perf map (CPerfMap) and kavro-run --native-code name the code by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vm/CDebugInfo.h"
#include "vm/CVMCommand.h"

namespace native {

// KAVRO_CODE_MARK(enumerator, what it is called): a stub's mark has no command; the others name
// the command (a run and a loop also their last one).
#define KAVRO_CODE_MARKS(X)                                                                        \
    X(Entry, "entry")                                                                              \
    X(Exit, "exit")                                                                                \
    X(Release, "release")                                                                          \
    X(Transfer, "transfer")                                                                        \
    X(FellOff, "fell off")                                                                         \
    X(Command, "command")                                                                          \
    X(Run, "run")                                                                                  \
    X(Loop, "loop")                                                                                \
    X(LoopEntry, "loop entry")                                                                     \
    X(Bail, "bail")                                                                                \
    X(LoopExit, "loop exit")                                                                       \
    X(SlowPath, "slow path")                                                                       \
    X(DivisionByZero, "division by zero")                                                          \
    X(Leave, "leave")                                                                              \
    X(ReleaseAfter, "release after")                                                               \
    X(ReturnTo, "return")

struct CCodeMark {
    enum class Kind {
#define KAVRO_MARK(enumerator, text) enumerator,
        KAVRO_CODE_MARKS(KAVRO_MARK)
#undef KAVRO_MARK
    };
    size_t offset = 0;
    Kind kind = Kind::Entry;
    int32_t command = -1; // -1 for a stub
    int32_t last = -1;    // a run's or a loop's last command
};

// The name a mark gives its code: what it is, the routine and the command, as "фиб 12 LOAD
// slow path" (Windows-1251); the program's own code is "программа".
std::string MarkName(const CCodeMark& mark, const CVMCommand* code, const CDebugInfo* debug);
// The routine that holds command i, or the program.
std::string RoutineName(int32_t i, const CDebugInfo* debug);

} // namespace native
