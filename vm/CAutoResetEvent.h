#pragma once

#include <condition_variable>
#include <mutex>

// An event that lets exactly one waiter through per signal and then resets itself; a signal with
// nobody waiting stays until the next wait.
class CAutoResetEvent {
public:
    void Signal() {
        {
            std::lock_guard guard(mutex);
            signalled = true;
        }
        condition.notify_one();
    }
    void Reset() {
        std::lock_guard guard(mutex);
        signalled = false;
    }
    void Wait() {
        std::unique_lock lock(mutex);
        condition.wait(lock, [this] { return signalled; });
        signalled = false;
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool signalled = false;
};
