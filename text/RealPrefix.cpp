#include "RealPrefix.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

std::optional<CRealPrefix> ReadRealPrefix(std::string_view text) {
    CRealPrefix read;
#if defined(__cpp_lib_to_chars)
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), read.value);
    if (fault != std::errc() || end == text.data())
        return std::nullopt;
    read.length = static_cast<std::size_t>(end - text.data());
#else
    // strtod reads the same grammar to the same value, in the "C" locale the browser always
    // has, and says ERANGE where from_chars is out of range.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    read.value = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end == copy.c_str())
        return std::nullopt;
    read.length = static_cast<std::size_t>(end - copy.c_str());
#endif
    return read;
}
