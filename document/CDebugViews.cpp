#include "CDebugViews.h"

#include <algorithm>
#include <charconv>

#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

namespace {
const char* const kProgramLevel = "программа"_cp;

// The chosen frame of the chain: -1 and anything past the end is the innermost.
size_t FrameIndex(const std::vector<CCallFrame>& chain, int frame) {
    // The chain must not be empty, or size() - 1 would wrap. With three frames, -1 and 7 both give
    // 2.
    return frame < 0 || size_t(frame) >= chain.size() ? chain.size() - 1 : size_t(frame);
}

std::string Number(int64_t n) {
    return std::to_string(n);
}

// "[2, 0]": the indices of the flat element `flat`, the first dimension's first.
std::string Indices(const CVMArray& array, int64_t flat) {
    std::vector<int64_t> indices(size_t(array.GetDimCount()));
    // Works from the last dimension, which varies fastest: in a 3 by 4 array, element 7 gives 7 %
    // 4 = 3, then 7 / 4 = 1 gives 1 % 3 = 1, so the text is "[1, 3]".
    for (int32_t i = array.GetDimCount() - 1; i >= 0; --i) {
        indices[size_t(i)] = flat % array.GetDim(i);
        flat /= array.GetDim(i);
    }
    std::string text = "[";
    for (size_t i = 0; i < indices.size(); ++i)
        text += (i ? ", " : "") + Number(indices[i]);
    return text + "]";
}

std::string Sizes(const CVMArray& array) {
    std::string text = "[";
    for (int32_t i = 0; i < array.GetDimCount(); ++i)
        text += (i ? ", " : "") + Number(array.GetDim(i));
    return text + "]";
}

// Where a row's value lies: a memory cell ("R5"), a parameter of the frame above `frameBase`
// ("P2.1": routine 2, parameter 1), then element numbers ("/7").
const CValue* Resolve(const CVirtualMachine& machine, int32_t frameBase, const std::string& path) {
    const CValue* value = nullptr;
    size_t at = path.find('/');
    const std::string head = path.substr(0, at);
    if (head.empty())
        return nullptr;
    if (head[0] == 'R') {
        const int32_t cell = std::stoi(head.substr(1));
        if (cell < 0 || cell >= CVirtualMachine::kCells)
            return nullptr;
        value = &machine.GetMemory().At(cell);
    } else {
        // Only the frame base and the index find the cell: "P2.1" with a base of 10 reads stack
        // cell 11. The routine number just keeps the paths of different routines' parameters
        // apart.
        const int32_t index = std::stoi(head.substr(head.find('.') + 1));
        const int64_t cell = int64_t{frameBase} + index;
        if (cell < 0 || cell >= machine.GetStack().GetCount())
            return nullptr;
        value = &machine.GetStack().At(static_cast<int32_t>(cell));
    }
    while (at != std::string::npos) {
        const size_t next = path.find('/', at + 1);
        const int64_t element = std::stoll(path.substr(at + 1, next - at - 1));
        if (value->GetType() != ValueType::Array)
            return nullptr;
        const CVMArray& array = *value->ArrayPointer();
        if (element < 0 || element >= array.GetElementCount())
            return nullptr;
        value = &array.Element(element);
        at = next;
    }
    return value;
}
} // namespace

void CCallsModel::Capture(const CVirtualMachine& machine) {
    rows.clear();
    const CDebugInfo& info = machine.GetDebugInfo();
    for (const CCallFrame& frame : machine.GetCallChain()) {
        const int32_t pc = frame.pc;
        const int32_t line =
            pc >= 0 && pc < machine.GetCodeCount() ? machine.GetCode()[size_t(pc)].line : 0;
        rows.push_back(
            {frame.routine < 0 ? kProgramLevel : info.routines[size_t(frame.routine)].name, line});
    }
}

void CVariablesModel::Capture(const CVirtualMachine& machine, int chosen, bool sameRun) {
    frame = chosen;
    previous = std::move(current);
    if (!sameRun)
        previous.clear();
    current.clear();
    // Every call's values, so that the next pause compares each frame with its own.
    const std::vector<CCallFrame> chain = machine.GetCallChain();
    const size_t shownFrame = FrameIndex(chain, frame);
    for (size_t i = 0; i < chain.size(); ++i)
        if (i != shownFrame)
            Build(machine, chain, i, false);
    Build(machine, chain, shownFrame, true);
}

