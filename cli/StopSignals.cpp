#include "StopSignals.h"

#include <pthread.h>

CStopSignals::CStopSignals() {
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void CStopSignals::Unwatch() {
    if (!watcher.joinable())
        return;
    finished.store(true);
    pthread_kill(watcher.native_handle(), SIGTERM); // wakes the watcher, which sees it is over
    watcher.join();
}

void CStopSignals::Watch(std::function<void()> stop) {
    watcher = std::thread([this, stop = std::move(stop)] {
        int signal = 0;
        while (sigwait(&signals, &signal) == 0 && !finished.load()) {
            interrupted.store(true);
            stop();
        }
    });
}
