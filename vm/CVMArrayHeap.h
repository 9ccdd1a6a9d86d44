// The arrays a machine made at run time. Shared ownership frees an array when its last reference
// goes, but not arrays that refer to one another in a cycle; the machine collects those at its
// next reset and when it is destroyed.
#pragma once

#include <cstdint>

class CVMArray;

class CVMArrayHeap {
public:
    CVMArrayHeap() = default;
    // Collects the cycles, then lets the arrays that are still referred to go on without a heap.
    ~CVMArrayHeap();

    CVMArrayHeap(const CVMArrayHeap&) = delete;
    CVMArrayHeap& operator=(const CVMArrayHeap&) = delete;

    // Takes a newly made array into the heap; its destructor takes it out again.
    void Track(CVMArray* array) noexcept;
    // Frees every array that only arrays of this heap, and no one else, refer to. Must run while
    // no other thread uses the arrays.
    void CollectCycles();

    // The heap's own accounting: the arrays alive in it and the sum of their reference counts.
    // Two engines that ran one program leave equal accounts.
    struct CAccount {
        int64_t arrays = 0, references = 0;
        bool operator==(const CAccount&) const = default;
    };
    CAccount Account() const noexcept;

private:
    friend class CVMArray;
    void Untrack(CVMArray* array) noexcept;

    CVMArray* first = nullptr;
};
