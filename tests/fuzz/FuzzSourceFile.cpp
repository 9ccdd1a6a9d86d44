// The source-file reader over arbitrary bytes. Whatever a file holds, a text read from it saves
// back as the same bytes in the format it was read in; read from a file it fails only by the
// size limit or by a character that Windows-1251 lacks, and then at the place the editor would
// show that character. A Windows-1251 text written as UTF-8 reads back as itself (but for 0x98,
// which stands for no character and is refused where it stands).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "cli/SourceFile.h"
#include "document/FileErrorText.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"
#include "text/SourceEncoding.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The lines of the bytes as they are, never converted.
CLineBuffer LinesOf(const std::string& bytes) {
    CLineBuffer buffer;
    std::istringstream in(bytes);
    buffer.ReadFrom(in);
    return buffer;
}

// Reads the bytes from a file in memory with a limit around their size: as the text reader
// reads them, or refused by the limit.
void CheckFileReading(const std::string& bytes, uint8_t choice) {
    const int fd = memfd_create("source", MFD_CLOEXEC);
    if (fd < 0)
        return;
    Check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    const std::size_t limits[] = {bytes.size() - (bytes.empty() ? 0 : 1), bytes.size(),
                                  kSourceFileLimit};
    const std::size_t limit = limits[choice % 3];
    CLineBuffer fromFile, fromText;
    std::string fileError, textError;
    const bool read =
        ReadSourceFile("/proc/self/fd/" + std::to_string(fd), fromFile, fileError, limit);
    close(fd);
    const bool readable = ReadSourceText(bytes, fromText, textError);
    if (bytes.size() > limit) {
        Check(!read && fileError == FileErrorText(kFileTooLarge));
        return;
    }
    Check(read == readable && fileError == textError);
    Check(!read || fromFile.GetText() == fromText.GetText());
}

// Whatever the bytes, a text read from them is written back as those bytes.
void CheckRoundTrip(const std::string& bytes) {
    const CDecodedSource source = DecodeSource(bytes);
    Check(source.format == DetectSourceFormat(bytes));
    if (!source.refusal)
        Check(EncodeSource(source.text, source.format) == bytes);
}

// The 1-based place of the first byte 0x98 in the text's lines, or line 0.
CSourceRefusal FirstUnmapped(const std::string& text) {
    const CLineBuffer lines = LinesOf(text);
    for (int32_t line = 0; line < lines.GetLineCount(); ++line)
        if (const std::size_t at = lines.GetLine(line).find('\x98'); at != std::string::npos)
            return {line + 1, static_cast<int32_t>(at) + 1};
    return {0, 0};
}

// The bytes taken as a Windows-1251 text and written in UTF-8, with and without the mark.
void CheckUtf8Writing(const std::string& text) {
    const CSourceRefusal unmapped = FirstUnmapped(text);
    for (const bool mark : {false, true}) {
        const CSourceFormat utf8{SourceEncoding::Utf8, mark};
        const CDecodedSource source = DecodeSource(EncodeSource(text, utf8));
        const bool asUtf8 = mark || std::any_of(text.begin(), text.end(), [](char c) {
                                return static_cast<unsigned char>(c) >= 0x80;
                            });
        Check(source.format == (asUtf8 ? utf8 : CSourceFormat{}));
        if (unmapped.line == 0) {
            Check(!source.refusal && source.text == text);
        } else {
            Check(source.refusal && source.refusal->line == unmapped.line &&
                  source.refusal->column == unmapped.column &&
                  source.refusal->character == cp1251::kReplacement);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckFileReading(bytes, size > 0 ? data[0] : 0);
    CheckRoundTrip(bytes);
    CheckUtf8Writing(bytes);
    return 0;
}
