#include "EPackage.h"

#include "text/Cp1251.h"

std::string EPackage::Text() const {
    return cp1251::FromUtf8Marked(file) + ": " + reason;
}

std::string AtPlace(int32_t line, int32_t column, const char* text) {
    return "Строка "_cp + std::to_string(line) + ", столбец "_cp + std::to_string(column) + ": " +
           text;
}

std::string AtKey(std::string_view key, const char* text) {
    return "Ключ «"_cp + cp1251::FromUtf8Marked(key) + "»: "_cp + text;
}
