#pragma once

#include <vector>

#include "CommandLine.h"
#include "vm/CVMCommand.h"

// Runs the program on the machine's worker thread with standard input and output as its terminal;
// returns the exit status. Ctrl+C (or SIGTERM) stops the program cleanly.
int RunProgram(std::vector<CVMCommand> commands, const CRunOptions& options);
