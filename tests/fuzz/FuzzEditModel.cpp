// The edit model and its history: a text read from the input, then edits, moves, searches,
// replacements, pauses, undos and redos chosen by the rest of it, by one view and now and then by
// a second one over the same text. Beside the history the harness keeps its own list of the
// states before and after each step; every undo must give back the state before its step, every
// redo the state after it, and both views' carets must stay inside the text. At the end, undoing
// everything gives the text and the caret the first step began from, and redoing everything the
// text the last step left.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzReader.h"
#include "text/CEditModel.h"
#include "text/CTextDocument.h"

namespace {
using fuzz::Check;
using fuzz::CReader;

struct CState {
    std::string text;
    TextSelection selection;
    bool operator==(const CState&) const = default;
};

struct CStepStates {
    CState before;
    CState after;
};

CState StateOf(const CTextDocument& text, const CEditModel& model) {
    return {text.GetBuffer().GetText(), {model.GetAnchor(), model.GetCaret()}};
}

bool Inside(const CLineBuffer& buffer, TextPos p) {
    return p.line >= 0 && p.line < buffer.GetLineCount() && p.column >= 0 &&
           p.column <= static_cast<int32_t>(buffer.GetLine(p.line).size());
}

// A short text of the bytes that matter to the editor: letters of both alphabets, blanks, tabs
// and line ends.
std::string Piece(CReader& in, uint32_t longest) {
    static constexpr char kBytes[] = {'a', 'b', ' ', '\t', '\r', '\n', '\xE0', '\xC0', 'x', '_'};
    std::string piece;
    for (uint32_t n = in.Next() % (longest + 1); n > 0; --n)
        piece += kBytes[in.Next() % sizeof kBytes];
    return piece;
}

CSearchQuery Query(CReader& in) {
    const uint32_t flags = in.Next();
    return {Piece(in, 2), (flags & 1) != 0, (flags & 2) != 0};
}

TextPos Place(CReader& in) {
    return {static_cast<int32_t>(in.Next() % 12) - 1, static_cast<int32_t>(in.Next() % 12) - 1};
}

// One operation of a view; returns whether it was an edit, one that may make a step. A replace
// selects the next match after its step: `after` gets the selection its step ends with.
bool Operate(CEditModel& model, CReader& in, CUndoHistory::Clock::time_point& now,
             std::optional<TextSelection>& after) {
    switch (in.Next() % 13) {
    case 0: model.Type(static_cast<char>("ab \xE0\xC0\t1_.;"[in.Next() % 10])); return true;
    case 1: {
        const auto key = static_cast<EditKey>(in.Next() % (int(EditKey::Enter) + 1));
        model.Press(key, in.Next() % 2 != 0, 3);
        return key >= EditKey::Delete;
    }
    case 2: model.Paste(Piece(in, 6)); return true;
    case 3: model.Cut(); return true;
    case 4: model.SelectAll(); return false;
    case 5: {
        const TextPos to = Place(in);
        model.MoveCaret(to, in.Next() % 2 != 0);
        return false;
    }
    case 6: now += std::chrono::milliseconds(in.Next() * 8); return false;
    case 7: {
        const CSearchQuery query = Query(in);
        model.Find(query, in.Next() % 2 != 0);
        return false;
    }
    case 8: {
        const CSearchQuery query = Query(in);
        const std::string replacement = Piece(in, 3);
        const std::vector<std::string> pieces = CLineBuffer::SplitLines(replacement);
        const TextPos start = model.GetSelectionStart();
        const TextPos end =
            pieces.size() == 1
                ? TextPos{start.line, start.column + static_cast<int32_t>(replacement.size())}
                : TextPos{start.line + static_cast<int32_t>(pieces.size()) - 1,
                          static_cast<int32_t>(pieces.back().size())};
        after = TextSelection{end, end};
        model.Replace(query, replacement);
        return true;
    }
    case 9: {
        // Kept small, the text never makes the history pass its budget.
        const CSearchQuery query = Query(in);
        model.ReplaceAll(query, Piece(in, 3), {1 << 12, 1 << 16});
        return true;
    }
    case 10: model.SelectWord(Place(in)); return false;
    case 11: model.SelectLine(static_cast<int32_t>(in.Next() % 12) - 1); return false;
    default: model.GoToLine(static_cast<int32_t>(in.Next() % 12) - 1); return false;
    }
}

// The harness's own history beside the text's.
struct CMirror {
    std::vector<CStepStates> undo;
    std::vector<CStepStates> redo;

