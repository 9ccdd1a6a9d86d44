#include "SourceFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error) {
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
    std::string text;
    char chunk[1 << 16];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        error = "read error";
        return false;
    }
    if (cp1251::LooksLikeCyrillicUtf8(text))
        text = cp1251::FromUtf8(text);
    std::istringstream in(std::move(text));
    buffer.ReadFrom(in);
    return true;
}
