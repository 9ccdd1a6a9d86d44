// kavro-run --native-code: the x86-64 code the native engine makes of a program, disassembled,
// each stretch headed by what it is: a stub, a command's own code (headed by the command as
// --listing shows it), a run or a loop of commands, a bail, a slow path. A jump to the start of a
// stretch says which. Offsets count from the code's first byte.
#pragma once

#include <string>
#include <vector>

#include "vm/CDebugInfo.h"
#include "vm/CVMCommand.h"

// Windows-1251, every line ended by a line feed; false (and `text` the reason) where this machine
// makes no native code of the program.
bool FormatNativeCode(std::vector<CVMCommand> commands, CDebugInfo debugInfo, std::string& text);
