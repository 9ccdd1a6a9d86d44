// The chain of calls of a paused program, from its top level to the routine it stands in, each
// with the line it stands at. Choosing a row shows that frame's variables and puts the editor's
// caret on its line.
#pragma once

#include "CDebugView.h"
#include "document/CDebugViews.h"

class CCallsView : public CDebugView {
public:
    static constexpr int kLineColumn = 240;

    void OnDraw(CDC& dc) override;
    const CCallsModel& GetModel() const { return model; }
    // Makes row `row` the frame whose variables show, and moves the editor's caret to its line.
    void ChooseRow(size_t row);

protected:
    size_t Refresh(CKavroDoc& doc) override;
    void OnRowClicked(size_t row) override { ChooseRow(row); }
    int RowWidth() const override { return 360; }

private:
    CCallsModel model;
};
