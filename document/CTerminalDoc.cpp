#include "CTerminalDoc.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "document/CommandIds.h"
#include "document/InputLineLimit.h"
#include "text/Cp1251.h"

namespace {
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
} // namespace

bool CTerminalDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return false;
    CTerminalHistory greeting;
    greeting.Append("Терминал эмулятора Kavro."_cp);
    greeting.NewLine();
    greeting.Append("Окно терминала содержит ввод/вывод программ эмулятора."_cp);
    greeting.NewLine();
    ReplaceLines(std::move(greeting));
    {
        std::lock_guard guard(mutex);
        m_bInputPending = !waiters.empty();
        m_strTyped.clear();
        m_strInputLine.clear();
    }
    UpdateAllViews(nullptr);
    return true;
}

const CCommandRow<CTerminalDoc> CTerminalDoc::kCommands[] = {
    {cmd::kClearTerminal, &CTerminalDoc::OnClearTerminal, nullptr},
    {cmd::kWindowNew, nullptr, &CTerminalDoc::OnUpdateNever},
    {cmd::kFileClose, nullptr, &CTerminalDoc::OnUpdateNever},
};

bool CTerminalDoc::OnCommand(int id) {
    return OnCommandFrom(kCommands, *this, id);
}

bool CTerminalDoc::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kCommands, *this, ui);
}

void CTerminalDoc::OnUpdateNever(CCmdUI& ui) const {
    ui.Enable(false);
}

void CTerminalDoc::OnClearTerminal() {
    ReplaceLines(CTerminalHistory());
#ifdef __GLIBC__
    malloc_trim(0); // what the old text freed goes back to the system
#endif
    UpdateAllViews(nullptr);
}

void CTerminalDoc::ReplaceLines(CTerminalHistory lines) {
    {
        std::lock_guard guard(mutex);
        std::swap(m_lines, lines);
    }
    // `lines` holds the old text now, freed outside the lock.
}

void CTerminalDoc::SeparateWriterLocked() {
    const std::thread::id writer = std::this_thread::get_id();
    if (writer != lastWriter && lastWriter != std::thread::id() &&
        m_lines.GetExtent().lastLength > 0)
        m_lines.NewLine();
    lastWriter = writer;
}

void CTerminalDoc::BeginRun(std::string_view label) {
    {
        std::lock_guard guard(mutex);
        if (m_lines.GetExtent().lastLength > 0)
            m_lines.NewLine();
        m_lines.Append("—— "_cp);
        m_lines.Append(label);
        m_lines.Append(" ——"_cp);
        m_lines.MarkSeparator();
        m_lines.NewLine();
        if (waiters.empty()) {
            m_strTyped.clear();
            typeAhead.clear();
        }
    }
    UpdateAllViews(nullptr);
}

void CTerminalDoc::AppendOutput(std::string_view text) {
    AppendOutputAt(text);
}

void CTerminalDoc::NewOutputLine() {
    NewOutputLineAt();
}

CTerminalPlace CTerminalDoc::AppendOutputAt(std::string_view text) {
    CTerminalPlace place;
    {
        std::lock_guard guard(mutex);
        SeparateWriterLocked();
        const CTerminalHistory::CExtent extent = m_lines.GetExtent();
        place = {extent.droppedLines + extent.lines - 1, extent.lastLength};
        m_lines.Append(text);
    }
    RequestOutputUpdate();
    return place;
}

CTerminalPlace CTerminalDoc::NewOutputLineAt() {
    CTerminalPlace place;
    {
        std::lock_guard guard(mutex);
        SeparateWriterLocked();
        m_lines.NewLine();
        const CTerminalHistory::CExtent extent = m_lines.GetExtent();
        place = {extent.droppedLines + extent.lines - 1, 0};
    }
    RequestOutputUpdate();
    return place;
}

