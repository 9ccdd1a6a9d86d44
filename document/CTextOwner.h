// A document whose text its editor views share: each edits it through an edit model of its own,
// and keeps a share of it for as long as the view lives.
#pragma once

#include <memory>

class CTextDocument;

class CTextOwner {
public:
    virtual ~CTextOwner() = default;
    // Null once the text has gone with the document's last editor.
    virtual std::shared_ptr<CTextDocument> GetSharedText() const = 0;
};
