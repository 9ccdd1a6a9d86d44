#include "CVMArrayHeap.h"

#include <vector>

#include "CVMArray.h"

namespace {

// A cycle collection's mark for an array that something outside the heap's arrays keeps alive.
constexpr int64_t kReachable = -1;

} // namespace

CVMArrayHeap::~CVMArrayHeap() {
    CollectCycles();
    for (CVMArray* a = first; a != nullptr;) {
        CVMArray* next = a->nextInHeap;
        a->heap = nullptr;
        a->previousInHeap = a->nextInHeap = nullptr;
        a = next;
    }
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
}

CVMArrayHeap::CAccount CVMArrayHeap::Account() const noexcept {
    CAccount account;
    for (const CVMArray* a = first; a != nullptr; a = a->nextInHeap) {
        ++account.arrays;
        account.references += a->references;
    }
    return account;
}

void CVMArrayHeap::CollectCycles() {
    if (first == nullptr)
        return;
    // Trial deletion: what is left of an array's count after the references from this heap's
    // arrays are taken away comes from outside them (a cell, the code, another machine's value).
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
}
