#include "CMachineThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include "CVirtualMachine.h"

namespace {
// Below the user interface, so that it stays responsive while a program computes.
constexpr int kWorkerNice = 5;
} // namespace

CVirtualMachine::CVirtualMachine(CTerminalInterface& terminal, std::function<void()> onChange)
    : CVirtualMachine(terminal, CCallerDriven{}, std::move(onChange)) {
    driver = std::make_unique<CMachineThread>(*this);
}

CMachineThread::CMachineThread(CVirtualMachine& machine)
    : machine(machine), worker(&CMachineThread::Run, this) {}

CMachineThread::~CMachineThread() {
    Finish();
}

void CMachineThread::Finish() {
    if (worker.joinable())
        worker.join();
}

void CMachineThread::Run() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
    for (;;) {
        const VMState s = machine.GetState();
        if (s == VMState::Shutdown)
            return;
        if (s != VMState::Running) {
            if (s != VMState::Paused)
                machine.EndRun(); // a stop while paused: the run ended without a slice
            machine.event.Wait(); // a change made meanwhile has left the event signalled
            continue;
        }
        switch (machine.RunSlice(CVirtualMachine::kUnbounded)) {
        case CVirtualMachine::SliceEnd::Readers: YieldToReaders(); break;
        // The terminals a thread serves wait for their lines themselves; one that says it has
        // none yet is asked again.
        case CVirtualMachine::SliceEnd::Input: std::this_thread::yield(); break;
        default: break;
        }
    }
}

void CMachineThread::YieldToReaders() const {
    while (machine.readersWaiting.load(std::memory_order_relaxed) != 0)
        std::this_thread::yield();
}
