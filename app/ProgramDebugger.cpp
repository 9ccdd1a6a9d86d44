// What a program document does for the debugger that teaches: the values beside the lines, the
// steps back, the value of a name under the pointer and the check of the text as it is typed.
#include <QSettings>
#include <algorithm>

#include "CKavroDoc.h"
#include "document/CLineValues.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CKavroView.h"
#include "text/Cp1251.h"

namespace {
const QString kLineValuesSetting = QStringLiteral("Settings/LineValues");

std::optional<bool>& LineValuesChoice() {
    static std::optional<bool> choice;
    return choice;
}
} // namespace

std::vector<CKavroDoc*>& CKavroDoc::ProgramDocuments() {
    static std::vector<CKavroDoc*> documents;
    return documents;
}

// --- the values beside the lines ---------------------------------------------------------------

bool CKavroDoc::AreLineValuesShown() {
    std::optional<bool>& choice = LineValuesChoice();
    if (!choice)
        choice = QSettings().value(kLineValuesSetting, false).toBool();
    return *choice;
}

void CKavroDoc::ShowLineValues(bool shown) {
    LineValuesChoice() = shown;
    QSettings().setValue(kLineValuesSetting, shown);
    for (CKavroDoc* doc : ProgramDocuments()) {
        doc->machine.RecordValues(shown);
        doc->UpdateAllViews(nullptr);
    }
}

void CKavroDoc::OnViewLineValues() {
    ShowLineValues(!AreLineValuesShown());
}

void CKavroDoc::OnUpdateViewLineValues(CCmdUI& ui) const {
    ui.SetCheck(AreLineValuesShown());
}

const CLineValues* CKavroDoc::GetLineValues() const {
    return AreLineValuesShown() ? &lineValues : nullptr;
}

void CKavroDoc::ShowRest() {
    // While it runs the values of its last rest stay, until it rests again.
    if (machine.GetState() == VMState::Running)
        return;
    std::optional<CTerminalMark> mark;
    {
        CVirtualMachine::CViewLock lock(machine);
        if (machine.IsRecordingValues())
            lineValues.Capture(machine);
        // Stepped back: what it printed in the states it came back from stays in the terminal,
        // marked from where it stands.
        const CRunJournal& journal = machine.GetJournal();
        mark = terminalPort.MarkFor(journal.GetCursor().output, journal.GetPrinted());
    }
    terminal.SetProgramMark(this, mark);
    if (machine.GetState() == VMState::Stopped)
        liveCheck->Resume();
    if (!stepsBackWaiting.empty() && machine.GetState() == VMState::Paused) {
        const int id = stepsBackWaiting.front();
        stepsBackWaiting.pop_front();
        StepBackBy(id);
    } else {
        stepsBackWaiting.clear(); // the run ended or went on meanwhile
    }
}

void CKavroDoc::CTextWatch::OnTextChanged(const CTextChange& change) {
    (void)change;
    doc.OnTextEdited();
}

void CKavroDoc::OnTextEdited() {
    // The values belong to the text as it ran; they would stand beside other lines now.
    lineValues.Clear();
    liveCheck->TextChanged();
}

// --- stepping back -------------------------------------------------------------------------------

void CKavroDoc::OnStepBack() {
    StepBackBy(cmd::kStepBack);
}

void CKavroDoc::OnVmStepBack() {
    StepBackBy(cmd::kVmStepBack);
}

bool CKavroDoc::IsSteppingBack() const {
    return machine.GetState() == VMState::Running && machine.GetStepMode() == StepMode::Replay;
}

void CKavroDoc::StepBackBy(int id) {
    if (IsSteppingBack()) {
        stepsBackWaiting.push_back(id);
        return;
    }
    stoppedByError = false;
    if (id == cmd::kStepBack)
        machine.StepBack();
    else
        machine.StepBackCommand();
}

void CKavroDoc::OnUpdateStepBack(CCmdUI& ui) const {
    ui.Enable(IsSteppingBack() || machine.CanStepBack());
}

// --- the value under the pointer -----------------------------------------------------------------

std::optional<std::string> CKavroDoc::DescribeName(std::string_view name) const {
    // Only while paused: a running machine's values change as they are read.
    if (machine.GetState() != VMState::Paused || !machine.IsAtRest())
        return std::nullopt;
    CVirtualMachine::CViewLock lock(machine);
    return ::DescribeName(machine, GetChosenFrame(), name);
}

// --- the check of the text as it is typed ------------------------------------------------------

std::string CKavroDoc::LiveErrorText(const CLiveError& error) {
    return "Строка "_cp + std::to_string(error.line + 1) + ", столбец "_cp +
           std::to_string(error.column + 1) + ": " + error.message;
}

std::optional<CLiveError> CKavroDoc::GetLiveError() const {
    return liveCheck->GetError();
}

std::optional<std::string> CKavroDoc::TextToCheck() const {
    if (text == nullptr ||
        text->GetBuffer().GetByteCount() + 2 * size_t(text->GetBuffer().GetLineCount()) >
            CLiveCheck::kLargestText)
        return std::nullopt;
    return text->GetBuffer().GetText();
}

bool CKavroDoc::IsProgramActive() const {
    const VMState state = machine.GetState();
    return state == VMState::Running || state == VMState::Paused;
}
