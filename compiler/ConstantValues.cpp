#include "ConstantValues.h"

#include <cstdlib>
#include <locale.h>
#include <string>

int32_t IntegerConstantValue(std::string_view digits) {
    uint32_t value = 0;
    for (const char digit : digits)
        value = value * 10u + static_cast<uint32_t>(digit - '0');
    return static_cast<int32_t>(value);
}

double RealConstantValue(std::string_view text) {
    // The IDE runs under the user's locale, whose decimal separator may be a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, cLocale);
}
