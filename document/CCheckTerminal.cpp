#include "CCheckTerminal.h"

#include "text/Cp1251.h"
#include "vm/ERunTime.h"
#include "vm/RunTimeMessages.h"

CCheckTerminal::CCheckTerminal(std::string_view inputUtf8, std::size_t outputLimit)
    : input(inputUtf8), outputLimit(outputLimit) {}

void CCheckTerminal::Write(std::string_view bytes) {
    if (overflowed)
        return;
    if (bytes.size() > outputLimit - output.size()) {
        output.append(bytes.substr(0, outputLimit - output.size()));
        overflowed = true;
        if (overflow)
            overflow();
        return;
    }
    output.append(bytes);
}

void CCheckTerminal::AppendOutput(std::string_view text) {
    if (text.empty())
        return;
    Write(text);
    lineEmpty = false;
}

void CCheckTerminal::NewOutputLine() {
    Write("\n");
    lineEmpty = true;
}

std::string CCheckTerminal::WaitForInputLine(CInputRelease release) {
    if (release.stop_requested())
        return lastLine;
    if (inputTaken >= input.size())
        ThrowRunTime(msg::kInputExhausted);
    std::size_t end = input.find('\n', inputTaken);
    if (end == std::string_view::npos)
        end = input.size();
    std::string_view line = input.substr(inputTaken, end - inputTaken);
    inputTaken = end + 1;
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    lastLine = cp1251::FromUtf8Marked(line);
    return lastLine;
}

std::string CCheckTerminal::TakeOutput() {
    if (!lineEmpty && !overflowed)
        output += '\n';
    lineEmpty = true;
    return std::move(output);
}
