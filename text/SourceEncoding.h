// How a program file's bytes become the Windows-1251 text every part of the system keeps, and
// back: one rule for the IDE and kavro-run. A file that begins with UTF-8's byte-order mark, or
// that is well-formed UTF-8 holding any byte above ASCII, is UTF-8; any other file is
// Windows-1251 as it is. A UTF-8 file holding a character that Windows-1251 lacks is refused:
// its text could be neither compiled as written nor saved back whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class SourceEncoding : uint8_t { Windows1251, Utf8 };

struct CSourceFormat {
    SourceEncoding encoding = SourceEncoding::Windows1251;
    bool byteOrderMark = false; // UTF-8 only: the file begins with EF BB BF

    bool operator==(const CSourceFormat&) const = default;
};

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Where a UTF-8 file holds what a Windows-1251 text cannot: a character without a byte there, or
// (after a byte-order mark) bytes that are no UTF-8. The place is 1-based, as the editor shows
// it: lines end where the line buffer ends them, and every character before it on its line is
// one column.
struct CSourceRefusal {
    int32_t line = 1;
    int32_t column = 1;
    long character = -1;    // the code point, or -1 for bytes that are not UTF-8
    unsigned char byte = 0; // for those: the first of them
};

struct CDecodedSource {
    std::string text; // Windows-1251, its lines as the file ends them; empty when refused
    CSourceFormat format;
    std::optional<CSourceRefusal> refusal;
};

// The format the rule gives a file's bytes.
CSourceFormat DetectSourceFormat(std::string_view bytes);
// A file's bytes as text, in the format the rule gives them.
CDecodedSource DecodeSource(std::string_view bytes);
// Bytes known to be in `format` (a text kept for recovery), without guessing.
CDecodedSource DecodeSource(std::string_view bytes, CSourceFormat format);
// As DecodeSource(bytes), the text made in the room of the bytes given away: a file's size of
// memory, not twice that.
CDecodedSource DecodeSourceInPlace(std::string bytes);
// The bytes a file in `format` holds for a Windows-1251 text: decoding them in that format gives
// the text again.
std::string EncodeSource(std::string_view text, CSourceFormat format);

// Why a file was refused, for the user (Windows-1251).
std::string SourceRefusalText(const CSourceRefusal& refusal);
// The encoding's name, as the status bar shows it.
const char* SourceEncodingName(SourceEncoding encoding);
