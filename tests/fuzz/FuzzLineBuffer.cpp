// The line buffer: a file read from arbitrary bytes, then editing operations chosen by the rest of
// the input at positions inside the text, as the editor guarantees them. After each operation the
// buffer holds a line, the joined text agrees with the lines, and ranges cut out of the joined
// text agree with RemoveRange; a buffer without line ends inside its lines survives a save.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzReader.h"
#include "text/CLineBuffer.h"

namespace {
using fuzz::Check;
using fuzz::CReader;

TextPos Position(const CLineBuffer& buffer, CReader& in) {
    TextPos p;
    p.line = static_cast<int32_t>(in.Next() % static_cast<uint32_t>(buffer.GetLineCount()));
    const auto length = static_cast<uint32_t>(buffer.GetLine(p.line).size());
    p.column = static_cast<int32_t>(in.Next() % (length + 1));
    return p;
}

// The offset of a position in GetText(), where every line is followed by CR LF.
size_t Offset(const CLineBuffer& buffer, TextPos p) {
    size_t offset = 0;
    for (int32_t i = 0; i < p.line; ++i)
        offset += buffer.GetLine(i).size() + 2;
    return offset + static_cast<size_t>(p.column);
}

bool Before(TextPos a, TextPos b) {
    return a.line < b.line || (a.line == b.line && a.column <= b.column);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // An odd first byte: the rest is a file. An even one: its half is the file's length, and the
    // bytes after the file choose the edits.
    const size_t rest = size - 1;
    const size_t fileSize = data[0] % 2 ? rest : std::min<size_t>(rest, data[0] / 2);
    CLineBuffer buffer;
    std::istringstream file(std::string(reinterpret_cast<const char*>(data) + 1, fileSize));
    buffer.ReadFrom(file);
    Check(buffer.GetLineCount() >= 1);
    CReader in{data, size, 1 + fileSize};
    for (int steps = 0; in.More() && steps < 64; ++steps) {
        TextPos p = Position(buffer, in);
        switch (in.Next() % 9) {
        case 0: buffer.InsertChar(p.line, p.column, static_cast<char>(in.Next())); break;
        case 1: buffer.InsertString(p.line, p.column, std::string(in.Next() % 5, 'x')); break;
        case 2: {
            const int32_t room = static_cast<int32_t>(buffer.GetLine(p.line).size()) - p.column;
            buffer.DeleteChars(p.line, p.column, static_cast<int32_t>(in.Next() % (room + 1)));
            break;
        }
        case 3: buffer.SplitLine(p.line, p.column); break;
        case 4:
            if (p.line + 1 < buffer.GetLineCount())
                buffer.JoinWithNext(p.line);
            break;
        case 5: {
            std::string text;
            for (uint32_t n = in.Next() % 8; n > 0; --n)
                text += static_cast<char>(in.Next() % 2 ? "\t\r\n ab"[in.Next() % 6] : 'q');
            int32_t line = p.line, column = p.column;
            buffer.InsertText(line, column, text.c_str());
            Check(line >= 0 && line < buffer.GetLineCount());
            Check(column >= 0 && column <= static_cast<int32_t>(buffer.GetLine(line).size()));
            break;
        }
        default: {
            TextPos q = Position(buffer, in);
            if (!Before(p, q))
                std::swap(p, q);
            const std::string whole = buffer.GetText();
            const size_t from = Offset(buffer, p), to = Offset(buffer, q);
            Check(buffer.GetRangeText(p, q) == whole.substr(from, to - from));
            buffer.RemoveRange(p, q);
            Check(buffer.GetText() == whole.substr(0, from) + whole.substr(to));
            break;
        }
        }
        Check(buffer.GetLineCount() >= 1);
    }

    bool plain = !buffer.GetLine(buffer.GetLineCount() - 1).empty() || buffer.GetLineCount() == 1;
    for (int32_t i = 0; i < buffer.GetLineCount(); ++i)
        plain = plain && buffer.GetLine(i).find_first_of("\r\n") == std::string::npos;
    if (plain) {
        std::ostringstream out;
        buffer.WriteTo(out);
        std::istringstream back(out.str());
        CLineBuffer reread;
        reread.ReadFrom(back);
        Check(reread.GetText() == buffer.GetText());
    }
    return 0;
}
