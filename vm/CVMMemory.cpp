/*
 * Allocates the machine's cells and resets them, which drops the arrays they held.
 */
#include "CVMMemory.h"

CVMMemory::CVMMemory(int32_t size) : size(size), cells(std::make_unique<CValue[]>(size)) {}

CVMMemory::~CVMMemory() = default;

void CVMMemory::Reset() {
    for (int32_t i = 0; i < size; ++i)
        cells[i] = CValue();
}
