// A small file format for texts that may hold any bytes (program texts, names, paths): a header
// line, then fields, each its name, a space, the length of its value in decimal and a line feed,
// then the value and a line feed. The recovery store and the workbook write their files so.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

using CLengthFields = std::map<std::string, std::string_view, std::less<>>;

void AppendField(std::string& out, std::string_view name, std::string_view value);
// The fields of `bytes` (after the header), viewing into them; nothing when they are malformed.
std::optional<CLengthFields> ParseFields(std::string_view bytes);
// A field's value, or nothing.
std::optional<std::string_view> FieldOf(const CLengthFields& fields, std::string_view name);
