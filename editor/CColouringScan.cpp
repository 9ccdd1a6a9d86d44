#include "CColouringScan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"
#include "text/CLineBuffer.h"

namespace {
// How far past a token's end the scanner may have looked to end it (an operator of three
// characters tried where one stands, a digit after a point), and one more.
constexpr int32_t kLookAhead = 3;
// The widest a window grows while tokens keep coming; only a longer token makes it wider.
constexpr std::size_t kWidestWindow = 1 << 20;

// Whether the bytes up to a little past `end` all stand before `at`. Conservative across a line
// end: its two bytes count as none.
bool StandsBefore(TextPos end, TextPos at) {
    if (end.line == at.line)
        return end.column + kLookAhead < at.column;
    if (end.line + 1 == at.line)
        return at.column > kLookAhead;
    return end.line < at.line;
}
} // namespace

CColouringScan::CColouringScan() = default;
CColouringScan::~CColouringScan() = default;

// --- what edits leave ------------------------------------------------------------------------

void CColouringScan::Start(const CLineBuffer& text) {
    buffer = &text;
    positioned = false;
    error = false;
    scanner.reset();
    if (text.GetRevision() == revision)
        return;
    std::vector<CTextChange> changes;
    if (revision != 0 && text.GetChangesSince(revision, changes)) {
        for (const CTextChange& change : changes)
            Forget(change);
    } else {
        checkpoints.clear();
        trials.clear();
        errorFrom.reset();
    }
    revision = text.GetRevision();
}

void CColouringScan::Forget(const CTextChange& change) {
    // An error may come or go with any change after the token before it.
    errorFrom.reset();
    // Trials hold while the text after them is as it was: the change must lie before them.
    // The checkpoints the change reaches are a new set of trials, read from one text.
    ++era;
    std::vector<CTrial> moved;
    const auto keep = [&](TextPos at, TokenKind kind, uint32_t from) {
        if (at >= change.removedEnd)
            moved.push_back({{Shifted(at, change.removedEnd, change.insertedEnd), kind}, from});
    };
    for (const CCheckpoint& c : checkpoints)
        if (!StandsBefore(c.end, change.at))
            keep(c.end, c.kind, era);
    std::erase_if(checkpoints,
                  [&](const CCheckpoint& c) { return !StandsBefore(c.end, change.at); });
    for (const CTrial& t : trials)
        keep(t.checkpoint.end, t.checkpoint.kind, t.era);
    trials = std::move(moved);
}

// --- the walk --------------------------------------------------------------------------------

void CColouringScan::ResumeAt(const CCheckpoint* checkpoint) {
    positioned = true;
    error = false;
    kind = checkpoint != nullptr ? checkpoint->kind : TokenKind::None;
    end = previousEnd = checkpoint != nullptr ? checkpoint->end : TextPos{};
    sinceCheckpoint = 0;
    nextKnown =
        std::size_t(std::upper_bound(checkpoints.begin(), checkpoints.end(), end,
                                     [](TextPos at, const CCheckpoint& c) { return at < c.end; }) -
                    checkpoints.begin());
    scanner.reset();
    windowBytes = kFirstWindowBytes;
}

void CColouringScan::Seek(TextPos at) {
    if (errorFrom && *errorFrom <= at) {
        positioned = true;
        error = true;
        return;
    }
    if (positioned && !error && previousEnd <= at && at < end)
        return;
    // The last checkpoint whose token ends at or before the place.
    const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), at,
                                        [](TextPos p, const CCheckpoint& c) { return p < c.end; });
    const CCheckpoint* resume = after == checkpoints.begin() ? nullptr : &*(after - 1);
    const bool goOn =
        positioned && !error && end <= at && (resume == nullptr || resume->end <= end);
    if (!goOn)
        ResumeAt(resume);
    while (!error && end <= at)
        Advance();
}

void CColouringScan::Advance() {
    if (error)
        return;
    for (;;) {
        if (scanner == nullptr)
            OpenWindow();
        std::size_t offset = 0;
        TokenKind read = TokenKind::None;
        try {
            read = scanner->NextToken();
            offset = scanner->GetTokenStart() + scanner->GetTokenLength();
        } catch (const EGrammar&) {
            if (!Trusted(ErrorOffset())) {
                Widen();
                continue;
            }
            error = true; // from here on everything is drawn red
            errorFrom = end;
            return;
        }
        if (!Trusted(offset)) {
            Widen();
            continue;
        }
        ++windowTokens;
        previousEnd = end;
        kind = read;
        end = read == TokenKind::EndOfText ? TextEnd() : PosAt(offset);
        AfterToken(offset);
        return;
    }
}