void CVariablesModel::ShowFrame(const CVirtualMachine& machine, int chosen) {
    frame = chosen;
    const std::vector<CCallFrame> chain = machine.GetCallChain();
    Build(machine, chain, FrameIndex(chain, frame), true);
}

void CVariablesModel::Toggle(const CVirtualMachine& machine, size_t row) {
    if (row >= rows.size())
        return;
    const CVariableRow& r = rows[row];
    if (r.more) {
        shown[r.path] += kPage;
    } else if (r.expandable) {
        // erase returns 1 for an open array, which closes it. Otherwise the array opens at its
        // first page again, and arrays inside it that were open still are, since only this path
        // was removed.
        if (!expanded.erase(r.path)) {
            expanded.insert(r.path);
            shown[r.path] = kPage;
        }
    } else {
        return;
    }
    ShowFrame(machine, frame); // the marks stay those of the last pause
}

void CVariablesModel::Build(const CVirtualMachine& machine, const std::vector<CCallFrame>& chain,
                            size_t frameIndex, bool rowsWanted) {
    if (rowsWanted)
        rows.clear();
    const CCallFrame& at = chain[frameIndex];
    const CDebugInfo& info = machine.GetDebugInfo();
    // A variable's cell is the same in every frame; a parameter is its call's own.
    const std::string call = "@" + Number(int64_t(frameIndex)) + ":" + Number(at.frame);
    const auto placeOf = [&](const std::string& path) {
        return path[0] == 'P' ? path + call : path;
    };

    // A row for `value` at `path`, and below an opened array its elements, a page at a time.
    const auto add = [&](auto&& self, std::string name, const std::string& path,
                         const CValue& value, int depth) -> void {
        CVariableRow row;
        row.name = std::move(name);
        row.type = ValueTypeKind(static_cast<int32_t>(value.GetType()));
        row.depth = depth;
        row.path = path;
        const bool isArray = value.GetType() == ValueType::Array;
        row.value = isArray ? Sizes(*value.ArrayPointer()) : value.ToString();
        const std::string place = placeOf(path);
        current[place] = row.value;
        const auto before = previous.find(place);
        row.changed = before != previous.end() && before->second != row.value;
        row.expandable = isArray && depth < kDepthLimit;
        row.expanded = row.expandable && expanded.count(path) != 0;
        if (rowsWanted)
            rows.push_back(row);
        if (!row.expanded)
            return;
        const CVMArray& array = *value.ArrayPointer();
        const int64_t count = std::min(array.GetElementCount(), shown[path]);
        for (int64_t i = 0; i < count; ++i)
            self(self, Indices(array, i), path + "/" + Number(i), array.Element(i), depth + 1);
        if (count < array.GetElementCount()) {
            CVariableRow more;
            more.name = "...";
            more.value = "ещё "_cp + Number(array.GetElementCount() - count);
            more.depth = depth + 1;
            more.more = true;
            more.path = path;
            if (rowsWanted)
                rows.push_back(more);
        }
    };

    const auto addVisible = [&](int32_t routine, int32_t pc, int32_t frameBase) {
        for (const CDebugName& name : info.names) {
            if (name.routine != routine || !name.VisibleAt(pc))
                continue;
            std::string path(1, name.IsParameter() ? 'P' : 'R');
            if (name.IsParameter())
                path.append(Number(routine)).append(1, '.');
            path.append(Number(name.place.Number()));
            if (const CValue* value = Resolve(machine, frameBase, path))
                add(add, name.name, path, *value, 0);
        }
    };
    if (at.routine >= 0)
        addVisible(at.routine, at.pc, at.frame);
    // The program's own variables, as its level sees them at its call (or where it stands: after
    // its end, at its last command).
    addVisible(-1, std::min(chain.front().pc, machine.GetCodeCount() - 1), 0);
}
