#include "SourceFile.h"

#include <sstream>
#include <unistd.h>

#include "document/FileErrorText.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error,
                    std::size_t limit) {
    CFileBytes file =
        path == "-" ? ReadDescriptorBytes(STDIN_FILENO, limit) : ReadFileBytes(path, limit);
    if (file.error != 0) {
        error = FileErrorText(file.error);
        return false;
    }
    ReadSourceText(std::move(file.bytes), buffer);
    return true;
}

void ReadSourceText(std::string bytes, CLineBuffer& buffer) {
    if (cp1251::LooksLikeCyrillicUtf8(bytes))
        bytes = cp1251::FromUtf8(bytes);
    std::istringstream in(std::move(bytes));
    buffer.ReadFrom(in);
}
