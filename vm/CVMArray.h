// Arrays of values with one or more fixed dimensions, shared by every value that refers to them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "CVMArrayHeap.h"
#include "CValue.h"

class CVMStack;

class CVMArray {
public:
    // Makes an array from the stack and pushes it: pops the number of dimensions n, then n sizes
    // (the last dimension's first), allocates the elements (all Empty32) and pushes an Array value.
    // The machine's heap takes it into its account, and refuses it past its cap.
    CVMArray(CVMStack& stack, CVMArrayHeap& heap) : CVMArray(stack, &heap) {}
    // The same for an array of no machine, which may take as much as a machine's arrays together.
    explicit CVMArray(CVMStack& stack) : CVMArray(stack, nullptr) {}
    // A one-dimensional array of Integer elements of `width` bits from an element-wise
    // representation; a compile-time construction, defined with the element-wise constants
    // (compiler/Elementwise.cpp), where its refusals are compile errors.
    CVMArray(std::string_view representation, int width);
    ~CVMArray();

    CVMArray(const CVMArray&) = delete;
    CVMArray& operator=(const CVMArray&) = delete;

    // Locates an element from the indices on the stack: pops their number, then the indices
    // (the last dimension's first). Works on the machine's stack and on the run loop's registers.
    // A caller that stores an array there calls NoteArrayStored.
    template <typename Stack>
    [[gnu::always_inline]] CValue& ElementAt(Stack& stack) {
        if (const int32_t count = stack.Pop().AsInteger(); count != dimCount)
            ThrowRunTime(msg::kWrongIndexCount,
                         {CRunTimeDetail::Kind::IndexCount, count, dimCount, 0, dimCount});
        int64_t offset = 0, stride = 1;
        for (int32_t i = dimCount - 1; i >= 0; --i) {
            const int32_t index = stack.Pop().AsInteger();
            if (index < 0 || index >= dims[i])
                ThrowRunTime(msg::kIndexOutOfBounds,
                             {CRunTimeDetail::Kind::Index, index, dims[i], i, dimCount});
            offset += stride * index;
            stride *= dims[i];
        }
        return elements[offset];
    }

    int32_t GetDimCount() const noexcept { return dimCount; }
    int32_t GetDim(int32_t i) const noexcept { return dims[i]; }
    int64_t GetElementCount() const noexcept { return elementCount; }
    const CValue& Element(int64_t i) const noexcept { return elements[i]; }
    // A writable element: anything may be stored there, an array too.
    CValue& Element(int64_t i) noexcept {
        NoteArrayStored();
        return elements[i];
    }
    // A writable element for a caller that calls NoteArrayStored itself before it stores an
    // array there (as ElementAt's callers do): an array that never held one has nothing to
    // release when an element is overwritten or the array goes.
    CValue& ElementForStore(int64_t i) noexcept { return elements[i]; }
    void NoteArrayStored() noexcept { holdsArrays = 1; }
    bool MayHoldArrays() const noexcept { return holdsArrays != 0; }

    // The bytes an array of `count` elements and `dimCount` dimensions takes: the object and one
    // block of its elements and sizes, each as the C library's allocator hands blocks out (a size
    // word before it, steps of 16 bytes, 32 at least). What a machine's cap counts.
    static constexpr int64_t BytesOf(int64_t count, int32_t dimCount) noexcept {
        return Block(sizeof(CVMArray)) +
               Block(count * int64_t{sizeof(CValue)} + dimCount * int64_t{sizeof(int32_t)});
    }
    int64_t Bytes() const noexcept { return BytesOf(elementCount, dimCount); }
    // The elements of every array of the process alive now, for the tests' look for leaks.
    static int64_t ElementsAlive() noexcept {
        return elementsAlive.load(std::memory_order_relaxed);
    }
    // Where the reference count, the elements, the dimensions and their number lie in the object,
    // for the native code of the run loop.
    static size_t ReferenceCountOffset() noexcept;
    static size_t ElementsOffset() noexcept;
    static size_t DimsOffset() noexcept;
    static size_t DimCountOffset() noexcept;
    static size_t HoldsArraysOffset() noexcept;

private:
    friend class CVMArrayHeap;
    friend void RetainArray(CVMArray*) noexcept;
    friend void ReleaseArray(CVMArray*) noexcept;

    CVMArray(CVMStack& stack, CVMArrayHeap* heap);
    static constexpr int64_t Block(int64_t bytes) noexcept {
        return bytes + 8 <= 32 ? 32 : (bytes + 8 + 15) & ~int64_t{15};
    }
    // The cap an array of `heap` (or of none) is made under.
    static int64_t CapOf(const CVMArrayHeap* heap) noexcept;
    // Takes the bytes of `count` elements and `dimensions` sizes into the heap's account (or
    // checks them against the cap of none) and allocates them in one block, the sizes after the
    // elements; the array then enters the heap, the last thing that may fail being done.
    void Allocate(int64_t count, int32_t dimensions, CVMArrayHeap* owner);
    // Frees an array whose last reference went; arrays it alone kept alive follow, without
    // recursion, however long a chain of arrays is.
    static void Destroy(CVMArray* array) noexcept;

    // Owned, in one block (the sizes after the elements); plain pointers, so that the native code
    // of the run loop finds them at known places.
    CValue* elements = nullptr;
    int32_t* dims = nullptr;
    int32_t dimCount = 0;
    int32_t holdsArrays = 0; // never cleared: an array once stored may still be there
    int64_t elementCount = 0;
    int64_t references = 0;
    CVMArray* nextToDestroy = nullptr;
    // The heap of the machine that made the array at run time, if any, and its place there.
    CVMArrayHeap* heap = nullptr;
    CVMArray* previousInHeap = nullptr;
    CVMArray* nextInHeap = nullptr;
    int64_t trialReferences = 0;

    static std::atomic<int64_t> elementsAlive;
};

inline void RetainArray(CVMArray* array) noexcept {
    ++array->references;
}

inline void ReleaseArray(CVMArray* array) noexcept {
    if (--array->references == 0)
        CVMArray::Destroy(array);
}
