// The colouring's walk, resumed at its checkpoints and trials after edits of every kind, against
// a walk from the start of the same text: they colour every place alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "editor/CColouringScan.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {

// How a place is coloured: by a token's kind, or red after an error.
struct CLook {
    bool error;
    TokenKind kind;
    bool operator==(const CLook&) const = default;
};

CLook LookAt(CColouringScan& walk, TextPos at) {
    walk.Seek(at);
    return {walk.Error(), walk.Error() ? TokenKind::None : walk.Kind()};
}

struct CShape {
    int lines;
    size_t length;
};

// Lines of statements, representations, both kinds of comment and line feeds inside lines;
// edits of quotes, comment marks, points, exponents and digits change the tokens after them,
// make lexical errors and take them away.
TEST(ColouringScan, AResumedWalkColoursAsAWalkFromTheStart) {
    const std::string unit = cp1251::FromUtf8("а := 1.5; \"ст р\" %* к %* б := 2 % x\n");
    const std::string alphabet = "\"%*.5e ;:=+x";
    for (const CShape shape : {CShape{2, 20000}, CShape{30, 1500}, CShape{200, 100}}) {
        SCOPED_TRACE(shape.lines);
        std::mt19937 random(uint32_t(shape.lines));
        const auto below = [&](int n) { return int(random() % uint32_t(std::max(n, 1))); };
        CLineBuffer buffer;
        buffer.Clear();
        for (int i = 0; i < shape.lines; ++i) {
            std::string line;
            while (line.size() < shape.length)
                line += unit;
            line.resize(shape.length);
            buffer.AddLine(line);
        }
        buffer.AddLine("end");
        CColouringScan kept;
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const int lines = buffer.GetLineCount() - 1;
            const int line = below(lines);
            const int column = below(buffer.GetLineLength(line) + 1);
            const char c = alphabet[size_t(below(int(alphabet.size())))];
            switch (below(7)) {
            case 1:
                if (column < buffer.GetLineLength(line))
                    buffer.DeleteChars(line, column, 1);
                break;
            case 2:
                if (lines < 3 * shape.lines)
                    buffer.SplitLine(line, column);
                break;
            case 3:
                if (line + 1 < lines)
                    buffer.JoinWithNext(line);
                break;
            case 4: buffer.InsertLines({line, column}, {std::string(1, c), "x \"", "%*"}); break;
            case 5:
                if (line + 1 < lines)
                    buffer.RemoveRange(
                        {line, column},
                        {line + 1, std::min(column, buffer.GetLineLength(line + 1))});
                break;
            default: buffer.InsertChar(line, column, c); break;
            }
            // A view at the edit, or anywhere else.
            int shown = below(buffer.GetLineCount());
            int from = below(buffer.GetLineLength(shown) + 1);
            if (below(2) == 0) {
                shown = std::min(line, buffer.GetLineCount() - 1);
                from = std::min(column, buffer.GetLineLength(shown));
            }
            kept.Start(buffer);
            CColouringScan fresh;
            fresh.Start(buffer);
            for (int l = shown; l <= std::min(shown + 2, buffer.GetLineCount() - 1); ++l)
                for (int k = std::max(0, from - 40);
                     k < std::min(from + 40, buffer.GetLineLength(l)); ++k)
                    ASSERT_EQ(LookAt(kept, {l, k}), LookAt(fresh, {l, k}))
                        << "at " << l << ", " << k;
        }
    }
}

} // namespace
