// Where a check of the native code goes when it fails: the per-command tier hands the command to
// the interpreter, a run bails out (its values into their cells first, then the same).
#pragma once

#include <functional>
#include <utility>

#include "CX64Emitter.h"

namespace native {

class CCheckFailure {
public:
    // A jump away, taken when `c` holds after the check just emitted.
    virtual void If(Cond c) = 0;

protected:
    ~CCheckFailure() = default;
};

// A failure that goes where a function says: a second target beside a tier's own.
class CFailureTo final : public CCheckFailure {
public:
    explicit CFailureTo(std::function<void(Cond)> go) : go(std::move(go)) {}
    void If(Cond c) override { go(c); }

private:
    std::function<void(Cond)> go;
};

} // namespace native