void CTerminalDoc::SetProgramMark(const void* owner, std::optional<CTerminalMark> newMark) {
    if (!newMark && owner != markOwner)
        return; // another program's mark stays
    if (newMark == mark && owner == markOwner)
        return;
    markOwner = newMark ? owner : nullptr;
    mark = newMark;
    UpdateAllViews(nullptr);
}

std::string CTerminalDoc::WaitForInputLine(std::stop_token release) {
    std::unique_lock guard(mutex);
    CWaiter waiter;
    waiters.push_back(&waiter);
    m_bInputPending = true;
    if (!typeAhead.empty()) {
        TypeAheadLocked();
        guard.unlock();
        RequestOutputUpdate(); // the pasted characters show
        guard.lock();
    }
    // Waiting releases the lock, so keys and releases get through meanwhile.
    inputHandedOver.wait(guard, release, [&] { return waiter.handed; });
    if (waiter.handed)
        return waiter.line;
    // Released: this machine leaves the queue; another one still waiting keeps its turn. What
    // was pasted for the stopped program goes with it, and what was typed for it when it was the
    // one served.
    if (waiters.front() == &waiter)
        m_strTyped.clear();
    std::erase(waiters, &waiter);
    typeAhead.clear();
    m_bInputPending = !waiters.empty();
    return m_strInputLine;
}

void CTerminalDoc::InputCharacter(int code) {
    {
        std::lock_guard guard(mutex);
        if (!m_bInputPending)
            return;
        TypeLocked(static_cast<char>(code));
    }
    UpdateAllViews(nullptr);
}

void CTerminalDoc::InputText(std::string_view text) {
    {
        std::lock_guard guard(mutex);
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n' && i > 0 && text[i - 1] == '\r')
                continue; // CR LF is one line end
            typeAhead += c == '\n' ? char(kEnter) : c;
        }
        TypeAheadLocked();
    }
    UpdateAllViews(nullptr);
}

void CTerminalDoc::TypeAheadLocked() {
    size_t taken = 0;
    while (m_bInputPending && taken < typeAhead.size()) {
        const char c = typeAhead[taken++];
        TypeLocked(c);
        if (c == char(kEnter))
            break; // the next line waits for the program's next input
    }
    typeAhead.erase(0, taken);
}

void CTerminalDoc::TypeLocked(char code) {
    switch (code) {
    case kBackspace:
        // Also takes back a character the program printed: a prompt on the line can go.
        m_lines.TakeBackCharacter();
        if (!m_strTyped.empty())
            m_strTyped.pop_back();
        break;
    case kTab: break;
    case kEnter: {
        m_lines.NewLine();
        m_strInputLine = std::move(m_strTyped);
        m_strTyped.clear();
        CWaiter* first = waiters.front();
        waiters.pop_front();
        first->line = m_strInputLine;
        first->handed = true;
        m_bInputPending = !waiters.empty();
        inputHandedOver.notify_all();
        break;
    }
    default:
        if (m_strTyped.size() >= kInputLineLimit)
            break; // refused, as a full input field refuses it: the line stays as typed
        m_lines.Append(std::string_view(&code, 1));
        m_strTyped += code;
        break;
    }
}

CTerminalHistory::CExtent CTerminalDoc::GetExtent() const {
    std::lock_guard guard(mutex);
    return m_lines.GetExtent();
}

bool CTerminalDoc::IsInputPending() const {
    std::lock_guard guard(mutex);
    return m_bInputPending;
}

std::string CTerminalDoc::GetTyped() const {
    std::lock_guard guard(mutex);
    return m_strTyped;
}

std::string CTerminalDoc::GetInputLine() const {
    std::lock_guard guard(mutex);
    return m_strInputLine;
}

void CTerminalDoc::SetOutputHook(std::function<void()> hook) {
    std::lock_guard guard(mutex);
    outputHook = std::move(hook);
}

void CTerminalDoc::RequestOutputUpdate() {
    if (outputPending.exchange(true))
        return; // an update is on its way already
    std::function<void()> hook;
    {
        std::lock_guard guard(mutex);
        hook = outputHook;
    }
    if (hook)
        hook();
}
