// The worker thread that runs a machine: it sleeps until the machine runs, runs it in slices
// without a budget, lets the readers of the views have the lock when they ask for it, and keeps
// the token that ends a wait for input. The machine's threaded constructor makes it, and the
// machine's destructor ends it.
#pragma once

#include <stop_token>
#include <thread>

#include "CMachineDriver.h"

class CVirtualMachine;

class CMachineThread : public CMachineDriver {
public:
    explicit CMachineThread(CVirtualMachine& machine);
    // The machine's state is Shutdown by then: the thread ends, and this waits for it.
    ~CMachineThread() override;
    CMachineThread(const CMachineThread&) = delete;
    CMachineThread& operator=(const CMachineThread&) = delete;

    CInputRelease InputRelease() const override { return release.get_token(); }
    void ReleaseInput() override { release.request_stop(); }
    void RenewInputRelease() override { release = std::stop_source(); }
    void Finish() override;

private:
    void Run();
    // Waits until the readers that asked for the lock have had it.
    void YieldToReaders() const;

    CVirtualMachine& machine;
    std::stop_source release;
    std::thread worker; // last: started when the rest is ready
};
