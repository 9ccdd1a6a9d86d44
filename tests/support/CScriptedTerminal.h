// A terminal for tests: records output as lines and hands out scripted input lines, blocking
// (like the real one) while none is scripted.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "vm/CTerminalInterface.h"
#include "vm/ERunTime.h"

class CScriptedTerminal : public CTerminalInterface {
public:
    void AppendOutput(std::string_view text) override {
        std::lock_guard guard(mutex);
        lines.back() += text;
    }
    void NewOutputLine() override {
        std::lock_guard guard(mutex);
        lines.emplace_back();
    }
    std::string WaitForInputLine(std::stop_token release) override {
        std::unique_lock guard(mutex);
        ++waits;
        changed.notify_all();
        changed.wait(guard, release, [&] { return !input.empty() || failWith != nullptr; });
        if (failWith != nullptr) {
            const char* message = failWith;
            failWith = nullptr;
            throw ERunTime(message);
        }
        if (input.empty())
            return lastLine; // released
        lastLine = input.front();
        input.pop_front();
        return lastLine;
    }

    void Type(const std::string& line) {
        std::lock_guard guard(mutex);
        input.push_back(line);
        changed.notify_all();
    }
    // Makes the waiting (or next) input fail with a run-time error.
    void Fail(const char* message) {
        std::lock_guard guard(mutex);
        failWith = message;
        changed.notify_all();
    }
    // Blocks until `count` waits for input have begun.
    void AwaitWaits(int count) {
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return waits >= count; });
    }
    int Waits() const {
        std::lock_guard guard(mutex);
        return waits;
    }
    std::vector<std::string> Lines() const {
        std::lock_guard guard(mutex);
        return lines;
    }
    // The whole output, lines joined by "\n".
    std::string Text() const {
        std::lock_guard guard(mutex);
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? "\n" : "") + lines[i];
        return text;
    }

private:
    mutable std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<std::string> lines{std::string()};
    std::deque<std::string> input;
    std::string lastLine;
    const char* failWith = nullptr;
    int waits = 0;
};
