#include "CVMArray.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CVMStack.h"

std::atomic<int64_t> CVMArray::elementsAlive{0};

int64_t CVMArray::CapOf(const CVMArrayHeap* heap) noexcept {
    return heap != nullptr ? heap->GetCap() : CVMArrayHeap::kDefaultCap;
}

CVMArray::CVMArray(CVMStack& stack, CVMArrayHeap* heap) {
    const int32_t n = stack.Pop().AsInteger();
    if (n < 1)
        ThrowRunTime(msg::kDimensionExpected);
    // Sizes come off the stack last dimension first; the stack bounds how many there can be.
    // Every size is checked before the cap, so that a wrong size is reported as such.
    std::vector<int32_t> sizes;
    for (int32_t i = n - 1; i >= 0; --i) {
        sizes.push_back(stack.Pop().AsInteger());
        if (sizes.back() < 1)
            ThrowRunTime(msg::kDimensionExpected);
    }
    // Elements that alone would take more than the cap are refused before the product could
    // overflow.
    const int64_t mostElements = CapOf(heap) / int64_t{sizeof(CValue)};
    int64_t product = 1;
    for (const int32_t size : sizes) {
        if (size > mostElements / product)
            CVMArrayHeap::NotEnoughMemory(CapOf(heap));
        product *= size;
    }
    // The last thing that may fail: the destructor would not run after it.
    Allocate(product, n, heap);
    for (int32_t i = 0; i < n; ++i)
        dims[i] = sizes[size_t(n - 1 - i)];
    stack.Push(CValue(this));
}

size_t CVMArray::ReferenceCountOffset() noexcept {
    // CVMArray has no virtual function and no base, so its members lie where offsetof says.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return offsetof(CVMArray, references);
}
size_t CVMArray::ElementsOffset() noexcept {
    return offsetof(CVMArray, elements);
}
size_t CVMArray::DimsOffset() noexcept {
    return offsetof(CVMArray, dims);
}
size_t CVMArray::DimCountOffset() noexcept {
    return offsetof(CVMArray, dimCount);
}
size_t CVMArray::HoldsArraysOffset() noexcept {
    return offsetof(CVMArray, holdsArrays);
}
#pragma GCC diagnostic pop

CVMArray::~CVMArray() {
    if (heap != nullptr)
        heap->Untrack(this);
    // One pass: what the elements refer to goes (through Destroy's list, so not by recursion),
    // and then the elements, which hold nothing more, with their storage and the sizes.
    if (MayHoldArrays())
        for (int64_t i = 0; i < elementCount; ++i)
            if (elements[i].GetType() == ValueType::Array)
                CValue dropped = std::move(elements[i]);
    std::free(elements);
    elementsAlive.fetch_sub(elementCount, std::memory_order_relaxed);
}

void CVMArray::Allocate(int64_t count, int32_t dimensions, CVMArrayHeap* owner) {
    const int64_t charged = BytesOf(count, dimensions);
    if (owner == nullptr && charged > CapOf(nullptr))
        CVMArrayHeap::NotEnoughMemory(CapOf(nullptr));
    if (owner != nullptr)
        owner->Reserve(charged);
    const size_t elementBytes = static_cast<size_t>(count) * sizeof(CValue);
    const size_t bytes = elementBytes + static_cast<size_t>(dimensions) * sizeof(int32_t);
    // A large array lies on huge pages where the system offers them: a loop striding through it
    // then misses the address cache far less often.
    constexpr size_t kHugePage = size_t{2} << 20;
    const bool huge = bytes >= 2 * kHugePage;
    void* storage = nullptr;
    if (posix_memalign(&storage, huge ? kHugePage : alignof(CValue), bytes) != 0) {
        if (owner != nullptr)
            owner->Unreserve(charged);
        ThrowRunTime(msg::kNotEnoughMemory);
    }
    if (huge)
        madvise(storage, bytes & ~(kHugePage - 1), MADV_HUGEPAGE); // advice: failing is harmless
    elements = static_cast<CValue*>(storage);
    std::uninitialized_default_construct_n(elements, count);
    dims = reinterpret_cast<int32_t*>(static_cast<char*>(storage) + elementBytes);
    dimCount = dimensions;
    elementCount = count;
    elementsAlive.fetch_add(count, std::memory_order_relaxed);
    if (owner != nullptr)
        owner->Track(this);
}

void CVMArray::Destroy(CVMArray* array) noexcept {
    // Arrays whose last reference went while another one is being taken apart wait in this list,
    // so that a chain of arrays is freed in a loop rather than by nested destructors.
    thread_local CVMArray* pending = nullptr;
    thread_local bool draining = false;
    array->nextToDestroy = pending;
    pending = array;
    if (draining)
        return;
    draining = true;
    while (pending != nullptr) {
        CVMArray* next = pending;
        pending = next->nextToDestroy;
        delete next;
    }
    draining = false;
}
