#include "CEditModel.h"

#include <algorithm>

namespace {
// The lines whose highlight differs between the selections from..to and newFrom..newTo.
void TouchHighlight(CEditChange& change, TextPos from, TextPos to, TextPos newFrom, TextPos newTo) {
    if (from == to) {
        change.Touch(newFrom.line, newTo.line);
    } else if (newFrom == newTo) {
        change.Touch(from.line, to.line);
    } else {
        if (from != newFrom)
            change.Touch(std::min(from, newFrom).line, std::max(from, newFrom).line);
        if (to != newTo)
            change.Touch(std::min(to, newTo).line, std::max(to, newTo).line);
    }
}
} // namespace

// --- caret and selection ---------------------------------------------------------------------

int32_t CEditModel::LineLength(int32_t line) const {
    return static_cast<int32_t>(buffer->GetLine(line).size());
}

TextPos CEditModel::TextEnd() const {
    const int32_t last = buffer->GetLineCount() - 1;
    return {last, LineLength(last)};
}

CEditChange CEditModel::Place(TextPos newAnchor, TextPos newCaret) {
    CEditChange change;
    change.caretMoved = newCaret != caret;
    const TextPos from = GetSelectionStart(), to = GetSelectionEnd();
    const TextPos newFrom = std::min(newAnchor, newCaret), newTo = std::max(newAnchor, newCaret);
    // An empty selection highlights nothing, wherever it stands.
    change.selectionChanged = (from != to || newFrom != newTo) && (from != newFrom || to != newTo);
    if (change.selectionChanged)
        TouchHighlight(change, from, to, newFrom, newTo);
    anchor = newAnchor;
    caret = newCaret;
    return change;
}

CEditChange CEditModel::Reset() {
    return Place({}, {});
}

CEditChange CEditModel::MoveCaret(TextPos to, bool extend) {
    TextPos target;
    const int32_t lastLine = buffer->GetLineCount() - 1;
    if (to.line < 0)
        target = {0, 0};
    else if (to.line > lastLine)
        target = TextEnd();
    else
        target = {to.line, std::clamp(to.column, 0, LineLength(to.line))};
    if (target == caret)
        return {};
    return Place(extend ? anchor : target, target);
}

std::optional<TextPos> CEditModel::Destination(EditKey key, int32_t pageLines) const {
    const int32_t lineCount = buffer->GetLineCount();
    const auto [line, column] = caret;
    switch (key) {
    case EditKey::PageUp: return TextPos{line > pageLines ? line - pageLines : 0, column};
    case EditKey::PageDown:
        return TextPos{line + pageLines + 1 < lineCount ? line + pageLines : lineCount - 1, column};
    case EditKey::LineStart: return TextPos{line, 0};
    case EditKey::LineEnd: return TextPos{line, LineLength(line)};
    case EditKey::TextStart: return TextPos{0, 0};
    case EditKey::TextEnd: return TextEnd();
    case EditKey::Left:
        if (column > 0)
            return TextPos{line, column - 1};
        if (line > 0)
            return TextPos{line - 1, LineLength(line - 1)};
        return std::nullopt;
    case EditKey::Right:
        if (column < LineLength(line))
            return TextPos{line, column + 1};
        if (line + 1 < lineCount)
            return TextPos{line + 1, 0};
        return std::nullopt;
    case EditKey::Up:
        if (line > 0)
            return TextPos{line - 1, column};
        return std::nullopt;
    case EditKey::Down:
        if (line + 1 < lineCount)
            return TextPos{line + 1, column};
        return std::nullopt;
    default: return std::nullopt;
    }
}

CEditChange CEditModel::SelectAll() {
    const TextPos end = TextEnd();
    // To the end and back with the anchor left there, so the caret counts as moved unless the
    // text is empty.
    CEditChange change = Place(end, end);
    change |= MoveCaret({0, 0}, true);
    return change;
}

// --- the primitives --------------------------------------------------------------------------

