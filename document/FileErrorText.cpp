#include "FileErrorText.h"

#include <cerrno>

#include "FileBytes.h"
#include "text/Cp1251.h"

static_assert(kSourceFileLimit == std::size_t{64} << 20, "the text of kFileTooLarge names it");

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

std::string UntrustedLinkText(const std::string& link) {
    return "Символическая ссылка "_cp + cp1251::FromUtf8Marked(link) +
           " или папка на пути к ней принадлежит другому пользователю: сохранять через неё "
           "небезопасно."_cp;
}
