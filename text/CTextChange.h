// One change of a text as those who follow it are told: at `at`, the text up to `removedEnd`
// went (in the text as it was) and the text up to `insertedEnd` came (in the text as it is now).
#pragma once

#include <cstdint>

#include "TextPos.h"

struct CTextChange {
    TextPos at;
    TextPos removedEnd;
    TextPos insertedEnd;

    int32_t RemovedLineEnds() const { return removedEnd.line - at.line; }
    int32_t InsertedLineEnds() const { return insertedEnd.line - at.line; }

    // A place of the text as it was, in the text as it is now: before the change it stays, in
    // what went it falls to the change's start, after it it moves with the text.
    TextPos Map(TextPos p) const {
        if (p <= at)
            return p;
        if (p <= removedEnd)
            return at;
        return Shifted(p, removedEnd, insertedEnd);
    }
};
