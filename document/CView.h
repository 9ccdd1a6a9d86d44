// The part of a view its document knows: no Qt here, so documents build and test without it.
#pragma once

#include "CCmdTarget.h"

class CDocument;

class CView : public CCmdTarget {
public:
    ~CView() override;

    CDocument* GetDocument() const { return document; }

    // Called once when the view is first shown, after its document was created or read.
    virtual void OnInitialUpdate() {}
    // Called by the document's UpdateAllViews; `sender` is the view that asked, if any.
    virtual void OnUpdate(CView* sender, long hint) = 0;

private:
    friend class CDocument;
    CDocument* document = nullptr;
};
