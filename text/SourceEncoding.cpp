#include "SourceEncoding.h"

#include <algorithm>
#include <cstdio>

#include "Cp1251.h"

namespace {

// Whether every byte is part of well-formed UTF-8, and whether any is above ASCII.
bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool beyondAscii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        // A file of ASCII alone never gets here and so counts as Windows-1251, where its bytes
        // mean the same.
        beyondAscii = true;
        if (cp1251::DecodeUtf8(bytes, i) < 0)
            return false;
    }
    return beyondAscii;
}

// The place the next character of a text takes: its lines end as the line buffer ends them, at
// LF, CR LF or a lone CR.
CSourceRefusal PlaceAfter(std::string_view text) {
    CSourceRefusal place;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n') {
            ++place.line;
            lineStart = i + 1;
        }
    }
    place.column = static_cast<int32_t>(text.size() - lineStart) + 1;
    return place;
}

// Each character becomes one byte, never more than it took: the text is made in the bytes' own
// room, each byte written where nothing is left to read.
CDecodedSource FromUtf8Source(std::string bytes, CSourceFormat format) {
    CDecodedSource out;
    out.format = format;
    std::size_t i = 0, kept = 0;
    if (format.byteOrderMark && bytes.starts_with(kUtf8ByteOrderMark))
        i = kUtf8ByteOrderMark.size();
    const std::string_view read = bytes;
    while (i < read.size()) {
        const std::size_t ascii = i;
        while (i < read.size() && static_cast<unsigned char>(read[i]) < 0x80)
            ++i;
        if (kept != ascii) // the same bytes in both encodings
            std::copy(bytes.begin() + std::ptrdiff_t(ascii), bytes.begin() + std::ptrdiff_t(i),
                      bytes.begin() + std::ptrdiff_t(kept));
        kept += i - ascii;
        if (i == read.size())
            break;
        const std::size_t at = i;
        const long c = cp1251::DecodeUtf8(read, i);
        const int b = c < 0 ? -1 : cp1251::FromUnicode(static_cast<char32_t>(c));
        if (b < 0) {
            CSourceRefusal refusal = PlaceAfter(read.substr(0, kept));
            refusal.character = c;
            refusal.byte = c < 0 ? static_cast<unsigned char>(read[at]) : 0;
            out.refusal = refusal;
            return out;
        }
        bytes[kept++] = static_cast<char>(b);
    }
    bytes.resize(kept);
    out.text = std::move(bytes);
    return out;
}

std::string Hex(const char* format, unsigned long value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, format, value);
    return digits;
}

} // namespace

CSourceFormat DetectSourceFormat(std::string_view bytes) {
    // The mark settles it even if malformed bytes follow: such a file is refused later instead of
    // being read as Windows-1251.
    if (bytes.starts_with(kUtf8ByteOrderMark))
        return {SourceEncoding::Utf8, true};
    return {IsUtf8BeyondAscii(bytes) ? SourceEncoding::Utf8 : SourceEncoding::Windows1251, false};
}

CDecodedSource DecodeSource(std::string_view bytes) {
    return DecodeSource(bytes, DetectSourceFormat(bytes));
}

CDecodedSource DecodeSource(std::string_view bytes, CSourceFormat format) {
    if (format.encoding == SourceEncoding::Utf8)
        return FromUtf8Source(std::string(bytes), format);
    return {std::string(bytes), format, std::nullopt};
}

CDecodedSource DecodeSourceInPlace(std::string bytes) {
    const CSourceFormat format = DetectSourceFormat(bytes);
    if (format.encoding == SourceEncoding::Utf8)
        return FromUtf8Source(std::move(bytes), format);
    return {std::move(bytes), format, std::nullopt};
}

std::string EncodeSource(std::string_view text, CSourceFormat format) {
    if (format.encoding == SourceEncoding::Windows1251)
        return std::string(text);
    std::string bytes = format.byteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string();
    bytes += cp1251::ToUtf8(text);
    return bytes;
}

std::string SourceRefusalText(const CSourceRefusal& refusal) {
    std::string text = "Строка "_cp + std::to_string(refusal.line) + ", столбец "_cp +
                       std::to_string(refusal.column) + ": "_cp;
    if (refusal.character >= 0)
        return text + "символа "_cp +
               Hex("U+%04lX", static_cast<unsigned long>(refusal.character)) +
               " нет в кодировке Windows-1251, в которой хранится текст программы."_cp;
    // With a detected format, malformed bytes get this far only after a mark, which is why the
    // message mentions it.
    return text + "байт "_cp + Hex("0x%02lX", refusal.byte) +
           " не является частью символа UTF-8, а файл начинается с метки UTF-8."_cp;
}

const char* SourceEncodingName(SourceEncoding encoding) {
    return encoding == SourceEncoding::Utf8 ? "UTF-8" : "Windows-1251";
}