    // After an operation that may have made a step, or grown the last one.
    void AfterEdit(const CTextDocument& text, const CState& before, const CState& after,
                   size_t stepsBefore) {
        const size_t steps = text.GetHistory().GetUndoCount();
        if (steps == stepsBefore + 1) {
            undo.push_back({before, after});
            redo.clear();
        } else {
            Check(steps == stepsBefore);
            if (after.text != before.text) {
                Check(!undo.empty() && redo.empty()); // a run went on
                undo.back().after = after;
            }
        }
    }
};

void UndoChecked(CEditModel& model, const CTextDocument& text, CMirror& mirror) {
    model.Undo();
    Check(!mirror.undo.empty());
    Check(StateOf(text, model) == mirror.undo.back().before);
    mirror.redo.push_back(mirror.undo.back());
    mirror.undo.pop_back();
}

void RedoChecked(CEditModel& model, const CTextDocument& text, CMirror& mirror) {
    model.Redo();
    Check(!mirror.redo.empty());
    Check(StateOf(text, model) == mirror.redo.back().after);
    mirror.undo.push_back(mirror.redo.back());
    mirror.redo.pop_back();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte's half is the length of the text that follows; the rest chooses the steps.
    const size_t fileSize = std::min<size_t>(size - 1, data[0] / 2);
    CLineBuffer lines;
    std::istringstream file(std::string(reinterpret_cast<const char*>(data) + 1, fileSize));
    lines.ReadFrom(file);
    CUndoHistory::Clock::time_point now{};
    CTextDocument text(std::move(lines), [&now] { return now; });
    CEditModel model(text), other(text);
    const std::string original = text.GetBuffer().GetText();
    CMirror mirror;
    CReader in{data, size, 1 + fileSize};
    for (int steps = 0; in.More() && steps < 200; ++steps) {
        const uint32_t choice = in.Next() % 16;
        CEditModel& view = choice == 15 ? other : model;
        if (choice == 13) {
            if (!mirror.undo.empty())
                UndoChecked(model, text, mirror);
            else
                Check(!model.CanUndo());
        } else if (choice == 14) {
            if (!mirror.redo.empty())
                RedoChecked(model, text, mirror);
            else
                Check(!model.CanRedo());
        } else {
            const CState before = StateOf(text, view);
            const size_t stepsBefore = text.GetHistory().GetUndoCount();
            std::optional<TextSelection> stepEnd;
            if (Operate(view, in, now, stepEnd)) {
                CState after = StateOf(text, view);
                if (stepEnd)
                    after.selection = *stepEnd;
                mirror.AfterEdit(text, before, after, stepsBefore);
            } else {
                Check(text.GetBuffer().GetText() == before.text);
            }
        }
        // A step made by the other view is undone by this one with that step's selection.
        Check(model.CanUndo() == !mirror.undo.empty());
        Check(model.CanRedo() == !mirror.redo.empty());
        for (const CEditModel* m : {&model, &other})
            Check(Inside(text.GetBuffer(), m->GetAnchor()) &&
                  Inside(text.GetBuffer(), m->GetCaret()));
    }
    const CState last = mirror.redo.empty() ? (mirror.undo.empty() ? StateOf(text, model)
                                                                   : mirror.undo.back().after)
                                            : mirror.redo.front().after;
    // With nothing to undo the caret stays where it stands.
    const TextSelection first = mirror.undo.empty()
                                    ? TextSelection{model.GetAnchor(), model.GetCaret()}
                                    : mirror.undo.front().before.selection;
    while (model.CanUndo())
        UndoChecked(model, text, mirror);
    Check(text.GetBuffer().GetText() == original);
    Check(TextSelection{model.GetAnchor(), model.GetCaret()} == first);
    while (model.CanRedo())
        RedoChecked(model, text, mirror);
    Check(StateOf(text, model) == last);
    return 0;
}
