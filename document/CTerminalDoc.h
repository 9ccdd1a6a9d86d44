// The application's one terminal: the text that programs print and the input handshake between a
// machine's worker thread, which waits for a line, and the user-interface thread, which takes keys.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "document/CProgramTerminal.h"
#include "document/CTerminalHistory.h"
#include "vm/CTerminalInterface.h"

class CTerminalDoc : public CDocument, public CTerminalInterface, public CPlacingTerminal {
public:
    CTerminalDoc() = default;
    ~CTerminalDoc() override = default;

    // The three greeting lines; nothing typed, no input awaited.
    bool OnNewDocument() override;
    // The terminal is never saved or loaded.
    void Serialize(CArchive& archive) override { (void)archive; }
    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;
    // A single empty line, the memory of the old text given back; what was typed and the input
    // state stay.
    void OnClearTerminal();

    // A program's run begins (user-interface thread, before it starts): it writes from a line of
    // its own, under a separator line that names it and the time (`label`, Windows-1251). What
    // was typed or pasted for runs that ended goes; what a program still waiting was given stays.
    void BeginRun(std::string_view label);

    // --- worker thread ---
    void AppendOutput(std::string_view text) override;
    void NewOutputLine() override;
    std::string WaitForInputLine(std::stop_token release) override;

    CTerminalPlace AppendOutputAt(std::string_view text) override;
    CTerminalPlace NewOutputLineAt() override;

    // --- user-interface thread ---
    // The mark of where a program stands in what it printed, after a step back (`owner` the
    // program's); none takes away the owner's own.
    void SetProgramMark(const void* owner, std::optional<CTerminalMark> mark);
    const std::optional<CTerminalMark>& GetProgramMark() const { return mark; }
    // A typed character; ignored unless an input is awaited. Backspace (8) takes back a character,
    // Tab (9) is ignored, Enter (13) hands the typed text to the machine that waits longest.
    // Other characters past kInputLineLimit typed bytes are refused (InputLineLimit.h).
    void InputCharacter(int code);
    // Text typed at once (a paste): each line end (CR LF, CR or LF) is an Enter. What no program
    // waits for yet is kept, and typed as soon as one waits, unless a new run begins first.
    void InputText(std::string_view text);

    // Reads the lines under the document's lock (the worker appends to them meanwhile): read no
    // more than what shows, the worker waits meanwhile.
    template <typename Read>
    auto ReadLines(Read&& read) const {
        std::lock_guard guard(mutex);
        return read(std::as_const(m_lines));
    }
    CTerminalHistory::CExtent GetExtent() const;
    bool IsInputPending() const;
    std::string GetTyped() const;
    std::string GetInputLine() const;

    // The worker's requests for a view update after output are merged: the hook runs (on the
    // worker thread) once, and again only after the user-interface side has taken the update.
    void SetOutputHook(std::function<void()> hook);
    // User-interface thread: whether output arrived since the last call.
    bool TakeOutputUpdate() { return outputPending.exchange(false); }

private:
    // One machine waiting for a line, in the order the machines began to wait.
    struct CWaiter {
        bool handed = false;
        std::string line;
    };

    static const CCommandRow<CTerminalDoc> kCommands[];

    // A second window on the terminal, or closing it, makes no sense: it only hides.
    void OnUpdateNever(CCmdUI& ui) const;
    void RequestOutputUpdate();
    // Under the lock: one typed character, while an input is awaited.
    void TypeLocked(char code);
    // Under the lock: types what a paste left while an input is awaited.
    void TypeAheadLocked();
    // Under the lock, before a program's output: output from another program than the last one
    // that wrote starts on a line of its own.
    void SeparateWriterLocked();
    // Puts `lines` in place of the text; the old text goes after the lock is released.
    void ReplaceLines(CTerminalHistory lines);

    mutable std::mutex mutex;
    std::condition_variable_any inputHandedOver;
    std::string typeAhead;      // pasted, not yet typed
    std::thread::id lastWriter; // the worker thread of the program that wrote last
    std::string m_strInputLine;
    std::string m_strTyped;
    bool m_bInputPending = false;
    CTerminalHistory m_lines;
    std::deque<CWaiter*> waiters;

    std::function<void()> outputHook;
    std::atomic<bool> outputPending{false};

    const void* markOwner = nullptr;
    std::optional<CTerminalMark> mark;
};
