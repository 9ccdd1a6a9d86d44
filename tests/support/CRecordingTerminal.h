// A terminal that records the output as one text and hands out a fixed list of input lines, then
// ends the input; for runs that are compared with one another.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "vm/CTerminalInterface.h"
#include "vm/ERunTime.h"
#include "vm/RunTimeMessages.h"

class CRecordingTerminal : public CTerminalInterface {
public:
    void AppendOutput(std::string_view text) override {
        std::lock_guard guard(mutex);
        output += text;
    }
    void NewOutputLine() override {
        std::lock_guard guard(mutex);
        output += '\n';
    }
    std::string WaitForInputLine(std::stop_token) override {
        std::lock_guard guard(mutex);
        if (input.empty())
            ThrowRunTime(msg::kInputExhausted);
        std::string line = input.front();
        input.pop_front();
        return line;
    }

    // The output so far, which starts anew; the input lines for the next run.
    std::string Take(std::deque<std::string> nextInput = {}) {
        std::lock_guard guard(mutex);
        input = std::move(nextInput);
        return std::exchange(output, std::string());
    }

private:
    std::mutex mutex;
    std::string output;
    std::deque<std::string> input;
};
