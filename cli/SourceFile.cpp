#include "SourceFile.h"

#include <unistd.h>

#include "document/FileErrorText.h"
#include "text/CLineBuffer.h"
#include "text/SourceEncoding.h"

namespace {
// The bytes are given away: the decoded text and then the lines are made in their room.
bool ReadOwnedText(std::string bytes, CLineBuffer& buffer, std::string& error) {
    CDecodedSource source = DecodeSourceInPlace(std::move(bytes));
    if (source.refusal) {
        error = SourceRefusalText(*source.refusal);
        return false;
    }
    buffer.ReadFrom(std::move(source.text));
    return true;
}
} // namespace

bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error,
                    std::size_t limit) {
    CFileBytes file =
        path == "-" ? ReadDescriptorBytes(STDIN_FILENO, limit) : ReadFileBytes(path, limit);
    if (file.error != 0) {
        error = FileErrorText(file.error);
        return false;
    }
    return ReadOwnedText(std::move(file.bytes), buffer, error);
}

bool ReadSourceText(std::string_view bytes, CLineBuffer& buffer, std::string& error) {
    return ReadOwnedText(std::string(bytes), buffer, error);
}
