// The editor of a program document: the general editor with context help on the word at the
// caret, printing, and the marker of the line at which the paused program stands; beside the
// lines the values they stored, under the text the error the background compile found, and over
// a name, while the program is paused, its value.
#pragma once

#include <QString>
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
    // The values beside the lines, and the wavy line under the error.
    void DrawOverText(CDC& dc, const QRect& area) override;

    // The column a line's value begins at, clear of its text.
    static constexpr int kValueGap = 3;
    // The word (a name, a number) under a point of the viewport, and where it lies; empty when
    // there is none.
    struct CWordAt {
        std::string word;
        TextPos start;
    };
    CWordAt WordAt(QPoint point) const;
    // What the pointer resting at a point of the viewport shows: the error's message over it,
    // else a paused program's value of the name; empty for nothing.
    QString TipAt(QPoint point) const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    const CMachineOwner* Owner() const;
};
