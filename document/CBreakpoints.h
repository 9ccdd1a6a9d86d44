// A program's breakpoints: lines of its text, which move with the text as lines are inserted and
// deleted above them, go with their lines and come back when the deletion is undone, and which a
// compile moves onto the first line at or after them that has commands (or leaves hollow when
// none follows).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "text/CTextListener.h"

class CVMCommand;

// Following the program's text, they move with every change of it (undone and redone ones too).
class CBreakpoints : public CTextListener {
public:
    // 0-based lines of the text, in order.
    const std::vector<int32_t>& Lines() const { return lines; }
    bool Has(int32_t line) const;
    // Whether the last compile found no command at or after the breakpoint's line.
    bool IsHollow(int32_t line) const;
    void Toggle(int32_t line);
    // With `code` compiled from the text as it is: sets or clears the breakpoint where one set
    // on `line` stands, the first line at or after it with commands, and returns the 1-based
    // lines the machine stops at, as Resolve does.
    std::vector<int32_t> ToggleIn(std::span<const CVMCommand> code, int32_t line);
    void Clear();

    // The text changed from (line, column): `removed` line ends went and `inserted` came.
    // Breakpoints below move with their lines; those on lines that went go with them. Line ends
    // inserted at a line's start push it down; line ends removed from a line's start take that
    // line and those after it, up to the one whose rest moves up onto it.
    void OnEdit(int32_t line, int32_t column, int32_t removed, int32_t inserted);
    // The breakpoints of lines that went are kept by the text's history, and those it brings
    // back come back.
    void OnTextChanged(const CTextChange& change) override {
        OnEdit(change.at.line, change.at.column, change.RemovedLineEnds(),
               change.InsertedLineEnds());
    }
    std::vector<int32_t> TakeLostMarks() override { return std::move(lost); }
    void OnMarksBack(const CTextChange& change, const std::vector<int32_t>& marks) override;

    // After a compile: each breakpoint moves onto the first line at or after it with a command.
    // Returns the 1-based source lines the machine stops at.
    std::vector<int32_t> Resolve(std::span<const CVMCommand> code);

private:
    void Normalise();
    // The 0-based lines that have commands, in order.
    static std::vector<int32_t> LinesWithCode(std::span<const CVMCommand> code);

    std::vector<int32_t> lines;
    std::vector<int32_t> hollow;
    // Those the last edit took away, as lines counted from its first line.
    std::vector<int32_t> lost;
};
