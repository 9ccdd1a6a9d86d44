// The scanner's walk through the whole text for the editor's colouring, resumable at a line.
//
// A repaint colours lines first..last by walking the scanner from the start of the text. The
// walk leaves a checkpoint every few lines: the line's offset and the current token (its kind
// and end). The scanner keeps no state but its reading position, which after a token is that
// token's end, so a fresh scanner over the text from that end reads the same tokens on. A later
// repaint starts from the last checkpoint before its first line that the edits since have not
// reached: the text is unchanged up to the line's start and a little past the token's end (the
// scanner looks at most two bytes beyond a token it reads). What is drawn is exactly what a walk
// from the start draws; the cost is that of the lines from the checkpoint on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/TokenKind.h"

class CLineBuffer;
class CScanner;

class CColouringScan {
public:
    static constexpr int kCheckpointInterval = 32;

    CColouringScan();
    ~CColouringScan();
    CColouringScan(const CColouringScan&) = delete;
    CColouringScan& operator=(const CColouringScan&) = delete;

    // Starts a walk over the buffer's text (every line followed by CR LF) that paints from
    // `firstLine` on, with the first token read; returns the line the walk begins at, at or
    // before `firstLine`. The text is taken again only when the buffer's revision has changed.
    int Start(const CLineBuffer& buffer, int firstLine);
    // The offset of the line the walk begins at.
    std::size_t StartOffset() const { return startOffset; }

    // The walk reached the start of `line`, at `offset` in the text.
    void AtLineStart(int line, std::size_t offset);
    // Reads the next token; a lexical error ends the reading for the rest of the walk.
    void Advance();

    TokenKind Kind() const { return kind; }
    std::size_t TokenEnd() const { return end; }
    bool Error() const { return error; }

private:
    struct CCheckpoint {
        int line;
        std::size_t offset; // of the line's start
        TokenKind kind;
        std::size_t end; // of the current token
    };

    void ScanFrom(std::size_t offset);

    std::string text;
    uint64_t revision = 0;                // of the buffer `text` was taken from; no buffer's is 0
    std::vector<CCheckpoint> checkpoints; // by line
    std::unique_ptr<CScanner> scanner;
    std::size_t base = 0; // where the scanner's own text begins in `text`
    std::size_t startOffset = 0;
    TokenKind kind = TokenKind::None;
    std::size_t end = 0;
    bool error = false;
};
