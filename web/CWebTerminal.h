// The page's terminal: the text programs print and what the user types at their prompt, bounded
// as the desktop's terminal is (CTerminalHistory). It never waits: a program that asks for a line
// before the user has typed one is left waiting by the machine's slice (InputReady), and the line
// typed with Enter is taken at the next slice. What was typed is kept apart from what was printed,
// so the page shows it in its own colour and can give the program's output alone.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "document/CTerminalHistory.h"
#include "vm/CTerminalInterface.h"

class CWebTerminal : public CTerminalInterface {
public:
    // What the page shows of one line.
    struct CLine {
        std::string text;     // Windows-1251
        size_t typedFrom = 0; // the part the user typed, [typedFrom, typedTo), none when equal
        size_t typedTo = 0;
        bool enter = false;     // the line ended where the user pressed Enter
        bool separator = false; // the line that names a run
    };

    CWebTerminal();

    // --- the machine's side ---
    void AppendOutput(std::string_view text) override;
    void NewOutputLine() override;
    std::string WaitForInputLine(CInputRelease release) override;
    bool InputReady() const override { return !handed.empty(); }

    // --- the page's side ---
    // The program waits for a line (its slice ended before an input function), or no longer
    // (its run ended).
    void SetInputPending(bool pending);
    bool IsInputPending() const { return pending; }
    // A typed character, Windows-1251; ignored unless an input is awaited. Backspace (8) takes
    // back a character, Tab (9) is ignored, Enter (13) hands the typed text over.
    void InputCharacter(int code);
    // Text typed at once (a paste): each line end is an Enter; what no program waits for yet is
    // kept for the next wait of this run.
    void InputText(std::string_view text);
    // A run begins under a separator line that names it; what was typed for an earlier one goes.
    void BeginRun(std::string_view label);
    void Clear();

    size_t LineCount() const { return history.size(); }
    // Counts the lines dropped from the top since the terminal began: with the count of lines
    // the page knows which of its lines are still there.
    uint64_t DroppedLines() const { return history.GetExtent().droppedLines; }
    CLine Line(size_t line) const;
    // Counts every change, so the page repaints only after one.
    uint64_t Version() const { return version; }
    std::string Typed() const { return typedText; }

private:
    // A line the user typed on, by its number since the terminal began.
    struct CTypedLine {
        uint64_t line;
        size_t from;
        size_t to;
        bool enter;
    };

    void Changed() { ++version; }
    uint64_t Absolute(size_t line) const { return DroppedLines() + line; }
    CTypedLine& TypedOnLastLine();
    void Forget();
    void TypeAhead();

    CTerminalHistory history;
    std::deque<CTypedLine> typedLines; // in order of their lines
    std::deque<std::string> handed;    // lines given with Enter, not taken yet
    std::string typedText;             // the line being typed
    std::string typeAhead;             // pasted before the program asked
    std::string lastLine;
    bool pending = false;
    uint64_t version = 0;
};
