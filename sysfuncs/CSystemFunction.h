// The table of named system functions that the compiler binds as predefined global names.
#pragma once

#include <span>

#include "vm/CValue.h"

struct CSystemFunction {
    const char* name; // Windows-1251
    SystemFunctionHandler handler;
};

// The eighteen entries, in the order of registration.
std::span<const CSystemFunction> SystemFunctions();
