// A test that must not hang bounds itself: while a watchdog lives, a part of the test that has
// not ended within the bound ends the process with a failure that names it, instead of leaving it
// to ctest's timeout. The bound is generous, for the sanitizer builds, yet well below ctest's.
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
    explicit CWatchdog(std::string what, std::chrono::seconds bound = std::chrono::seconds(60))
        : what(std::move(what)), thread([this, bound] { Watch(bound); }) {}
    ~CWatchdog() {
        {
            std::lock_guard guard(mutex);
            dismissed = true;
        }
        woken.notify_one();
        thread.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

private:
    void Watch(std::chrono::seconds bound) {
        std::unique_lock lock(mutex);
        if (woken.wait_for(lock, bound, [this] { return dismissed; }))
            return;
        // The hung thread cannot be unwound: the report, and the end.
        std::fprintf(stderr, "FAIL! watchdog: %s did not end within %lld s\n", what.c_str(),
                     static_cast<long long>(bound.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    std::string what;
    std::mutex mutex;
    std::condition_variable woken;
    bool dismissed = false;
    std::thread thread; // last: it starts once the rest is there
};
