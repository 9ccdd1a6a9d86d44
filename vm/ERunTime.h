#pragma once

// A run-time error: ends the program; the worker keeps the message for the report.
class ERunTime {
public:
    explicit ERunTime(const char* message) noexcept : message(message) {}
    virtual ~ERunTime() = default;

    const char* message; // static text, never copied or freed
};

// Raised where a failing operation never returns; keeps the throw out of the hot paths.
[[noreturn]] void ThrowRunTime(const char* message);
