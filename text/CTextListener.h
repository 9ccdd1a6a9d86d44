// What a text tells those who follow it: each change as it is made, and the end of an operation,
// after which the text is as the operation leaves it.
#pragma once

#include "CTextChange.h"

class CTextListener {
public:
    virtual ~CTextListener() = default;
    virtual void OnTextChanged(const CTextChange& change) = 0;
    virtual void OnTextChangesDone() {}
};
