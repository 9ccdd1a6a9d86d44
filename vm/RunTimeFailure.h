// What the report of a run-time error can say of it, gathered from the machine once the error
// has stopped it: the failing command, the message with what the operation knew, and the names
// the debugger's table gives the array and the situation concerned.
#pragma once

#include <string>

#include "CVMCommand.h"
#include "ERunTime.h"

class CVirtualMachine;

struct CRunTimeFailure {
    const char* message = nullptr; // the fixed message
    CRunTimeDetail detail;
    CVMCommand command;        // the failing command: its line, listing name and operand
    std::string arrayName;     // an index's or indices' array, where the table knows it (1251)
    std::string situationName; // a situation no handler caught, where the table knows it (1251)
};

// Of `error`, raised by the machine's Poll; under the view lock, before the machine starts again.
CRunTimeFailure FailureOf(const CVirtualMachine& machine, const ERunTime& error);
