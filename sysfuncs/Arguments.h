// What the handlers of named system functions share: the argument count comes off the stack first.
#pragma once

#include "vm/CVMStack.h"

inline void ExpectArgumentCount(CVMStack& stack, int32_t count, const char* message) {
    if (stack.Pop().AsInteger() != count)
        ThrowRunTime(message);
}
