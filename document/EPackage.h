// A problem package or a course that Kavro cannot use: which file, and why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EPackage {
    std::string file;   // as the user knows it: the package's path, then the file inside it
    std::string reason; // Windows-1251: a text of PackageMessages.def, perhaps after its place

    // "FILE: REASON", Windows-1251; the file's UTF-8 name converted, what 1251 lacks as '?'.
    std::string Text() const;
};

// The reasons that speak of a place or of a key: "Строка 3, столбец 5: TEXT", "Ключ «KEY»: TEXT".
std::string AtPlace(int32_t line, int32_t column, const char* text);
std::string AtKey(std::string_view key, const char* text);
