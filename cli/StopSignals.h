// SIGINT, SIGTERM and SIGHUP (the terminal went away) as requests to stop: blocked in every
// thread, so that a watcher takes them with sigwait and stops the work cleanly, its output
// flushed. SIGPIPE stays as it is: a reader that went away ends the run as it ends any program.
// Once a signal has come, a write to a guarded output that waits longer than kPatience abandons
// it (the rest is dropped), so that a reader who never reads cannot keep stopped work alive.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

class COutputFile;

class CStopSignals {
public:
    static constexpr std::chrono::milliseconds kPatience{50};

    // Blocks the signals in the calling thread, which every thread started later inherits: call
    // it before any other thread starts.
    CStopSignals();
    // Stops watching (the signals stay blocked).
    ~CStopSignals() { Unwatch(); }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // The output to guard from the next Watch on, until Unwatch; it outlives the watching.
    void Guard(COutputFile& output) { guarded = &output; }
    // From now on, each signal that comes calls `stop` on the watcher's thread.
    void Watch(std::function<void()> stop);
    // No call of `stop` comes after it; a guarded output stays guarded.
    void Release();
    // Waits for the watcher to end; no call of `stop` comes after it.
    void Unwatch();
    bool Interrupted() const { return interrupted.load(); }

private:
    void Run();
    // After a signal, until the watching ends: abandons the output once a write waits too long.
    void GuardOutput(std::unique_lock<std::mutex>& lock);

    sigset_t signals;
    COutputFile* guarded = nullptr;
    std::atomic<bool> interrupted{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;      // under mutex
    std::function<void()> stop; // under mutex
    std::thread watcher;
};
