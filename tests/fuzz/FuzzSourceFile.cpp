// The source-file reader over arbitrary bytes. Read from a file they never fail but by the size
// limit, and give the lines their text gives. A Windows-1251 text written as UTF-8 reads back as
// itself when it holds a Cyrillic letter (but for 0x98, which stands for no character), and
// otherwise stays the UTF-8 bytes it was written as.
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

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::string TextOf(const std::string& bytes) {
    CLineBuffer buffer;
    ReadSourceText(bytes, buffer);
    return buffer.GetText();
}

// The lines of the bytes as they are, never converted.
std::string UnconvertedTextOf(const std::string& bytes) {
    CLineBuffer buffer;
    std::istringstream in(bytes);
    buffer.ReadFrom(in);
    return buffer.GetText();
}

bool HasCyrillicLetter(const std::string& text) {
    for (const char c : text) {
        const char32_t u = cp1251::ToUnicode(static_cast<unsigned char>(c));
        if (u >= 0x0400 && u <= 0x04FF)
            return true;
    }
    return false;
}

// Reads the bytes from a file in memory with a limit around their size.
void CheckFileReading(const std::string& bytes, uint8_t choice) {
    const int fd = memfd_create("source", MFD_CLOEXEC);
    if (fd < 0)
        return;
    Check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    const std::size_t limits[] = {bytes.size() - (bytes.empty() ? 0 : 1), bytes.size(),
                                  kSourceFileLimit};
    const std::size_t limit = limits[choice % 3];
    CLineBuffer buffer;
    std::string error;
    const bool read = ReadSourceFile("/proc/self/fd/" + std::to_string(fd), buffer, error, limit);
    close(fd);
    Check(read == (bytes.size() <= limit));
    Check(read ? buffer.GetText() == TextOf(bytes) : error == FileErrorText(kFileTooLarge));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckFileReading(bytes, size > 0 ? data[0] : 0);

    const std::string utf8 = cp1251::ToUtf8(bytes);
    if (HasCyrillicLetter(bytes)) {
        std::string kept = bytes;
        std::erase(kept, '\x98');
        Check(TextOf(utf8) == UnconvertedTextOf(kept));
    } else {
        Check(TextOf(utf8) == UnconvertedTextOf(utf8));
    }
    return 0;
}