// --- checkpoints -----------------------------------------------------------------------------

void CColouringScan::AfterToken(std::size_t offset) {
    sinceCheckpoint += offset - windowRead;
    windowRead = offset;
    if (kind == TokenKind::EndOfText)
        return;
    // A trial met: the text from here on is the one it was read from, and the trials read from
    // the same text after it hold again.
    const auto firstTrial =
        std::lower_bound(trials.begin(), trials.end(), end,
                         [](const CTrial& t, TextPos at) { return t.checkpoint.end < at; });
    if (firstTrial != trials.end() && firstTrial->checkpoint.end == end) {
        const uint32_t met = firstTrial->era;
        firstTrial->checkpoint.kind = kind;
        const auto last =
            std::find_if(firstTrial, trials.end(), [&](const CTrial& t) { return t.era != met; });
        std::vector<CCheckpoint> held;
        for (auto t = firstTrial; t != last; ++t)
            held.push_back(t->checkpoint);
        checkpoints.insert(checkpoints.begin() + std::ptrdiff_t(nextKnown), held.begin(),
                           held.end());
        trials.erase(trials.begin(), last);
        ++nextKnown; // past the one met
        sinceCheckpoint = 0;
        return;
    }
    trials.erase(trials.begin(), firstTrial); // passed by: their text is another now
    // A checkpoint passed, or one left.
    while (nextKnown < checkpoints.size() && checkpoints[nextKnown].end <= end) {
        ++nextKnown;
        sinceCheckpoint = 0;
    }
    if (sinceCheckpoint >= kCheckpointBytes) {
        checkpoints.insert(checkpoints.begin() + std::ptrdiff_t(nextKnown), {end, kind});
        ++nextKnown;
        sinceCheckpoint = 0;
    }
}

// --- windows ---------------------------------------------------------------------------------

TextPos CColouringScan::TextEnd() const {
    return {buffer->GetLineCount(), 0};
}

void CColouringScan::OpenWindow() {
    window.clear();
    windowLines.clear();
    windowReachesEnd = false;
    const int32_t lastLine = buffer->GetLineCount() - 1;
    if (end.line <= lastLine)
        buffer->ForEachLine(end.line, lastLine, [&](int32_t line, std::string_view text) {
            const std::size_t from = line == end.line ? std::size_t(end.column) : 0;
            const std::size_t room = windowBytes - window.size();
            const std::string_view part = text.substr(from, room);
            windowLines.push_back(
                {window.size(), line, int32_t(from), window.size() + part.size()});
            window += part;
            window += CLineBuffer::kLineEnd.substr(0, windowBytes - window.size());
            if (window.size() < windowBytes)
                return true;
            windowReachesEnd =
                line == lastLine && part.size() == text.size() - from &&
                window.size() - windowLines.back().contentEnd == CLineBuffer::kLineEnd.size();
            return false;
        });
    if (window.size() < windowBytes)
        windowReachesEnd = true;
    scanner = std::make_unique<CScanner>(std::string_view(window));
    scanner->SetSkipComments(false);
    windowTokens = 0;
    windowRead = 0;
}

void CColouringScan::Widen() {
    // A token too long for the window doubles it; a window read through, up to a limit.
    if (windowTokens == 0 || windowBytes < kWidestWindow)
        windowBytes *= 2;
    scanner.reset();
}

bool CColouringScan::Trusted(std::size_t offset) const {
    return windowReachesEnd || offset + kLookAhead <= window.size();
}

std::size_t CColouringScan::ErrorOffset() const {
    // The scanner counts lines by their line feeds and columns by bytes from 1.
    std::size_t lineStart = 0;
    for (int32_t line = 1; line < scanner->GetLine(); ++line) {
        const void* feed = std::memchr(window.data() + lineStart, '\n', window.size() - lineStart);
        if (feed == nullptr)
            return window.size();
        lineStart = std::size_t(static_cast<const char*>(feed) - window.data()) + 1;
    }
    return lineStart + std::size_t(scanner->GetColumn() - 1);
}

TextPos CColouringScan::PosAt(std::size_t offset) const {
    const auto line =
        std::upper_bound(windowLines.begin(), windowLines.end(), offset,
                         [](std::size_t o, const CWindowLine& l) { return o < l.offset; }) -
        1;
    const std::size_t within = std::min(offset, line->contentEnd) - line->offset;
    return {line->line, line->column + int32_t(within)};
}
