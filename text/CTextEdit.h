// One change of a text as its history keeps it, enough to make it and to take it back: at `at`,
// `removed` went (it ended at `removedEnd`) and `inserted` came (it ends at `insertedEnd`). The
// texts are pieces of lines as the buffer held them (CLineBuffer::GetRangeLines), which a line's
// own CR LF bytes cannot confuse. Marks of lines that an edit takes away (breakpoints) go with it
// and come back when it is taken back, as lines counted from `at`'s line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CTextChange.h"
#include "TextPos.h"

struct CTextEdit {
    TextPos at;
    TextPos removedEnd;
    TextPos insertedEnd;
    std::vector<std::string> removed;
    std::vector<std::string> inserted;
    // The marks the lines of `removed` carried when the edit was made, and those of `inserted`
    // when it was taken back.
    std::vector<int32_t> removedMarks;
    std::vector<int32_t> insertedMarks;

    // Nothing but the one empty piece.
    static bool IsEmpty(const std::vector<std::string>& pieces) {
        return pieces.size() == 1 && pieces.front().empty();
    }

    CTextChange Made() const { return {at, removedEnd, insertedEnd}; }
    CTextChange TakenBack() const { return {at, insertedEnd, removedEnd}; }
};
