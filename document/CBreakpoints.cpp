#include "CBreakpoints.h"

#include <algorithm>

#include "vm/CVMCommand.h"

bool CBreakpoints::Has(int32_t line) const {
    return std::binary_search(lines.begin(), lines.end(), line);
}

bool CBreakpoints::IsHollow(int32_t line) const {
    return std::binary_search(hollow.begin(), hollow.end(), line);
}

void CBreakpoints::Toggle(int32_t line) {
    const auto at = std::lower_bound(lines.begin(), lines.end(), line);
    if (at != lines.end() && *at == line)
        lines.erase(at);
    else
        lines.insert(at, line);
    // Whichever way it toggled, the mark goes: a newly set line counts as hollow only once Resolve
    // finds it so.
    hollow.erase(std::remove(hollow.begin(), hollow.end(), line), hollow.end());
}

std::vector<int32_t> CBreakpoints::ToggleIn(std::span<const CVMCommand> code, int32_t line) {
    const std::vector<int32_t> withCode = LinesWithCode(code);
    const auto next = std::lower_bound(withCode.begin(), withCode.end(), line);
    // On a line without commands it takes its place at once; none below: it stays, hollow.
    Toggle(next == withCode.end() ? line : *next);
    return Resolve(code);
}

void CBreakpoints::Clear() {
    lines.clear();
    hollow.clear();
}

void CBreakpoints::OnEdit(int32_t line, int32_t column, int32_t removed, int32_t inserted) {
    // Line ends inserted at the very start of a line push its text, and its breakpoint, down.
    const bool pushedDown = column == 0 && removed == 0 && inserted > 0;
    // And removed from its start pull the line after the removed ones up onto it.
    const bool pulledUp = column == 0 && removed > 0 && inserted == 0;
    const auto moved = [&](int32_t b) -> int32_t {
        if (pulledUp && b >= line)
            return b < line + removed ? -1 : b - removed;
        if (b < line || (b == line && !pushedDown))
            return b;
        if (b <= line + removed)
            return pushedDown ? b + inserted : -1; // its line went
        return b + inserted - removed;
    };
    lost.clear();
    for (std::vector<int32_t>* set : {&lines, &hollow}) {
        std::vector<int32_t> kept;
        for (const int32_t b : *set) {
            if (const int32_t now = moved(b); now >= 0)
                kept.push_back(now);
            else if (set == &lines)
                lost.push_back(b - line);
        }
        *set = std::move(kept);
    }
    Normalise();
}

void CBreakpoints::OnMarksBack(const CTextChange& change, const std::vector<int32_t>& marks) {
    for (const int32_t back : marks)
        lines.push_back(change.at.line + back);
    Normalise();
}

std::vector<int32_t> CBreakpoints::LinesWithCode(std::span<const CVMCommand> code) {
    std::vector<int32_t> withCode;
    for (const CVMCommand& command : code)
        if (command.line >= 1)
            withCode.push_back(command.line - 1);
    std::sort(withCode.begin(), withCode.end());
    withCode.erase(std::unique(withCode.begin(), withCode.end()), withCode.end());
    return withCode;
}

std::vector<int32_t> CBreakpoints::Resolve(std::span<const CVMCommand> code) {
    const std::vector<int32_t> withCode = LinesWithCode(code);
    hollow.clear();
    for (int32_t& b : lines) {
        const auto next = std::lower_bound(withCode.begin(), withCode.end(), b);
        if (next == withCode.end())
            hollow.push_back(b);
        else
            b = *next;
    }
    Normalise();
    std::vector<int32_t> stops;
    for (const int32_t b : lines)
        if (!IsHollow(b))
            stops.push_back(b + 1);
    return stops;
}

void CBreakpoints::Normalise() {
    for (std::vector<int32_t>* set : {&lines, &hollow}) {
        std::sort(set->begin(), set->end());
        set->erase(std::unique(set->begin(), set->end()), set->end());
    }
}
