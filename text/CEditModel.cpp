#include "CEditModel.h"

#include <algorithm>

#include "Cp1251.h"

namespace {
// The lines whose highlight differs between the selections from..to and newFrom..newTo.
void TouchHighlight(CEditChange& change, TextPos from, TextPos to, TextPos newFrom, TextPos newTo) {
    // With one of the two selections empty, the whole of the other one appears or disappears.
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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsWord(char c) {
    return cp1251::IsWordChar(static_cast<unsigned char>(c));
}

// The kinds of character a word move passes over as one: a word, a run of blanks, a run of other
// characters (operators, brackets, quotes).
enum class CharKind { Blank, Word, Other };

CharKind KindOf(char c) {
    return IsBlank(c) ? CharKind::Blank : IsWord(c) ? CharKind::Word : CharKind::Other;
}
} // namespace

// Marks a scope as this model's own operation and empties told on entry, so that it gathers only
// this operation's changes. The destructor lowers the flag on every way out, exceptions included.
// Scopes must not be nested: the inner one would empty told and lower the flag while the outer
// still runs.
class CEditModel::COwnOperation {
public:
    explicit COwnOperation(CEditModel& model) : model(model) {
        model.ownOperation = true;
        model.told = {};
    }
    ~COwnOperation() { model.ownOperation = false; }
    COwnOperation(const COwnOperation&) = delete;
    COwnOperation& operator=(const COwnOperation&) = delete;

private:
    CEditModel& model;
};

// The document keeps a pointer to this model until the destructor removes it, so the document must
// outlive the model.
CEditModel::CEditModel(CTextDocument& text) : text(&text) {
    text.AddListener(this);
}

CEditModel::~CEditModel() {
    text->RemoveListener(this);
}

// --- caret and selection ---------------------------------------------------------------------

int32_t CEditModel::LineLength(int32_t line) const {
    return GetBuffer().GetLineLength(line);
}

TextPos CEditModel::TextEnd() const {
    const int32_t last = GetBuffer().GetLineCount() - 1;
    return {last, LineLength(last)};
}

// Compares the old and new positions before storing the new ones, so the returned change tells
// exactly what to repaint. Swapping anchor and caret over the same range moves the caret but
// leaves the selection unchanged. Positions are taken as given, without clamping; callers pass
// places that exist in the text.
CEditChange CEditModel::Place(TextPos newAnchor, TextPos newCaret) {
    CEditChange change;
    change.caretMoved = newCaret != caret;
    const TextPos from = GetSelectionStart(), to = GetSelectionEnd();
    const TextPos newFrom = std::min(newAnchor, newCaret), newTo = std::max(newAnchor, newCaret);
    // An empty selection highlights nothing, wherever it stands.
    change.selectionChanged = (from != to || newFrom != newTo) && (from != newFrom || to != newTo);
    if (change.selectionChanged)
        TouchHighlight(change, from, to, newFrom, newTo);
    // Within an own operation the caret moves as part of the edit itself, and closing the run
    // there would stop consecutive typed bytes from sharing a step.
    if (!ownOperation && (newAnchor != anchor || newCaret != caret))
        text->CloseRun(this); // typing somewhere else is a step of its own
    anchor = newAnchor;
    caret = newCaret;
    return change;
}

CEditChange CEditModel::Reset() {
    return Place({}, {});
}

TextPos CEditModel::Inside(TextPos to) const {
    const int32_t lastLine = GetBuffer().GetLineCount() - 1;
    if (to.line < 0)
        return {0, 0};
    if (to.line > lastLine)
        return TextEnd();
    return {to.line, std::clamp(to.column, 0, LineLength(to.line))};
}

CEditChange CEditModel::MoveCaret(TextPos to, bool extend) {
    const TextPos target = Inside(to);
    if (target == caret)
        return {};
    return Place(extend ? anchor : target, target);
}

CEditChange CEditModel::Select(TextPos newAnchor, TextPos newCaret) {
    return Place(Inside(newAnchor), Inside(newCaret));
}

std::optional<TextPos> CEditModel::Destination(EditKey key, int32_t pageLines) const {
    const int32_t lineCount = GetBuffer().GetLineCount();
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
    case EditKey::WordLeft: return WordLeftOf(caret);
    case EditKey::WordRight: return WordRightOf(caret);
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

// As editors do: from a line's start to the end of the line before; else over the blanks before
// the caret, then over the run of one kind before them.
std::optional<TextPos> CEditModel::WordLeftOf(TextPos at) const {
    if (at.column == 0)
        return at.line > 0 ? std::optional(TextPos{at.line - 1, LineLength(at.line - 1)})
                           : std::nullopt;
    const std::string_view text = GetBuffer().GetLine(at.line);
    int32_t column = at.column;
    while (column > 0 && IsBlank(text[size_t(column - 1)]))
        --column;
    if (column > 0) {
        const CharKind kind = KindOf(text[size_t(column - 1)]);
        while (column > 0 && KindOf(text[size_t(column - 1)]) == kind)
            --column;
    }
    return TextPos{at.line, column};
}

// From a line's end to the start of the next line; else over the run of one kind at the caret,
// then over the blanks after it, to the start of the next word.
std::optional<TextPos> CEditModel::WordRightOf(TextPos at) const {
    const int32_t length = LineLength(at.line);
    if (at.column >= length)
        return at.line + 1 < GetBuffer().GetLineCount() ? std::optional(TextPos{at.line + 1, 0})
                                                        : std::nullopt;
    const std::string_view text = GetBuffer().GetLine(at.line);
    int32_t column = at.column;
    if (const CharKind kind = KindOf(text[size_t(column)]); kind != CharKind::Blank)
        while (column < length && KindOf(text[size_t(column)]) == kind)
            ++column;
    while (column < length && IsBlank(text[size_t(column)]))
        ++column;
    return TextPos{at.line, column};
}

CEditChange CEditModel::SelectAll() {
    const TextPos end = TextEnd();
    // To the end and back with the anchor left there, so the caret counts as moved unless the
    // text is empty.
    CEditChange change = Place(end, end);
    change |= MoveCaret({0, 0}, true);
    return change;
}

CEditChange CEditModel::SelectWord(TextPos at) {
    const int32_t line = std::clamp(at.line, 0, GetBuffer().GetLineCount() - 1);
    const std::string_view text = GetBuffer().GetLine(line);
    const auto length = static_cast<int32_t>(text.size());
    if (length == 0)
        return Place({line, 0}, {line, 0});
    const int32_t column = std::clamp(at.column, 0, length - 1);
    const auto sameKind = [&](int32_t i) {
        const char c = text[size_t(column)], d = text[size_t(i)];
        return (IsWord(c) && IsWord(d)) || (IsBlank(c) && IsBlank(d));
    };
    int32_t begin = column, end = column + 1;
    while (begin > 0 && sameKind(begin - 1))
        --begin;
    while (end < length && sameKind(end))
        ++end;
    return Place({line, begin}, {line, end});
}

CEditChange CEditModel::SelectLine(int32_t line) {
    const int32_t lineCount = GetBuffer().GetLineCount();
    line = std::clamp(line, 0, lineCount - 1);
    // Ending at column 0 of the next line takes the line end into the selection. The last line has
    // no next one, so its selection stops at the end of the text.
    const TextPos end = line + 1 < lineCount ? TextPos{line + 1, 0} : TextEnd();
    return Place({line, 0}, end);
}

CEditChange CEditModel::GoToLine(int32_t line) {
    return MoveCaret({std::clamp(line, 0, GetBuffer().GetLineCount() - 1), 0}, false);
}

// --- following the text ----------------------------------------------------------------------

void CEditModel::OnTextChanged(const CTextChange& change) {
    // The touched lines are recorded for own and outer changes alike; only the caret handling
    // below differs.
    told.textChanged = true;
    told.linesMoved |= change.RemovedLineEnds() != 0 || change.InsertedLineEnds() != 0;
    told.Touch(change.at.line, change.insertedEnd.line);
    if (ownOperation)
        return; // this model places its caret itself
    // Both ends are mapped and compared before either is stored. A selection that exists before or
    // after the change counts as changed, even if its ends kept their places, because the text
    // under it may have moved.
    const TextPos newAnchor = change.Map(anchor), newCaret = change.Map(caret);
    told.caretMoved |= newCaret != caret;
    told.selectionChanged |= anchor != caret || newAnchor != newCaret;
    anchor = newAnchor;
    caret = newCaret;
}

void CEditModel::OnTextChangesDone() {
    // After an own operation told stays filled, for Edit or MoveThroughHistory to take.
    if (ownOperation || !told.textChanged)
        return;
    // Taken before the hook runs, so told is already empty if the hook starts another operation.
    const CEditChange change = TakeTold();
    if (outerChangeHook)
        outerChangeHook(change);
}

CEditChange CEditModel::TakeTold() {
    CEditChange change = told;
    told = {};
    return change;
}

// --- the primitives --------------------------------------------------------------------------

template <typename Steps>
CEditChange CEditModel::Edit(CUndoHistory::Kind kind, bool mayJoin, Steps steps) {
    // Raised before the text is touched and kept until told has been taken, so no change made by
    // the steps is treated as another model's.
    const COwnOperation own(*this);
    text->BeginEdit(kind, this, {anchor, caret}, mayJoin);
    CEditChange change;
    change.edited = true;
    steps(change);
    // The caret and anchor are read again here, after the steps, and so give the history the state
    // to return to on redo.
    text->EndEdit({anchor, caret});
    change |= TakeTold();
    return change;
}

TextPos CEditModel::Insert(TextPos at, std::string_view inserted) {
    return text->Insert(at, inserted);
}

void CEditModel::Remove(TextPos start, TextPos end) {
    text->Remove(start, end);
}

// --- edits -----------------------------------------------------------------------------------

void CEditModel::RemoveSelection(CEditChange& change) {
    // The text's report does not move the caret during an own operation, so anchor and caret keep
    // their old places until they are set below. An empty selection passes through as an empty
    // removal.
    const TextPos start = GetSelectionStart();
    Remove(start, GetSelectionEnd());
    change |= MoveCaret(start, false);
    // The caret may already stand at the start: the anchor joins it all the same.
    change |= Place(caret, caret);
}

void CEditModel::InsertOverSelection(std::string_view inserted, CEditChange& change) {
    RemoveSelection(change);
    // The caret is read after the removal, so the new text goes in where the selection began.
    change |= MoveCaret(Insert(caret, inserted), false);
}

// At a line's end the range runs to column 0 of the next line, which removes the line end and
// joins the two. At the end of the text no branch applies. The caret needs no move, as the single
// character or line end removed lies after it.
void CEditModel::DeleteForward(CEditChange& change) {
    if (HasSelection())
        RemoveSelection(change);
    else if (caret.column < LineLength(caret.line))
        Remove(caret, {caret.line, caret.column + 1});
    else if (caret.line + 1 < GetBuffer().GetLineCount())
        Remove(caret, {caret.line + 1, 0});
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
    Remove(start, caret);
    change |= MoveCaret(start, false);
}

void CEditModel::NewLine(CEditChange& change) {
    RemoveSelection(change);
    // Only spaces before the caret count as indentation.
    const std::string_view before =
        GetBuffer().GetLine(caret.line).substr(0, static_cast<std::size_t>(caret.column));
    const std::size_t indent = std::min(before.find_first_not_of(' '), before.size());
    std::string inserted(CLineBuffer::kLineEnd);
    inserted.append(indent, ' ');
    change |= MoveCaret(Insert(caret, inserted), false);
}

CEditChange CEditModel::Press(EditKey key, bool extend, int32_t pageLines) {
    using Kind = CUndoHistory::Kind;
    // Delete and Backspace may join the step before them, so a run of presses can be undone
    // together; Tab and Enter stand alone. Other keys only move the caret and never open a history
    // step.
    switch (key) {
    case EditKey::Delete:
        return Edit(Kind::Delete, true, [this](CEditChange& c) { DeleteForward(c); });
    case EditKey::Backspace:
        return Edit(Kind::Backspace, true, [this](CEditChange& c) { DeleteBackward(c); });
    case EditKey::Tab:
        return Edit(Kind::Single, false,
                    [this](CEditChange& c) { InsertOverSelection(CLineBuffer::kTabSpaces, c); });
    case EditKey::Enter: return Edit(Kind::Single, false, [this](CEditChange& c) { NewLine(c); });
    default: break;
    }
    const std::optional<TextPos> to = Destination(key, pageLines);
    return to ? MoveCaret(*to, extend) : CEditChange{};
}

bool CEditModel::BeginsWord(char byte) const {
    if (!IsWord(byte))
        return false;
    // The test for column 0 comes first, since there is no byte before it to look at.
    return caret.column == 0 || !IsWord(GetBuffer().GetLine(caret.line)[size_t(caret.column - 1)]);
}

CEditChange CEditModel::Type(char byte) {
    // BeginsWord is evaluated before the edit starts and so sees the caret as it was. Typing "ab
    // cd", the bytes 'a' and 'c' refuse to join, while 'b', the space and 'd' may, which lets undo
    // go back word by word.
    return Edit(CUndoHistory::Kind::Typing, !BeginsWord(byte),
                [&](CEditChange& c) { InsertOverSelection(std::string_view(&byte, 1), c); });
}

CEditChange CEditModel::DeleteSelection() {
    return Edit(CUndoHistory::Kind::Single, false, [this](CEditChange& c) { RemoveSelection(c); });
}

// --- clipboard -------------------------------------------------------------------------------

std::string CEditModel::GetSelectedText() const {
    return GetBuffer().GetRangeText(GetSelectionStart(), GetSelectionEnd());
}

CEditModel::CTaken CEditModel::Cut() {
    // Copied out before the deletion, which would leave nothing to read. With no selection the
    // text is empty, yet the deletion still counts as an edit.
    std::string taken = GetSelectedText();
    return {std::move(taken), DeleteSelection()};
}

CEditChange CEditModel::Paste(std::string_view pasted) {
    return Edit(CUndoHistory::Kind::Single, false,
                [&](CEditChange& c) { InsertOverSelection(CLineBuffer::InsertedForm(pasted), c); });
}

// --- the history -----------------------------------------------------------------------------

CEditChange CEditModel::MoveThroughHistory(std::optional<TextSelection> (CTextDocument::*move)()) {
    const COwnOperation own(*this);
    // Moving through the history changes the text and fills told through the listener. Without a
    // step to move to, the result is an empty change that is not marked as an edit.
    const std::optional<TextSelection> to = (text->*move)();
    if (!to)
        return {};
    CEditChange change = TakeTold();
    change.edited = true;
    // Restores both ends directly, because MoveCaret could not bring back a separate anchor. The
    // saved places belong to the text as it stands after the move, so this must follow it.
    change |= Place(to->anchor, to->caret);
    return change;
}

CEditChange CEditModel::Undo() {
    return MoveThroughHistory(&CTextDocument::Undo);
}

CEditChange CEditModel::Redo() {
    return MoveThroughHistory(&CTextDocument::Redo);
}

// --- finding and replacing -------------------------------------------------------------------

std::string CEditModel::GetSearchSeed() const {
    if (HasSelection())
        return anchor.line == caret.line ? GetSelectedText() : std::string();
    const std::string_view line = GetBuffer().GetLine(caret.line);
    auto begin = static_cast<std::size_t>(caret.column), end = begin;
    while (begin > 0 && IsWord(line[begin - 1]))
        --begin;
    while (end < line.size() && IsWord(line[end]))
        ++end;
    return std::string(line.substr(begin, end - begin));
}

CEditModel::CFound CEditModel::Find(const CSearchQuery& query, bool forward) {
    const CTextSearch search(GetBuffer(), query);
    // Starting from the far side of the selection keeps a match that is already selected from
    // being found again at once.
    std::optional<CTextMatch> match =
        forward ? search.FindForward(GetSelectionEnd()) : search.FindBackward(GetSelectionStart());
    CFound found;
    if (!match) {
        // The second try covers the text from its other end, the selection included, so a lone
        // match that is already selected is found again and reported as wrapped.
        match = forward ? search.FindForward({0, 0}) : search.FindBackward(TextEnd());
        found.wrapped = match.has_value();
    }
    if (!match)
        return found;
    found.found = true;
    found.change = Place(match->start, match->end);
    return found;
}

CEditModel::CFound CEditModel::Replace(const CSearchQuery& query, std::string_view replacement) {
    CEditChange change;
    if (HasSelection() &&
        CTextSearch(GetBuffer(), query).IsMatch(GetSelectionStart(), GetSelectionEnd()))
        change = Edit(CUndoHistory::Kind::Single, false,
                      [&](CEditChange& c) { InsertOverSelection(replacement, c); });
    // The caret now stands behind the replacement, so the search goes on after it and does not
    // first look inside the new text.
    CFound found = Find(query, true);
    change |= found.change;
    found.change = change;
    return found;
}

CEditModel::CReplacedAll CEditModel::ReplaceAll(const CSearchQuery& query,
                                                std::string_view replacement, CTextLimits limits) {
    // The whole result is planned before the text is touched, so the limits are checked while
    // nothing has changed.
    const CReplacePlan plan =
        CTextSearch(GetBuffer(), query).PlanReplaceAll(std::string(replacement), limits);
    CReplacedAll replaced{plan.count, plan.tooLarge, {}};
    // Nothing to replace means no edit, and so no empty step in the history.
    if (plan.lines.empty())
        return replaced;
    replaced.change = Edit(CUndoHistory::Kind::Single, false, [&](CEditChange& c) {
        // From the last line up: a line's place stays as the plan found it.
        for (auto line = plan.lines.rbegin(); line != plan.lines.rend(); ++line)
            text->Replace({line->line, line->from}, {line->line, line->to}, line->text);
        // Still valid after the replacements: they ran from the bottom up, and the first one
        // begins at this very place. The list is known not to be empty here.
        const TextPos first{plan.lines.front().line, plan.lines.front().from};
        c |= Place(first, first);
    });
    return replaced;
}
