// A view's selection as its edit model keeps it: the anchor where it began and the caret.
#pragma once

#include "TextPos.h"

struct TextSelection {
    TextPos anchor;
    TextPos caret;

    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};
