// The machine's value stack, top first: each row shows the depth and the value's display text.
#pragma once

#include "platform/CScrollView.h"

class CKavroDoc;

class CVMStackView : public CScrollView {
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kValueColumn = 40;
    static constexpr int kWidth = 100;

    void OnUpdate(CView* sender, long hint) override;
    void OnDraw(CDC& dc) override;

    CKavroDoc* GetKavroDoc() const;

private:
    void SetSizesFromStack();
};
