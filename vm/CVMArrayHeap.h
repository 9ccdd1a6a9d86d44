// The arrays a machine made at run time and the account of the memory they take. Shared ownership
// frees an array when its last reference goes, but not arrays that refer to one another in a
// cycle: the heap collects those as the arrays grow, whenever an array would not fit under the
// cap, when a run ends, at the machine's next reset and when it is destroyed.
#pragma once

#include <cstdint>

class CVMArray;

// What a heap holds, for comparing the engines: its live arrays, the bytes they take, the
// references to them, and how many of those its arrays' own elements hold (the rest lie in cells
// and in other arrays).
struct CHeapCensus {
    int64_t arrays = 0;
    int64_t bytes = 0;
    int64_t references = 0;
    int64_t held = 0;
    bool operator==(const CHeapCensus&) const = default;
};

class CVMArrayHeap {
public:
    // All the arrays of one machine together take at most this much, unless it is given another
    // cap: past it, "Недостаточно памяти".
    static constexpr int64_t kDefaultCap = int64_t{1} << 30;
    // The most a cap may be: the bytes of an array stay far from overflowing 64 bits.
    static constexpr int64_t kMostCap = int64_t{1} << 40;
    // Cycles are collected when the arrays have grown to twice what the last collection left,
    // and to this much at least.
    static constexpr int64_t kFirstCollection = int64_t{1} << 20;
    // Freed memory goes back to the system at a rest once the arrays took this much more than
    // they take then.
    static constexpr int64_t kGiveBack = int64_t{64} << 20;

    CVMArrayHeap() = default;
    // Collects the cycles, then lets the arrays that are still referred to go on without a heap.
    ~CVMArrayHeap();

    CVMArrayHeap(const CVMArrayHeap&) = delete;
    CVMArrayHeap& operator=(const CVMArrayHeap&) = delete;

    // The cap, from 1 byte to kMostCap; set while no array is being made.
    void SetCap(int64_t bytes) noexcept;
    int64_t GetCap() const noexcept { return cap; }
    // The bytes the live arrays take now, and the most they took since the heap was made.
    int64_t GetBytes() const noexcept { return bytes; }
    int64_t GetPeakBytes() const noexcept { return peak; }
    // How many collections ran.
    int64_t GetCollections() const noexcept { return collections; }

    // Frees every array that only arrays of this heap, and no one else, refer to. Must run while
    // no other thread uses the arrays.
    void CollectCycles();
    // Must run while no other thread uses the arrays.
    CHeapCensus Census() const noexcept;
    // At a rest (a run's end, a reset): the memory that arrays freed since the last time goes back
    // to the system when there is much of it, which the C library's allocator would otherwise
    // keep for the process.
    void GiveBackMemory() noexcept;

private:
    friend class CVMArray;
    // Takes `request` bytes into the account before an array is made, collecting first when the
    // arrays have grown or the request would not fit; "Недостаточно памяти" when it does not fit
    // even then.
    void Reserve(int64_t request);
    // "Недостаточно памяти", saying the cap.
    [[noreturn]] static void NotEnoughMemory(int64_t cap);
    // Gives back what a failed allocation reserved.
    void Unreserve(int64_t request) noexcept { bytes -= request; }
    // A newly made array comes in, its bytes reserved; its destructor takes it out with them.
    void Track(CVMArray* array) noexcept;
    void Untrack(CVMArray* array) noexcept;

    CVMArray* first = nullptr;
    int64_t bytes = 0;
    int64_t peak = 0;
    int64_t heldSinceGiveBack = 0; // the most the arrays took since memory last went back
    int64_t cap = kDefaultCap;
    int64_t collectAt = kFirstCollection;
    int64_t collections = 0;
};
