// The variables of a paused program: its routine's parameters and locals, then the program's
// variables, each with its kind and its value under the headings "Имя", "Тип" and "Значение";
// arrays open with a click, a page at a time, and a value that changed in its frame since the
// last pause is drawn in red. Once the program runs on or ends, the window is empty.
#pragma once

#include "CDebugView.h"
#include "document/CDebugViews.h"

class CVariablesView : public CDebugView {
public:
    static constexpr int kIndent = 16;
    enum Column { kNameColumn, kTypeColumn, kValueColumn };

    CVariablesView();

    void OnDraw(CDC& dc) override;
    ZoomPane GetZoomPane() const override { return ZoomPane::Variables; }
    QString AccessibleRowText(int row) const override;
    const CVariablesModel& GetModel() const { return model; }
    // Opens or closes the array of a row, or shows its next page.
    void ToggleRow(size_t row);

protected:
    size_t Refresh(CKavroDoc& doc) override;
    void OnRowClicked(size_t row) override { ToggleRow(row); }
    const char* EmptyText() const override;

private:
    CVariablesModel model;
    uint64_t capturedPause = 0; // the document's pause the model shows, and its run
    uint64_t capturedRun = 0;
};
