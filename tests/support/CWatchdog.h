// A bound on a test that could hang: while the guard lives, a thread of its own waits; when the
// bound passes first it names what hung and ends the process, so the test fails in seconds with
// a reason instead of at ctest's timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class CWatchdog {
public:
    CWatchdog(std::chrono::milliseconds bound, std::string what)
        : what(std::move(what)), thread([this, bound] { Watch(bound); }) {}
    ~CWatchdog() {
        {
            std::lock_guard guard(mutex);
            done = true;
        }
        changed.notify_all();
        thread.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

private:
    void Watch(std::chrono::milliseconds bound) {
        std::unique_lock guard(mutex);
        if (changed.wait_for(guard, bound, [this] { return done; }))
            return;
        std::fprintf(stderr, "watchdog: %s did not finish within %lld ms\n", what.c_str(),
                     static_cast<long long>(bound.count()));
        std::fflush(stderr);
        std::_Exit(3);
    }

    std::string what;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread thread;
};
