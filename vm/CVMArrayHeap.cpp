#include "CVMArrayHeap.h"

#include <algorithm>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "CVMArray.h"

namespace {

// A cycle collection's mark for an array that something outside the heap's arrays keeps alive.
constexpr int64_t kReachable = -1;

constexpr int64_t kKiB = 1024;

} // namespace

CVMArrayHeap::~CVMArrayHeap() {
    CollectCycles();
    GiveBackMemory();
    for (CVMArray* a = first; a != nullptr;) {
        CVMArray* next = a->nextInHeap;
        a->heap = nullptr;
        a->previousInHeap = a->nextInHeap = nullptr;
        a = next;
    }
}

void CVMArrayHeap::SetCap(int64_t bytesAtMost) noexcept {
    cap = std::clamp<int64_t>(bytesAtMost, 1, kMostCap);
}

void CVMArrayHeap::NotEnoughMemory(int64_t cap) {
    ThrowRunTime(msg::kNotEnoughMemory,
                 {CRunTimeDetail::Kind::Memory, static_cast<int32_t>(cap / kKiB), 0, 0, 0});
}

void CVMArrayHeap::Reserve(int64_t request) {
    // Compared as differences: `bytes` never exceeds the cap, so nothing here overflows.
    if (request > cap - bytes || request > collectAt - bytes) {
        CollectCycles();
        if (request > cap - bytes)
            NotEnoughMemory(cap);
    }
    bytes += request;
    peak = std::max(peak, bytes);
    heldSinceGiveBack = std::max(heldSinceGiveBack, bytes);
}

void CVMArrayHeap::GiveBackMemory() noexcept {
    if (heldSinceGiveBack - bytes < kGiveBack)
        return;
    heldSinceGiveBack = bytes;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void CVMArrayHeap::Track(CVMArray* array) noexcept {
    array->heap = this;
    array->previousInHeap = nullptr;
    array->nextInHeap = first;
    if (first != nullptr)
        first->previousInHeap = array;
    first = array;
}

void CVMArrayHeap::Untrack(CVMArray* array) noexcept {
    if (array->previousInHeap != nullptr)
        array->previousInHeap->nextInHeap = array->nextInHeap;
    else
        first = array->nextInHeap;
    if (array->nextInHeap != nullptr)
        array->nextInHeap->previousInHeap = array->previousInHeap;
    array->heap = nullptr;
    bytes -= array->Bytes();
}

CHeapCensus CVMArrayHeap::Census() const noexcept {
    CHeapCensus census;
    for (const CVMArray* a = first; a != nullptr; a = a->nextInHeap) {
        ++census.arrays;
        census.bytes += a->Bytes();
        census.references += a->references;
        for (int64_t i = 0; i < a->elementCount; ++i)
            if (const CValue& element = a->elements[i]; element.GetType() == ValueType::Array)
                census.held += element.ArrayPointer()->heap == this;
    }
    return census;
}

void CVMArrayHeap::CollectCycles() {
    ++collections;
    // The next collection when the arrays have doubled again: the work of all collections stays
    // in proportion to the arrays made.
    const auto plan = [this] { collectAt = std::max(kFirstCollection, 2 * bytes); };
    if (first == nullptr) {
        plan();
        return;
    }
    // Trial deletion: what is left of an array's count after the references from this heap's
    // arrays are taken away comes from outside them (a cell, the code, another machine's value,
    // a value the C++ code holds). So no root needs to be known: wherever an engine keeps a
    // reference, it is counted.
    for (CVMArray* a = first; a != nullptr; a = a->nextInHeap)
        a->trialReferences = a->references;
    // The arrays of this heap that a's elements refer to; an array that never held an array
    // refers to none, and its elements need no look.
    const auto forEachHeld = [this](const CVMArray* a, auto&& visit) {
        if (!a->MayHoldArrays())
            return;
        for (int64_t i = 0; i < a->elementCount; ++i)
            if (const CValue& element = a->elements[i]; element.GetType() == ValueType::Array)
                if (CVMArray* held = element.ArrayPointer(); held->heap == this)
                    visit(held);
    };
    for (CVMArray* a = first; a != nullptr; a = a->nextInHeap)
        forEachHeld(a, [](CVMArray* held) { --held->trialReferences; });

    // Whatever such an array reaches stays.
    std::vector<CVMArray*> reached;
    for (CVMArray* a = first; a != nullptr; a = a->nextInHeap)
        if (a->trialReferences > 0) {
            a->trialReferences = kReachable;
            reached.push_back(a);
        }
    while (!reached.empty()) {
        CVMArray* a = reached.back();
        reached.pop_back();
        forEachHeld(a, [&](CVMArray* held) {
            if (held->trialReferences == 0) {
                held->trialReferences = kReachable;
                reached.push_back(held);
            }
        });
    }

    // The rest are garbage. Held while their elements go, so that none is freed under the loop.
    std::vector<CVMArray*> garbage;
    for (CVMArray* a = first; a != nullptr; a = a->nextInHeap)
        if (a->trialReferences == 0) {
            RetainArray(a);
            garbage.push_back(a);
        }
    for (CVMArray* a : garbage)
        if (a->MayHoldArrays())
            for (int64_t i = 0; i < a->elementCount; ++i)
                CValue dropped = std::move(a->elements[i]);
    for (CVMArray* a : garbage)
        ReleaseArray(a);
    plan();
}
