// A debugger's window on a program document: rows of one height, the picture refreshed at every
// update of the document, a click (or Enter on the current row) choosing a row.
#pragma once

#include <cstddef>

#include "platform/CRowListView.h"

class CKavroDoc;

class CDebugView : public CRowListView {
public:
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;

    CKavroDoc* GetKavroDoc() const;

protected:
    // Takes the picture of the machine again; returns the number of rows.
    virtual size_t Refresh(CKavroDoc& doc) = 0;
    virtual void OnRowClicked(size_t row) = 0;
    int RowCount() const override { return int(rowCount); }
    void OnRowChosen(int row) override { OnRowClicked(size_t(row)); }
    // The rows as last refreshed.
    void SetRows(size_t rows);

private:
    size_t rowCount = 0;
};