template <typename Steps>
CEditChange CEditModel::Edit(Steps steps) {
    CEditChange change;
    change.edited = true;
    steps(change);
    return change;
}

TextPos CEditModel::Insert(TextPos at, std::string_view text, CEditChange& change) {
    if (text.empty())
        return at;
    const TextPos end = buffer->Insert(at, text);
    change.textChanged = true;
    change.linesMoved |= end.line != at.line;
    change.Touch(at.line, end.line);
    return end;
}

void CEditModel::Remove(TextPos start, TextPos end, CEditChange& change) {
    if (start == end)
        return;
    buffer->RemoveRange(start, end);
    change.textChanged = true;
    change.linesMoved |= end.line != start.line;
    change.Touch(start.line, start.line);
}

// --- edits -----------------------------------------------------------------------------------

void CEditModel::RemoveSelection(CEditChange& change) {
    const TextPos start = GetSelectionStart();
    Remove(start, GetSelectionEnd(), change);
    change |= MoveCaret(start, false);
    // The caret may already stand at the start: the anchor joins it all the same.
    change |= Place(caret, caret);
}

void CEditModel::InsertOverSelection(std::string_view text, CEditChange& change) {
    RemoveSelection(change);
    change |= MoveCaret(Insert(caret, text, change), false);
}

void CEditModel::DeleteForward(CEditChange& change) {
    if (HasSelection())
        RemoveSelection(change);
    else if (caret.column < LineLength(caret.line))
        Remove(caret, {caret.line, caret.column + 1}, change);
    else if (caret.line + 1 < buffer->GetLineCount())
        Remove(caret, {caret.line + 1, 0}, change);
}

void CEditModel::DeleteBackward(CEditChange& change) {
    RemoveSelection(change);
    TextPos start;
    if (caret.column > 0)
        start = {caret.line, caret.column - 1};
    else if (caret.line > 0)
        start = {caret.line - 1, LineLength(caret.line - 1)};
    else
        return;
    Remove(start, caret, change);
    change |= MoveCaret(start, false);
}

void CEditModel::NewLine(CEditChange& change) {
    RemoveSelection(change);
    // Only spaces before the caret count as indentation.
    const std::string_view before = std::string_view(buffer->GetLine(caret.line))
                                        .substr(0, static_cast<std::size_t>(caret.column));
    const std::size_t indent = std::min(before.find_first_not_of(' '), before.size());
    std::string text(CLineBuffer::kLineEnd);
    text.append(indent, ' ');
    change |= MoveCaret(Insert(caret, text, change), false);
}

CEditChange CEditModel::Press(EditKey key, bool extend, int32_t pageLines) {
    switch (key) {
    case EditKey::Delete: return Edit([this](CEditChange& c) { DeleteForward(c); });
    case EditKey::Backspace: return Edit([this](CEditChange& c) { DeleteBackward(c); });
    case EditKey::Tab:
        return Edit([this](CEditChange& c) { InsertOverSelection(CLineBuffer::kTabSpaces, c); });
    case EditKey::Enter: return Edit([this](CEditChange& c) { NewLine(c); });
    default: break;
    }
    const std::optional<TextPos> to = Destination(key, pageLines);
    return to ? MoveCaret(*to, extend) : CEditChange{};
}

CEditChange CEditModel::Type(char byte) {
    return Edit([&](CEditChange& c) { InsertOverSelection(std::string_view(&byte, 1), c); });
}

CEditChange CEditModel::DeleteSelection() {
    return Edit([this](CEditChange& c) { RemoveSelection(c); });
}

// --- clipboard -------------------------------------------------------------------------------

std::string CEditModel::GetSelectedText() const {
    return buffer->GetRangeText(GetSelectionStart(), GetSelectionEnd());
}

CEditModel::CTaken CEditModel::Cut() {
    std::string text = GetSelectedText();
    return {std::move(text), DeleteSelection()};
}

CEditChange CEditModel::Paste(std::string_view text) {
    return Edit([&](CEditChange& c) { InsertOverSelection(CLineBuffer::InsertedForm(text), c); });
}
