// What the harnesses that decode steps from their input share: a reader of its bytes (zeros once
// it is spent), and a check that stops the run where a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

struct CReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint32_t Next() { return at < size ? data[at++] : 0; }
};

inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace fuzz
