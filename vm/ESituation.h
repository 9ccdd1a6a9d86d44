#pragma once

#include "CValue.h"

// A situation raised by an operation inside a command (division by zero, the logarithm); the step
// that executes the command turns it into the situation search.
class ESituation {
public:
    explicit ESituation(const CValue& situation) : situation(situation) {}
    virtual ~ESituation() = default;

    CValue situation;
};

// Situation 0, predefined as "делнаноль" (division by zero).
inline constexpr int32_t kDivisionByZero = 0;
// The number of the first situation a program declares; the next ones follow it.
inline constexpr int32_t kFirstDeclaredSituation = 100;

[[noreturn]] void ThrowDivisionByZero();
