// One change of a text as its history keeps it, enough to make it and to take it back: at `at`,
// `removed` went (it ended at `removedEnd`) and `inserted` came (it ends at `insertedEnd`). Texts
// are in the form GetRangeText gives, CR LF between lines.
#pragma once

#include <string>

#include "CTextChange.h"
#include "TextPos.h"

struct CTextEdit {
    TextPos at;
    TextPos removedEnd;
    TextPos insertedEnd;
    std::string removed;
    std::string inserted;

    CTextChange Made() const { return {at, removedEnd, insertedEnd}; }
    CTextChange TakenBack() const { return {at, insertedEnd, removedEnd}; }
};
