// The compile error: the first one ends a compile. Its place is read from the scanner when it is
// caught, so it carries nothing but its fixed message.
#pragma once

class EGrammar {
public:
    explicit EGrammar(const char* message) noexcept : message(message) {}

    const char* message; // static text, never copied or freed
};
