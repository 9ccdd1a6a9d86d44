// The check of a program's text while the student types: half a second after the last change the
// text is compiled on a thread of its own, the program's machine and its code untouched, and the
// first error found is kept for the editor to mark. Typing never waits for it: the text is taken
// in one copy when the check begins, the compile runs apart, and a result for a text that changed
// meanwhile is thrown away. It is held while the program runs or is paused.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "editor/CMachineOwner.h"

class CQueuedCall;

class CLiveCheck {
public:
    static constexpr int kQuietMs = 500;
    // A text longer than this is never checked as it is typed: no program needs it, and copying
    // it would make a keystroke wait.
    static constexpr size_t kLargestText = size_t{4} << 20;

    // `takeText` gives the text to check (Windows-1251, as the compiler takes it; none when it
    // is longer than kLargestText), `held` whether the program runs or is paused; `onResult` is
    // told, on the user-interface thread, when the error found is another.
    CLiveCheck(std::function<std::optional<std::string>()> takeText, std::function<bool()> held,
               std::function<void()> onResult);
    // Waits for a compile in progress.
    ~CLiveCheck();
    CLiveCheck(const CLiveCheck&) = delete;
    CLiveCheck& operator=(const CLiveCheck&) = delete;

    // The text changed: a check is due; what was found shows until it ends.
    void TextChanged();
    // The program no longer runs: a check the text's changes made due meanwhile begins.
    void Resume();
    // The error to show, none while the program runs or is paused.
    std::optional<CLiveError> GetError() const;
    // A check is due or under way.
    bool IsPending() const { return timer.isActive() || compiling; }
    // The text is being compiled on the check's thread.
    bool IsCompiling() const { return compiling; }

private:
    void Begin();
    void Finished();

    std::function<std::optional<std::string>()> takeText;
    std::function<bool()> held;
    std::function<void()> onResult;
    QTimer timer;
    std::shared_ptr<CQueuedCall> finished;
    std::thread compile;
    bool compiling = false;
    bool again = false;      // the text changed while it compiled
    uint64_t generation = 0; // of the text, counted by its changes
    std::optional<CLiveError> error;
    uint64_t checked = 0; // the generation `error` was found in

    // Written by the compile's thread, read once it has ended.
    std::mutex resultMutex;
    uint64_t resultGeneration = 0;
    std::optional<CLiveError> result;
};
