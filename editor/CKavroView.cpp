#include "CKavroView.h"

#include <string_view>

#include "CMachineOwner.h"
#include "EditorWindows.h"
#include "document/CBreakpoints.h"
#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "document/CommandIds.h"
#include "help/WinHelp.h"
#include "platform/CMDIFrameWnd.h"
#include "vm/CVirtualMachine.h"

namespace {
// Tabs and quotes are not separators: a quoted representation is looked up whole.
constexpr std::string_view kSeparators = " %:.,-+*/=^;[]<>()";

bool IsSeparator(char c) {
    return kSeparators.find(c) != std::string_view::npos;
}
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
    CVirtualMachine::CViewLock lock(machine);
    if (machine.GetState() != VMState::Paused)
        return -1;
    const int32_t pc = machine.GetPc();
    if (pc < 0 || pc >= machine.GetCodeCount())
        return -1;
    return machine.GetCode()[size_t(pc)].line - 1;
}
