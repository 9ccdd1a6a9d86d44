// The chain of calls of a paused program, from its top level to the routine it stands in, each
// with the line it stands at, under the headings "Вызов" and "Строка". Choosing a row shows that
// frame's variables and puts the editor's caret on its line. Once the program runs on or ends,
// the window is empty.
#pragma once

#include "CDebugView.h"
#include "document/CDebugViews.h"

class CCallsView : public CDebugView {
public:
    enum Column { kNameColumn, kLineColumn };

    CCallsView();

    void OnDraw(CDC& dc) override;
    ZoomPane GetZoomPane() const override { return ZoomPane::Calls; }
    QString AccessibleRowText(int row) const override;
    bool IsAccessibleRowMarked(int row) const override { return row == CurrentFrameRow(); }
    const CCallsModel& GetModel() const { return model; }
    // Makes row `row` the frame whose variables show, and moves the editor's caret to its line.
    void ChooseRow(size_t row);

protected:
    size_t Refresh(CKavroDoc& doc) override;
    void OnRowClicked(size_t row) override { ChooseRow(row); }
    const char* EmptyText() const override;

private:
    // The row of the frame whose variables show: the chosen one, else the innermost.
    int CurrentFrameRow() const;

    CCallsModel model;
};
