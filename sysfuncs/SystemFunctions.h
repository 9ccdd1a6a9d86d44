// The system functions, all declared from their rows in SystemFunctions.def: the rows (SysPrint,
// SysNewArray …), which system-function values designate, and the handlers, in namespace sysfuncs.
#pragma once

#include <span>

#include "vm/CSystemFunction.h"

#define KAVRO_OPERATOR_HANDLER(handler, ...)                                                       \
    extern const CSystemFunction Sys##handler;                                                     \
    namespace sysfuncs {                                                                           \
    void handler(CVirtualMachine& machine);                                                        \
    }
#define KAVRO_SYSTEM_FUNCTION(name, handler, ...) KAVRO_OPERATOR_HANDLER(handler)
#include "SystemFunctions.def"
#undef KAVRO_SYSTEM_FUNCTION

// The named ones, in the order of registration, which the compiler binds as predefined global
// names.
std::span<const CSystemFunction* const> SystemFunctions();
