#include "StopSignals.h"

#include <pthread.h>

#include "COutputFile.h"

namespace {
// How often stopped work looks at the write in progress.
constexpr std::chrono::milliseconds kLook{5};
} // namespace

CStopSignals::CStopSignals() {
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void CStopSignals::Release() {
    const std::lock_guard lock(mutex);
    stop = nullptr;
}

void CStopSignals::Unwatch() {
    if (!watcher.joinable())
        return;
    {
        const std::lock_guard lock(mutex);
        finished = true;
        stop = nullptr;
    }
    ended.notify_all();
    pthread_kill(watcher.native_handle(), SIGTERM); // wakes a sigwait, which sees it is over
    watcher.join();
}

void CStopSignals::Watch(std::function<void()> stopping) {
    {
        const std::lock_guard lock(mutex);
        finished = false;
        stop = std::move(stopping);
    }
    watcher = std::thread([this] { Run(); });
}

void CStopSignals::Run() {
    int signal = 0;
    while (sigwait(&signals, &signal) == 0) {
        std::unique_lock lock(mutex);
        if (finished)
            return;
        interrupted.store(true);
        if (stop)
            stop();
        if (guarded != nullptr) {
            GuardOutput(lock); // the work is stopping: no further signal is needed
            return;
        }
    }
}

void CStopSignals::GuardOutput(std::unique_lock<std::mutex>& lock) {
    using Clock = std::chrono::steady_clock;
    uint64_t seen = 0;
    Clock::time_point since;
    while (!finished) {
        const uint64_t now = guarded->GetWriteInProgress();
        if (now == 0 || now != seen) {
            seen = now;
            since = Clock::now();
        } else if (Clock::now() - since >= kPatience) {
            lock.unlock();
            guarded->Abandon(); // returns once the waiting write is broken off
            lock.lock();
            ended.wait(lock, [this] { return finished; });
            return;
        }
        ended.wait_for(lock, kLook, [this] { return finished; });
    }
}
