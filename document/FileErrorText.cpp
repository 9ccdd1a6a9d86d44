#include "FileErrorText.h"

#include <cerrno>

#include "text/Cp1251.h"

std::string FileErrorText(int error) {
    switch (error) {
#define KAVRO_FILE_ERROR(value, text)                                                              \
    case value:                                                                                    \
        return text##_cp;
#include "FileErrors.def"
#undef KAVRO_FILE_ERROR
    default: return "Системная ошибка "_cp + std::to_string(error) + ".";
    }
}
