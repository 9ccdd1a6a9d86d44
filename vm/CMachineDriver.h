// What drives a machine from outside it, seen from the machine: the worker thread
// (CMachineThread) keeps the token that ends a wait for input. A machine its caller drives has
// none, and never waits.
#pragma once

#include "InputRelease.h"

class CMachineDriver {
public:
    virtual ~CMachineDriver() = default;
    // What ends the present run's wait for input.
    virtual CInputRelease InputRelease() const = 0;
    // Ends the present run's wait for input (a stop, the machine's end).
    virtual void ReleaseInput() = 0;
    // A fresh token for the next run.
    virtual void RenewInputRelease() = 0;
    // Returns once nothing runs the machine any more; its state is Shutdown by then. The driver
    // stays reachable until this returns: a run still in its last slice may ask for the token.
    virtual void Finish() = 0;
};
