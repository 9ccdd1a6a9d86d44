#include "LookWatch.h"

#include <QObject>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
struct CWatcher {
    QObject* owner;
    std::function<void()> changed;
    quint64 serial;
};

std::vector<CWatcher>& Watchers() {
    static std::vector<CWatcher> watchers;
    return watchers;
}
} // namespace

void WatchLook(QObject* owner, std::function<void()> changed) {
    static quint64 next = 0;
    const quint64 serial = ++next;
    Watchers().push_back({owner, std::move(changed), serial});
    QObject::connect(owner, &QObject::destroyed, [serial] {
        std::erase_if(Watchers(), [serial](const CWatcher& w) { return w.serial == serial; });
    });
}

void TellLookChanged() {
    // A watcher may make or end windows while it is told: each is looked up again.
    std::vector<quint64> serials;
    for (const CWatcher& watcher : Watchers())
        serials.push_back(watcher.serial);
    for (const quint64 serial : serials) {
        const auto found = std::ranges::find(Watchers(), serial, &CWatcher::serial);
        if (found != Watchers().end()) {
            const std::function<void()> changed = found->changed;
            changed();
        }
    }
}
