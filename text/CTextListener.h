// What a text tells those who follow it: each change as it is made, and the end of an operation,
// after which the text is as the operation leaves it.
#pragma once

#include <cstdint>
#include <vector>

#include "CTextChange.h"

class CTextListener {
public:
    virtual ~CTextListener() = default;
    virtual void OnTextChanged(const CTextChange& change) = 0;
    virtual void OnTextChangesDone() {}
    // Right after OnTextChanged: the marks (lines counted from the change's `at` line) that went
    // with the lines the change took away. The history keeps them with the edit, and taking the
    // edit back (or making it again) hands them back through OnMarksBack.
    virtual std::vector<int32_t> TakeLostMarks() { return {}; }
    // Right after OnTextChanged of an undo or redo that brought back lines which went with marks
    // on them: those marks, as lines counted from the change's `at` line.
    virtual void OnMarksBack(const CTextChange& change, const std::vector<int32_t>& marks) {
        (void)change, (void)marks;
    }
};
