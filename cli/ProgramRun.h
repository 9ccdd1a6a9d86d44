#pragma once

#include <vector>

#include "CommandLine.h"
#include "vm/CDebugInfo.h"
#include "vm/CVMCommand.h"

// Runs the program on the machine's worker thread with standard input and output as its terminal;
// returns the exit status. Ctrl+C (or SIGTERM, SIGHUP) stops the program cleanly, its output
// flushed, unless the output takes nothing for a while (CStopSignals); a write that standard
// output refuses stops it too, with kExitOutputLost. The debugger's table names the arrays and
// situations a run-time error is about.
int RunProgram(std::vector<CVMCommand> commands, CDebugInfo debugInfo, const CRunOptions& options);
