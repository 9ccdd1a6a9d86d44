/*
 * Loads a source in two stages: raw bytes from a file or standard input, then decoded text split
 * into the buffer's lines. Either stage can refuse with a reason in `error`, and the buffer is
 * touched only once both have succeeded.
 */
#include "SourceFile.h"

#include <sstream>
#include <unistd.h>

#include "document/FileErrorText.h"
#include "text/CLineBuffer.h"
#include "text/SourceEncoding.h"

bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error,
                    std::size_t limit) {
    CFileBytes file =
        path == "-" ? ReadDescriptorBytes(STDIN_FILENO, limit) : ReadFileBytes(path, limit);
    if (file.error != 0) {
        error = FileErrorText(file.error);
        return false;
    }
    return ReadSourceText(file.bytes, buffer, error);
}

bool ReadSourceText(std::string_view bytes, CLineBuffer& buffer, std::string& error) {
    CDecodedSource source = DecodeSource(bytes);
    if (source.refusal) {
        error = SourceRefusalText(*source.refusal);
        return false;
    }
    std::istringstream in(std::move(source.text));
    buffer.ReadFrom(in);
    return true;
}
