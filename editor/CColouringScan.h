// The scanner's walk through the text for the editor's colouring, resumable at any place.
//
// A place of the text is coloured by the first token that ends after it; from a lexical error on,
// everything is red. The walk reads the text with the compiler's scanner, which keeps no state
// but its reading position, after a token that token's end: a scanner over the text from a
// token's end reads the same tokens on. So the walk leaves checkpoints, a token's kind and end
// every few KiB of the text it reads, and a walk to a place resumes at the last checkpoint before
// it that the edits since have not reached (the text as it was up to a little past the token's
// end: the scanner looks at most two bytes beyond a token it reads). The text is read in windows
// of its own from there, so a repaint costs what it shows and a few KiB, however long the line or
// the text; a token that reaches so near a window's end that the rest could change it, and an
// error found there, are read again from a wider window. What is drawn is exactly what a walk
// from the start draws.
//
// The checkpoints after an edit are kept on trial, moved with the text: when the walk after the
// edit ends a token exactly on one of them, the text from there on is the one they were read
// from, and they all hold again. An edit far above what a window shows costs the text between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/TokenKind.h"
#include "text/CTextChange.h"
#include "text/TextPos.h"

class CLineBuffer;
class CScanner;

class CColouringScan {
public:
    // How much text the walk reads between two checkpoints it leaves, and its first window.
    static constexpr std::size_t kCheckpointBytes = 4096;
    static constexpr std::size_t kFirstWindowBytes = 16 << 10;

    CColouringScan();
    ~CColouringScan();
    CColouringScan(const CColouringScan&) = delete;
    CColouringScan& operator=(const CColouringScan&) = delete;

    // A walk over the buffer's text, which must stay as it is until the walk ends; what the
    // edits since the last walk reached is forgotten.
    void Start(const CLineBuffer& buffer);
    // To the token that colours `at`: the first that ends after it, or the error before it.
    void Seek(TextPos at);
    // Reads the next token; a lexical error ends the reading for the rest of the walk.
    void Advance();

    TokenKind Kind() const { return kind; }
    // After the last token, the end of the text is the start of the line after the last.
    TextPos TokenEnd() const { return end; }
    bool Error() const { return error; }

private:
    struct CCheckpoint {
        TextPos end; // of the token
        TokenKind kind;
    };
    // A checkpoint an edit reached, and which edit that was: the trials of one edit were read
    // from one text, and a trial met holds only those after it.
    struct CTrial {
        CCheckpoint checkpoint;
        uint32_t era;
    };
    // A line of the window: where its part in it begins, its line and column there, and where
    // its line end begins.
    struct CWindowLine {
        std::size_t offset;
        int32_t line;
        int32_t column;
        std::size_t contentEnd;
    };

    // What an edit reached: the checkpoints and trials it leaves, the error found.
    void Forget(const CTextChange& change);
    void ResumeAt(const CCheckpoint* checkpoint);
    void OpenWindow();
    // Reads the window again from the last token's end, wider.
    void Widen();
    bool Trusted(std::size_t offset) const;
    // Where the scanner stopped in the window, after an error.
    std::size_t ErrorOffset() const;
    TextPos PosAt(std::size_t offset) const;
    TextPos TextEnd() const;
    // Checkpoints after a token read: a trial met, one left every kCheckpointBytes.
    void AfterToken(std::size_t offset);

    const CLineBuffer* buffer = nullptr;
    uint64_t revision = 0;                // of the text the checkpoints were read from
    std::vector<CCheckpoint> checkpoints; // by end
    std::vector<CTrial> trials;           // by end, all after the checkpoints
    uint32_t era = 0;                     // edits forgotten so far
    std::optional<TextPos> errorFrom;     // the end of the last token before a lexical error

    // The walk: the current token, the one before it ended at `previousEnd`.
    bool positioned = false;
    TokenKind kind = TokenKind::None;
    TextPos end;
    TextPos previousEnd;
    bool error = false;
    std::size_t sinceCheckpoint = 0; // bytes read since the last checkpoint left or passed
    std::size_t nextKnown = 0;       // the first checkpoint after `end`

    // The window: the text from the last token's end that its scanner reads.
    std::string window;
    std::vector<CWindowLine> windowLines;
    bool windowReachesEnd = false;
    std::size_t windowBytes = kFirstWindowBytes;
    std::size_t windowTokens = 0; // read from it so far
    std::size_t windowRead = 0;   // the offset of the last token's end in it
    std::unique_ptr<CScanner> scanner;
};
