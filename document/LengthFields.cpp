#include "LengthFields.h"

#include <charconv>

void AppendField(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(" ").append(std::to_string(value.size())).append("\n");
    out.append(value).append("\n");
}

std::optional<CLengthFields> ParseFields(std::string_view bytes) {
    CLengthFields fields;
    while (!bytes.empty()) {
        const std::size_t space = bytes.find(' ');
        const std::size_t end = bytes.find('\n');
        if (space == std::string_view::npos || end == std::string_view::npos || space > end)
            return std::nullopt;
        std::size_t length = 0;
        const char* digits = bytes.data() + space + 1;
        const auto [stop, fault] = std::from_chars(digits, bytes.data() + end, length);
        if (fault != std::errc() || stop != bytes.data() + end || digits == stop ||
            bytes.size() - end - 1 <= length || bytes[end + 1 + length] != '\n')
            return std::nullopt;
        fields[std::string(bytes.substr(0, space))] = bytes.substr(end + 1, length);
        bytes.remove_prefix(end + 2 + length);
    }
    return fields;
}

std::optional<std::string_view> FieldOf(const CLengthFields& fields, std::string_view name) {
    const auto found = fields.find(name);
    return found != fields.end() ? std::optional(found->second) : std::nullopt;
}
