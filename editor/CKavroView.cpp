#include "CKavroView.h"

#include <QHelpEvent>
#include <QToolTip>
#include <string_view>

#include "CMachineOwner.h"
#include "EditorWindows.h"
#include "document/CBreakpoints.h"
#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "document/CLineValues.h"
#include "document/CommandIds.h"
#include "help/WinHelp.h"
#include "platform/CMDIFrameWnd.h"
#include "platform/QtText.h"
#include "platform/ReadableColour.h"
#include "vm/CVirtualMachine.h"

namespace {
// Tabs and quotes are not separators: a quoted representation is looked up whole.
constexpr std::string_view kSeparators = " %:.,-+*/=^;[]<>()";

bool IsSeparator(char c) {
    return kSeparators.find(c) != std::string_view::npos;
}

// A name's characters: letters of either alphabet, digits, the underscore.
bool IsWordCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') || byte == '_' || byte >= 0xC0 || byte == 0xA8 ||
           byte == 0xB8;
}

// The values beside the lines, out of the way of the text; the wavy line under an error.
const QColor kValueInk(0, 110, 150);
const QColor kErrorInk(230, 0, 0);
} // namespace

namespace {
constexpr CCommandRow<CKavroView> kProgramEditorCommands[] = {
    {cmd::kContextHelp, &CKavroView::OnContextHelp, nullptr},
    {cmd::kFilePrint, &CKavroView::OnFilePrint, nullptr},
    {cmd::kFilePrintDirect, &CKavroView::OnFilePrintDirect, nullptr},
    {cmd::kFilePrintPreview, &CKavroView::OnFilePrintPreview, nullptr},
};
} // namespace

bool CKavroView::OnCommand(int id) {
    return OnCommandFrom(kProgramEditorCommands, *this, id) || CShlView::OnCommand(id);
}

bool CKavroView::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kProgramEditorCommands, *this, ui) || CShlView::OnUpdateCommand(ui);
}

std::string CKavroView::GetContextWord() const {
    if (HasSelection())
        return GetSelectedText();
    const std::string_view line = GetBuffer().GetLine(GetCaret().line);
    size_t begin = size_t(GetCaret().column);
    size_t end = begin;
    while (begin > 0 && !IsSeparator(line[begin - 1]))
        --begin;
    while (end < line.size() && !IsSeparator(line[end]))
        ++end;
    return std::string(line.substr(begin, end - begin));
}

void CKavroView::OnContextHelp() {
    WinHelp(MainFrameOf(this), kHelpFile, HelpCommand::PartialKey, GetContextWord());
}

const CMachineOwner* CKavroView::Owner() const {
    return dynamic_cast<const CMachineOwner*>(GetDocument());
}

CShlView::LineMark CKavroView::GetLineMark(int line) const {
    const CMachineOwner* owner = Owner();
    if (owner == nullptr || !owner->GetBreakpoints().Has(line))
        return LineMark::None;
    return owner->GetBreakpoints().IsHollow(line) ? LineMark::HollowBreakpoint
                                                  : LineMark::Breakpoint;
}

void CKavroView::OnMarginClick(int line) {
    if (auto* owner = dynamic_cast<CMachineOwner*>(GetDocument()))
        owner->ToggleBreakpoint(line);
}

int CKavroView::GetExecLine() const {
    const CMachineOwner* owner = Owner();
    if (owner == nullptr)
        return -1;
    const CVirtualMachine& machine = owner->GetMachine();
    // Taken before the first read and held until the return, so the state, the counter and the
    // code are read under one lock.
    CVirtualMachine::CViewLock lock(machine);
    if (machine.GetState() != VMState::Paused)
        return -1;
    const int32_t pc = machine.GetPc();
    // An empty program fails this test for every counter, so the indexing below stays within the
    // code.
    if (pc < 0 || pc >= machine.GetCodeCount())
        return -1;
    return machine.GetCode()[size_t(pc)].line - 1;
}

void CKavroView::DrawOverText(CDC& dc, const QRect& area) {
    const CMachineOwner* owner = Owner();
    if (owner == nullptr)
        return;
    const int lh = std::max(1, GetLineHeight());
    const int cw = std::max(1, GetCharWidth());
    const int lineCount = GetBuffer().GetLineCount();
    const int first = std::max(0, area.top() / lh);
    const int last = std::min(lineCount - 1, area.bottom() / lh);
    const QColor window = GetReadableSysColor(SysColor::Window);
    if (const CLineValues* values = owner->GetLineValues();
        values != nullptr && !values->IsEmpty()) {
        const int saved = dc.SaveDC();
        dc.SelectFont(GetFont());
        dc.SetBkMode(CDC::BkMode::Transparent);
        const QColor ink = Separated(kValueInk, window);
        const int execLine = GetExecLine();
        for (int line = first; line <= last; ++line) {
            const CLineValue* value = values->At(line + 1);
            if (value == nullptr)
                continue;
            // On the marked line, in the marker's text colour.
            dc.SetTextColor(line == execLine ? window : ink);
            const int x = (int(GetBuffer().GetLine(line).size()) + kValueGap) * cw;
            dc.TextOut(x, line * lh, value->text);
            if (value->count > 1)
                dc.UnicodeTextOut(x + int(value->text.size() + 2) * cw, line * lh,
                                  QStringLiteral("×%1").arg(value->count));
        }
        dc.RestoreDC(saved);
    }
    if (const std::optional<CLiveError> error = owner->GetLiveError();
        error && error->line >= first && error->line <= last) {
        const int x = error->column * cw;
        dc.WavyLine(x, x + std::max(1, error->length) * cw, (error->line + 1) * lh - 2,
                    Separated(kErrorInk, window));
    }
}

CKavroView::CWordAt CKavroView::WordAt(QPoint point) const {
    const QPoint scroll = GetScrollPosition();
    const int lh = std::max(1, GetLineHeight());
    const int cw = std::max(1, GetCharWidth());
    const int line = (point.y() + scroll.y()) / lh;
    const int column = std::max(0, point.x() + scroll.x()) / cw;
    if (line < 0 || line >= GetBuffer().GetLineCount())
        return {};
    const std::string_view text = GetBuffer().GetLine(line);
    if (size_t(column) >= text.size() || !IsWordCharacter(text[size_t(column)]))
        return {};
    size_t begin = size_t(column), end = size_t(column);
    while (begin > 0 && IsWordCharacter(text[begin - 1]))
        --begin;
    while (end < text.size() && IsWordCharacter(text[end]))
        ++end;
    return {std::string(text.substr(begin, end - begin)), {line, int(begin)}};
}

QString CKavroView::TipAt(QPoint point) const {
    const CMachineOwner* owner = Owner();
    if (owner == nullptr)
        return {};
    const QPoint scroll = GetScrollPosition();
    const int lh = std::max(1, GetLineHeight());
    const int cw = std::max(1, GetCharWidth());
    if (const std::optional<CLiveError> error = owner->GetLiveError()) {
        const int line = (point.y() + scroll.y()) / lh;
        const int column = std::max(0, point.x() + scroll.x()) / cw;
        if (line == error->line && column >= error->column &&
            column < error->column + std::max(1, error->length))
            return ToQt(error->message);
    }
    const CWordAt word = WordAt(point);
    if (word.word.empty())
        return {};
    const std::optional<std::string> value = owner->DescribeName(word.word);
    return value ? ToQt(*value) : QString();
}

bool CKavroView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return CShlView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
}
