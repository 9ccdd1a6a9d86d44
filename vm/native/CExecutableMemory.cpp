#include "CExecutableMemory.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

bool CExecutableMemory::Map(const std::vector<uint8_t>& code) {
    Unmap();
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = (code.size() + page - 1) / page * page;
    void* area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return false;
    pages = static_cast<uint8_t*>(area);
    length = size;
    std::memcpy(pages, code.data(), code.size());
    if (mprotect(pages, length, PROT_READ | PROT_EXEC) != 0) {
        Unmap();
        return false;
    }
    return true;
}

void CExecutableMemory::Unmap() {
    if (pages != nullptr)
        munmap(pages, length);
    pages = nullptr;
    length = 0;
}
