#include "CWebTerminal.h"

#include <algorithm>

#include "document/InputLineLimit.h"
#include "text/Cp1251.h"

namespace {
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
} // namespace

CWebTerminal::CWebTerminal() {
    Clear();
    history.Append("Терминал эмулятора Kavro."_cp);
    history.NewLine();
    history.Append("Окно терминала содержит ввод/вывод программ эмулятора."_cp);
    history.NewLine();
}

void CWebTerminal::AppendOutput(std::string_view text) {
    history.Append(text);
    Changed();
}

void CWebTerminal::NewOutputLine() {
    history.NewLine();
    Forget();
    Changed();
}

std::string CWebTerminal::WaitForInputLine(CInputRelease) {
    if (!handed.empty()) {
        lastLine = std::move(handed.front());
        handed.pop_front();
    }
    return lastLine;
}

void CWebTerminal::SetInputPending(bool now) {
    if (now == pending)
        return;
    pending = now;
    if (pending) {
        TypeAhead();
    } else {
        // The program went: what was typed or pasted for it goes with it.
        typedText.clear();
        typeAhead.clear();
        handed.clear();
    }
    Changed();
}

CWebTerminal::CTypedLine& CWebTerminal::TypedOnLastLine() {
    const uint64_t last = Absolute(history.size() - 1);
    if (typedLines.empty() || typedLines.back().line != last) {
        const size_t length = history.Length(history.size() - 1);
        typedLines.push_back({last, length, length, false});
    }
    return typedLines.back();
}

void CWebTerminal::InputCharacter(int code) {
    if (!pending)
        return;
    switch (code) {
    case kBackspace: {
        // Also takes back a character the program printed: a prompt on the line can go.
        history.TakeBackCharacter();
        CTypedLine& typed = TypedOnLastLine();
        if (!typedText.empty()) {
            typedText.pop_back();
            --typed.to;
        } else {
            typed.from = typed.to = history.Length(history.size() - 1);
        }
        break;
    }
    case kTab: return;
    case kEnter:
        TypedOnLastLine().enter = true;
        history.NewLine();
        handed.push_back(std::move(typedText));
        typedText.clear();
        pending = false;
        Forget();
        break;
    default: {
        if (typedText.size() >= kInputLineLimit)
            return; // refused, as a full input field refuses it: the line stays as typed
        const char c = static_cast<char>(code);
        CTypedLine& typed = TypedOnLastLine();
        history.Append(std::string_view(&c, 1));
        typedText += c;
        typed.to = history.Length(history.size() - 1);
        break;
    }
    }
    Changed();
}

void CWebTerminal::InputText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && i > 0 && text[i - 1] == '\r')
            continue; // CR LF is one line end
        typeAhead += c == '\n' || c == '\r' ? char(kEnter) : c;
    }
    TypeAhead();
}

void CWebTerminal::TypeAhead() {
    size_t taken = 0;
    while (pending && taken < typeAhead.size()) {
        const char c = typeAhead[taken++];
        InputCharacter(static_cast<unsigned char>(c));
        if (c == char(kEnter))
            break; // the next line waits for the program's next input
    }
    typeAhead.erase(0, taken);
}

void CWebTerminal::BeginRun(std::string_view label) {
    if (history.GetExtent().lastLength > 0)
        history.NewLine();
    history.Append("—— "_cp);
    history.Append(label);
    history.Append(" ——"_cp);
    history.MarkSeparator();
    history.NewLine();
    typedText.clear();
    typeAhead.clear();
    handed.clear();
    Forget();
    Changed();
}

void CWebTerminal::Clear() {
    history = CTerminalHistory();
    typedLines.clear();
    Changed();
}

void CWebTerminal::Forget() {
    const uint64_t first = DroppedLines();
    while (!typedLines.empty() && typedLines.front().line < first)
        typedLines.pop_front();
}

CWebTerminal::CLine CWebTerminal::Line(size_t line) const {
    CLine shown;
    if (line >= history.size())
        return shown;
    shown.text = history[line];
    shown.separator = history.IsSeparator(line);
    const uint64_t absolute = Absolute(line);
    const auto typed =
        std::lower_bound(typedLines.begin(), typedLines.end(), absolute,
                         [](const CTypedLine& t, uint64_t at) { return t.line < at; });
    if (typed != typedLines.end() && typed->line == absolute) {
        // The start of an overlong line may have gone: the marks stay within what is left.
        shown.typedFrom = std::min(typed->from, shown.text.size());
        shown.typedTo = std::min(typed->to, shown.text.size());
        shown.enter = typed->enter;
    }
    return shown;
}
