// The compiled program: one row per command with its index, source line, opcode name and
// operand; while the program is paused the row of the next command is marked, and every update
// scrolls that row into sight. The keys' row follows the next command at each pause, so that a
// screen reader reads it. Its menu steps one command forward or back.
#pragma once

#include "platform/CRowListView.h"

class CKavroDoc;

class CVMCodeView : public CRowListView {
public:
    // At a zoom of 100 %.
    static constexpr int kLineColumn = 40;
    static constexpr int kNameColumn = 80;
    static constexpr int kOperandColumn = 300;
    static constexpr int kWidth = 400;

    void OnUpdate(CView* sender, long hint) override;
    void OnDraw(CDC& dc) override;
    ZoomPane GetZoomPane() const override { return ZoomPane::Code; }

    CKavroDoc* GetKavroDoc() const;

    QString AccessibleRowText(int row) const override;
    bool IsAccessibleRowMarked(int row) const override;

    // The commands of its menu.
    static const int kMenuCommands[2];

protected:
    int RowCount() const override;
    int RowsWidth() const override { return Zoomed(kWidth); }
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int toldPause = -1; // the command the keys' row was last put on at a pause
};
