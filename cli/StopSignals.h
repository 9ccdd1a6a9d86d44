// SIGINT, SIGTERM and SIGHUP (the terminal went away) as requests to stop: blocked in every
// thread, so that a watcher takes them with sigwait and stops the work cleanly, its output
// flushed. SIGPIPE stays as it is: a reader that went away ends the run as it ends any program.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

class CStopSignals {
public:
    // Blocks the signals in the calling thread, which every thread started later inherits: call
    // it before any other thread starts.
    CStopSignals();
    // Stops watching (the signals stay blocked).
    ~CStopSignals() { Unwatch(); }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // From now on, each signal that comes calls `stop` on the watcher's thread.
    void Watch(std::function<void()> stop);
    // Waits for the watcher to end; no call of `stop` comes after it.
    void Unwatch();
    bool Interrupted() const { return interrupted.load(); }

private:
    sigset_t signals;
    std::atomic<bool> finished{false};
    std::atomic<bool> interrupted{false};
    std::thread watcher;
};
