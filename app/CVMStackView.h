// The machine's value stack, top first: each row shows the depth and the value's display text.
#pragma once

#include "platform/CRowListView.h"

class CKavroDoc;

class CVMStackView : public CRowListView {
public:
    // At a zoom of 100 %.
    static constexpr int kValueColumn = 40;
    static constexpr int kWidth = 100;

    void OnUpdate(CView* sender, long hint) override;
    void OnDraw(CDC& dc) override;
    ZoomPane GetZoomPane() const override { return ZoomPane::Stack; }

    CKavroDoc* GetKavroDoc() const;

    QString AccessibleRowText(int row) const override;

protected:
    int RowCount() const override;
    int RowsWidth() const override { return Zoomed(kWidth); }
};
