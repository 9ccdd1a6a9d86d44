// A debugger's window on a program document: rows of one height, the picture refreshed at every
// update of the document, a click choosing a row.
#pragma once

#include <cstddef>

#include "platform/CScrollView.h"

class CKavroDoc;

class CDebugView : public CScrollView {
public:
    static constexpr int kRowHeight = 20;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;

    CKavroDoc* GetKavroDoc() const;

protected:
    // Takes the picture of the machine again; returns the number of rows.
    virtual size_t Refresh(CKavroDoc& doc) = 0;
    virtual void OnRowClicked(size_t row) = 0;
    // The width of the rows, for the scroll sizes.
    virtual int RowWidth() const = 0;
    void SetRowCount(size_t rows);
    // The rows that `area` shows, first and last, cut to `rows`.
    static std::pair<int, int> RowsIn(const QRect& area, size_t rows);

    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
};
