#include "CCheckpoint.h"

#include <unordered_map>

#include "CVMArray.h"
#include "CVMArrayHeap.h"
#include "CVMStack.h"

namespace {

// Keeps values and the arrays they reach, each array once however many values refer to it.
class CKeeper {
public:
    CKeeper(std::vector<CKeptArray>& arrays, size_t limit) : arrays(arrays), limit(limit) {}

    // A constant of the code: kept in place, first.
    void KeepConstant(CVMArray* array) {
        if (!known.count(array))
            Enter(array, true);
    }

    // False once the limit is passed.
    bool Keep(std::span<const CValue> values, CKeptValues& kept) {
        kept.values.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const CValue& value = values[i];
            if (value.GetType() != ValueType::Array) {
                kept.values.push_back(value);
                continue;
            }
            kept.values.emplace_back();
            kept.links.emplace_back(int64_t(i), Index(value.ArrayPointer()));
        }
        bytes += kept.Bytes();
        return bytes <= limit;
    }

    // Keeps the elements of every array entered, and of those they reach.
    bool KeepElements() {
        for (size_t next = 0; next < pending.size(); ++next) {
            const CVMArray* array = pending[next].first;
            const int64_t count = array->GetElementCount();
            if (bytes + size_t(count) * sizeof(CValue) > limit)
                return false;
            // Kept aside first: the arrays found meanwhile move the vector.
            CKeptValues elements;
            if (!Keep(std::span<const CValue>(&array->Element(0), size_t(count)), elements))
                return false;
            CKeptArray& kept = arrays[size_t(pending[next].second)];
            kept.elements = std::move(elements);
            for (int32_t d = 0; d < array->GetDimCount(); ++d)
                kept.sizes.push_back(array->GetDim(d));
            bytes += kept.sizes.size() * sizeof(int32_t);
        }
        return true;
    }

    size_t Bytes() const noexcept { return bytes; }

private:
    int32_t Index(CVMArray* array) {
        const auto found = known.find(array);
        return found != known.end() ? found->second : Enter(array, false);
    }
    int32_t Enter(CVMArray* array, bool constant) {
        const auto index = static_cast<int32_t>(arrays.size());
        known.emplace(array, index);
        CKeptArray kept;
        if (constant)
            kept.constant = array;
        arrays.push_back(std::move(kept));
        pending.emplace_back(array, index);
        bytes += sizeof(CKeptArray);
        return index;
    }

    std::vector<CKeptArray>& arrays;
    size_t limit;
    size_t bytes = 0;
    std::unordered_map<const CVMArray*, int32_t> known;
    std::vector<std::pair<const CVMArray*, int32_t>> pending;
};

// Fills `cells` from `kept`, links from the arrays made.
template <typename Store>
void Fill(const CKeptValues& kept, const std::vector<CValue>& made, Store&& store) {
    for (size_t i = 0; i < kept.values.size(); ++i)
        if (kept.values[i].GetType() != ValueType::Empty32)
            store(int64_t(i), kept.values[i]);
    for (const auto& [place, array] : kept.links)
        store(place, made[size_t(array)]);
}

} // namespace

std::optional<CCheckpoint> CCheckpoint::Take(std::span<const CValue> memory,
                                             std::span<const CValue> stack,
                                             std::span<const CVMCommand> code, size_t limit) {
    CCheckpoint checkpoint;
    CKeeper keeper(checkpoint.arrays, limit);
    for (const CVMCommand& command : code)
        if (command.operand.GetType() == ValueType::Array)
            keeper.KeepConstant(command.operand.ArrayPointer());
    if (!keeper.Keep(memory, checkpoint.memoryCells) ||
        !keeper.Keep(stack, checkpoint.stackCells) || !keeper.KeepElements())
        return std::nullopt;
    checkpoint.bytes = keeper.Bytes() + sizeof(CCheckpoint);
    return checkpoint;
}

void CCheckpoint::PutBack(std::span<CValue> memory, std::span<CValue> stack,
                          std::span<const CVMCommand> code, CVMArrayHeap& heap) const {
    // What the machine holds goes first, cycles too, so that the arrays made anew fit.
    for (CValue& cell : memory)
        cell = CValue();
    for (CValue& cell : stack)
        cell = CValue();
    for (const CVMCommand& command : code)
        if (command.operand.GetType() == ValueType::Array) {
            CVMArray* constant = command.operand.ArrayPointer();
            for (int64_t i = 0; i < constant->GetElementCount(); ++i)
                constant->ElementForStore(i) = CValue();
        }
    heap.CollectCycles();

    std::vector<CValue> made;
    made.reserve(arrays.size());
    CVMStack shape(static_cast<int32_t>(stack.size()));
    for (const CKeptArray& kept : arrays) {
        if (kept.constant != nullptr) {
            made.emplace_back(kept.constant);
            continue;
        }
        for (const int32_t size : kept.sizes)
            shape.Push(CValue::Integer(size));
        shape.Push(CValue::Integer(static_cast<int32_t>(kept.sizes.size())));
        new CVMArray(shape, heap); // which pushes itself, taken into the heap's account
        made.push_back(shape.Pop());
    }
    for (size_t k = 0; k < arrays.size(); ++k) {
        CVMArray* array = made[k].ArrayPointer();
        Fill(arrays[k].elements, made, [&](int64_t i, const CValue& value) {
            if (value.GetType() == ValueType::Array)
                array->Element(i) = value;
            else
                array->ElementForStore(i) = value;
        });
    }
    Fill(memoryCells, made, [&](int64_t i, const CValue& value) { memory[size_t(i)] = value; });
    Fill(stackCells, made, [&](int64_t i, const CValue& value) { stack[size_t(i)] = value; });
}
