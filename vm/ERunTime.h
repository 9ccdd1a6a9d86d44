#pragma once

#include <cstdint>

// What a run-time error is about, where the operation that raised it knew more than its fixed
// message: the plain sentence of the report names it.
struct CRunTimeDetail {
    enum class Kind : int32_t {
        None,
        Index,      // value: the index; size: its dimension's size; dimension of dimensions
        IndexCount, // value: the indices given; size: the array's dimensions
        Situation,  // value: the number of the situation no handler caught
        Memory,     // value: the cap of the machine's arrays in KiB
    };
    Kind kind = Kind::None;
    int32_t value = 0;
    int32_t size = 0;
    int32_t dimension = 0; // from 0
    int32_t dimensions = 0;
};

// A run-time error: ends the program; the worker keeps the message for the report.
class ERunTime {
public:
    explicit ERunTime(const char* message) noexcept : message(message) {}
    ERunTime(const char* message, const CRunTimeDetail& detail) noexcept
        : message(message), detail(detail) {}
    virtual ~ERunTime() = default;

    const char* message; // static text, never copied or freed
    CRunTimeDetail detail;
};

// Raised where a failing operation never returns; keeps the throw out of the hot paths.
[[noreturn]] void ThrowRunTime(const char* message);
[[noreturn]] void ThrowRunTime(const char* message, const CRunTimeDetail& detail);
