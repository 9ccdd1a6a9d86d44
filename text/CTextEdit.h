// One change of a text as its history keeps it, enough to make it and to take it back: at `at`,
// `removed` went (it ended at `removedEnd`) and `inserted` came (it ends at `insertedEnd`). The
// texts are pieces of lines as the buffer held them (CLineBuffer::GetRangeLines), which a line's
// own CR LF bytes cannot confuse.
#pragma once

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

    // Nothing but the one empty piece.
    static bool IsEmpty(const std::vector<std::string>& pieces) {
        return pieces.size() == 1 && pieces.front().empty();
    }

    CTextChange Made() const { return {at, removedEnd, insertedEnd}; }
    CTextChange TakenBack() const { return {at, insertedEnd, removedEnd}; }
};
