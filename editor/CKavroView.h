// The editor of a program document: the general editor with context help on the word at the
// caret, printing, and the marker of the line at which the paused program stands.
#pragma once

#include <string>

#include "CShlView.h"

class CMachineOwner;

class CKavroView : public CShlView {
public:
    static constexpr const char* kHelpFile = "kvr.hlp";

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    // The selection, or the word around the caret between two separators.
    std::string GetContextWord() const;
    void OnContextHelp();

    int GetExecLine() const override;
    // The breakpoints of the document's program, toggled by a click in the margin.
    LineMark GetLineMark(int line) const override;
    void OnMarginClick(int line) override;

private:
    const CMachineOwner* Owner() const;
};
