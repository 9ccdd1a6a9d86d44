// Pages that hold machine code: written while they are private and writable, then made
// executable and read-only, never both writable and executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CExecutableMemory {
public:
    CExecutableMemory() = default;
    ~CExecutableMemory() { Unmap(); }
    CExecutableMemory(const CExecutableMemory&) = delete;
    CExecutableMemory& operator=(const CExecutableMemory&) = delete;

    // The code in pages of its own; false (and nothing mapped) when the system refuses.
    bool Map(const std::vector<uint8_t>& code);
    void Unmap();
    const uint8_t* Data() const { return pages; }

private:
    uint8_t* pages = nullptr;
    size_t length = 0;
};
