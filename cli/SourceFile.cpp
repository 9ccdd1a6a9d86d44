#include "SourceFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {

// The whole stream; false on a read error.
bool ReadAll(std::istream& in, std::string& text) {
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

bool ReadBytes(const std::string& path, std::string& text, std::string& error) {
    if (path == "-") {
        if (ReadAll(std::cin, text))
            return true;
        error = "read error";
        return false;
    }
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        error = std::strerror(EISDIR);
        return false;
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = errno != 0 ? std::strerror(errno) : "cannot open the file";
        return false;
    }
    if (ReadAll(file, text))
        return true;
    error = "read error";
    return false;
}

} // namespace

bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error) {
    std::string text;
    if (!ReadBytes(path, text, error))
        return false;
    if (cp1251::LooksLikeCyrillicUtf8(text))
        text = cp1251::FromUtf8(text);
    std::istringstream in(std::move(text));
    buffer.ReadFrom(in);
    return true;
}
