// The compiled program: one row per command with its index, source line, opcode name and
// operand; while the program is paused the row of the next command is marked, and every update
// scrolls that row into sight. Its menu steps one command forward or back.
#pragma once

#include "platform/CScrollView.h"

class CKavroDoc;

class CVMCodeView : public CScrollView {
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kLineColumn = 40;
    static constexpr int kNameColumn = 80;
    static constexpr int kOperandColumn = 300;
    static constexpr int kWidth = 400;

    void OnUpdate(CView* sender, long hint) override;
    void OnDraw(CDC& dc) override;

    CKavroDoc* GetKavroDoc() const;

    // The commands of its menu.
    static const int kMenuCommands[2];

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
