// How the windows learn that the look of their text changed: the zoom, the fixed-pitch font or
// the theme. A window watches for as long as it lives.
#pragma once

#include <functional>

class QObject;

// Calls `changed` after every change of the look, until `owner` is destroyed.
void WatchLook(QObject* owner, std::function<void()> changed);
// Tells every watcher, in the order they began to watch.
void TellLookChanged();
