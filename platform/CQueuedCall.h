// A call to make on the user-interface thread, asked for from any thread: a worker tells the
// windows that something changed, and they look once they are free. The requests made before the
// call runs merge into one; once detached, it calls nothing more (a request still queued then
// comes to nothing).
#pragma once

#include <atomic>
#include <functional>
#include <memory>

class CQueuedCall : public std::enable_shared_from_this<CQueuedCall> {
public:
    // On the user-interface thread, with its event loop (the QApplication) already there.
    static std::shared_ptr<CQueuedCall> Make(std::function<void()> call);

    // Any thread.
    void Request();
    // The user-interface thread.
    void Detach() { call = nullptr; }

private:
    explicit CQueuedCall(std::function<void()> call) : call(std::move(call)) {}
    void Run();

    std::function<void()> call; // read and written on the user-interface thread only
    std::atomic<bool> pending{false};
};
