#include "CRunJournal.h"

#include <algorithm>

namespace {
// What a kept line costs beside its bytes.
constexpr size_t kLineCost = sizeof(std::string);
} // namespace

void CRunJournal::Begin(bool keep) {
    keeping = keep;
    inputs.clear();
    randoms.clear();
    inputBase = randomBase = 0;
    cursor = {};
    printed = 0;
    bytes = 0;
}

std::optional<std::string> CRunJournal::ReplayedInput() {
    if (cursor.inputs < inputBase || cursor.inputs - inputBase >= inputs.size())
        return std::nullopt;
    return inputs[size_t(cursor.inputs++ - inputBase)];
}

void CRunJournal::NoteInput(const std::string& line) {
    ++cursor.inputs;
    if (!keeping)
        return;
    inputs.push_back(line);
    bytes += line.size() + kLineCost;
}

std::optional<double> CRunJournal::ReplayedRandom() {
    if (cursor.randoms < randomBase || cursor.randoms - randomBase >= randoms.size())
        return std::nullopt;
    return randoms[size_t(cursor.randoms++ - randomBase)];
}

void CRunJournal::NoteRandom(double x) {
    ++cursor.randoms;
    if (!keeping)
        return;
    randoms.push_back(x);
    bytes += sizeof(double);
}

bool CRunJournal::Prints(uint64_t units) {
    const uint64_t from = cursor.output;
    cursor.output += units;
    // A replay prints the same as the run it repeats: what ends within the printed part was shown.
    if (from < printed || (units != 0 && cursor.output <= printed))
        return false;
    printed = cursor.output;
    return true;
}

void CRunJournal::TrimBefore(const CCursor& at) {
    while (inputBase < at.inputs && !inputs.empty()) {
        bytes -= inputs.front().size() + kLineCost;
        inputs.pop_front();
        ++inputBase;
    }
    while (randomBase < at.randoms && !randoms.empty()) {
        bytes -= sizeof(double);
        randoms.pop_front();
        ++randomBase;
    }
}
