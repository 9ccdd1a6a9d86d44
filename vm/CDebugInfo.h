// What the debugger knows of a program beside its commands, built by the compiler in its one pass:
// the routines with their ranges of commands, and every variable and parameter with its place and
// the commands in which its name is visible. The commands themselves never change for it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CValue.h"

struct CDebugRoutine {
    std::string name;           // Windows-1251
    int32_t entry = 0;          // its Assert, the command its Function value names
    int32_t end = 0;            // one past its Ret
    int32_t parameterCount = 0; // the declared count, which Assert checks
    int32_t enclosing = -1;     // the routine it is declared in, -1 for the program
    int32_t line = 0;           // the 1-based line of its entry
    bool function = false;      // a function, whose Ret returns its expression's value

    bool Holds(int32_t pc) const noexcept { return entry <= pc && pc < end; }
};

// A variable (`Reference`: its memory cell) or a parameter (`Parameter`: its index in the frame).
struct CDebugName {
    std::string name;     // Windows-1251
    CValue place;         // Reference or Parameter
    int32_t first = 0;    // visible from this command
    int32_t end = 0;      // to this one, exclusive
    int32_t routine = -1; // the routine that declares it, -1 for the program

    bool IsParameter() const noexcept { return place.GetType() == ValueType::Parameter; }
    bool VisibleAt(int32_t pc) const noexcept { return first <= pc && pc < end; }
};

struct CDebugInfo {
    std::vector<CDebugRoutine> routines; // in the order of their entries
    std::vector<CDebugName> names;       // in the order of their declarations
    // The commands a step pauses before, ascending: where a statement begins, a declared variable
    // is set, a counted loop's next pass is stepped and tested, an "инес" is tested, a function's
    // expression begins. The jumps over a routine and those that close a construct are none.
    std::vector<int32_t> statementStarts;
    // The Cond of each test of "если" and "инес", ascending: it goes to the next branch when the
    // condition written does not hold.
    std::vector<int32_t> conditions;
    // The names of the declared situations, by their number from kFirstDeclaredSituation.
    std::vector<std::string> situations;

    // Whether a step may pause before command `pc`; with no table (code installed without one)
    // before every command.
    bool BeginsStatement(int32_t pc) const noexcept {
        return statementStarts.empty() ||
               std::binary_search(statementStarts.begin(), statementStarts.end(), pc);
    }

    bool IsCondition(int32_t pc) const noexcept {
        return std::binary_search(conditions.begin(), conditions.end(), pc);
    }

    // The innermost routine whose commands hold `pc`, or -1 outside every routine.
    int32_t RoutineAt(int32_t pc) const noexcept {
        int32_t found = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(routines.size()); ++i)
            if (routines[size_t(i)].Holds(pc))
                found = i; // later entries lie inside earlier ones
        return found;
    }
};
