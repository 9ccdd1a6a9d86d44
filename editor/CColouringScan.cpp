#include "CColouringScan.h"

#include <algorithm>
#include <string_view>

#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"
#include "text/CLineBuffer.h"

namespace {
// How far past a token's end the scanner may have looked to end it (an operator of three
// characters tried where one stands, a digit after a point), and one more.
constexpr std::size_t kLookAhead = 3;

std::size_t FirstDifference(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const auto mismatch = std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(n), b.begin());
    return std::size_t(mismatch.first - a.begin());
}
} // namespace

CColouringScan::CColouringScan() = default;
CColouringScan::~CColouringScan() = default;

void CColouringScan::ScanFrom(std::size_t offset) {
    base = offset;
    scanner = std::make_unique<CScanner>(std::string_view(text).substr(offset));
    scanner->SetSkipComments(false);
}

int CColouringScan::Start(const CLineBuffer& buffer, int firstLine) {
    // A repaint without an edit (the caret's blink, a scroll) neither builds nor compares the
    // text; the same text compares equal up to its end.
    std::size_t changed = text.size();
    if (buffer.GetRevision() != revision) {
        std::string newText = buffer.GetText();
        changed = FirstDifference(text, newText);
        text = std::move(newText);
        revision = buffer.GetRevision();
    }
    // What the edits reached is gone: a checkpoint holds while the text before its line and
    // around its token is as it was.
    std::erase_if(checkpoints, [&](const CCheckpoint& c) {
        return !(changed >= c.offset && changed > c.end + kLookAhead);
    });
    error = false;
    const auto resume = std::find_if(checkpoints.rbegin(), checkpoints.rend(),
                                     [&](const CCheckpoint& c) { return c.line <= firstLine; });
    if (resume == checkpoints.rend()) {
        startOffset = 0;
        ScanFrom(0);
        kind = TokenKind::None;
        end = 0;
        Advance();
        return 0;
    }
    startOffset = resume->offset;
    kind = resume->kind;
    end = resume->end;
    ScanFrom(resume->end);
    return resume->line;
}

void CColouringScan::AtLineStart(int line, std::size_t offset) {
    if (error || line % kCheckpointInterval != 0)
        return;
    const auto at = std::lower_bound(checkpoints.begin(), checkpoints.end(), line,
                                     [](const CCheckpoint& c, int l) { return c.line < l; });
    const CCheckpoint here{line, offset, kind, end};
    if (at != checkpoints.end() && at->line == line)
        *at = here;
    else
        checkpoints.insert(at, here);
}

void CColouringScan::Advance() {
    if (error)
        return;
    try {
        scanner->NextToken();
        kind = scanner->GetToken();
        end = base + scanner->GetTokenStart() + scanner->GetTokenLength();
    } catch (const EGrammar&) {
        error = true; // from here on everything is drawn red
    }
}
