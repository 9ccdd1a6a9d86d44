#include "YamlFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "EPackage.h"
#include "PackageMessages.h"
#include "text/Cp1251.h"
#include "text/RealPrefix.h"

namespace {

[[noreturn]] void Refuse(const std::string& where, std::string_view key, const char* text) {
    throw EPackage{where, AtKey(key, text)};
}

bool Present(const YAML::Node& node) {
    return node.IsDefined() && !node.IsNull();
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n\f\v", i);
        if (start == std::string::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t\r\n\f\v", start), text.size());
        words.push_back(text.substr(start, end - start));
        i = end;
    }
    return words;
}

} // namespace

bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();)
        if (cp1251::DecodeUtf8(bytes, i) < 0)
            return false;
    return true;
}

YAML::Node ParseYamlMap(std::string_view bytes, const std::string& where) {
    if (!IsUtf8(bytes))
        throw EPackage{where, pkgmsg::kNotUtf8};
    YAML::Node top;
    try {
        top = YAML::Load(std::string(bytes));
    } catch (const YAML::DeepRecursion& error) {
        throw EPackage{where,
                       AtPlace(error.mark.line + 1, error.mark.column + 1, pkgmsg::kYamlTooDeep)};
    } catch (const YAML::Exception& error) {
        throw EPackage{where,
                       AtPlace(error.mark.line + 1, error.mark.column + 1, pkgmsg::kYamlSyntax)};
    }
    if (top.IsNull() || !top.IsDefined())
        return YAML::Node(YAML::NodeType::Map);
    if (!top.IsMap())
        throw EPackage{where,
                       AtPlace(top.Mark().line + 1, top.Mark().column + 1, pkgmsg::kExpectedMap)};
    return top;
}

std::optional<std::string> StringAt(const YAML::Node& map, const char* key, std::string_view path,
                                    const std::string& where) {
    const YAML::Node node = map[key];
    if (!Present(node))
        return std::nullopt;
    if (!node.IsScalar())
        Refuse(where, path, pkgmsg::kExpectedString);
    return node.Scalar();
}

std::optional<double> NumberAt(const YAML::Node& map, const char* key, std::string_view path,
                               const std::string& where) {
    const std::optional<std::string> text = StringAt(map, key, path, where);
    if (!text)
        return std::nullopt;
    const std::optional<double> number = ParseYamlNumber(*text);
    if (!number)
        Refuse(where, path, pkgmsg::kExpectedNumber);
    return number;
}

YAML::Node MapAt(const YAML::Node& map, const char* key, std::string_view path,
                 const std::string& where) {
    const YAML::Node node = map[key];
    if (!Present(node))
        return YAML::Node(YAML::NodeType::Map);
    if (!node.IsMap())
        Refuse(where, path, pkgmsg::kExpectedMap);
    return node;
}

std::optional<std::vector<std::string>> StringsAt(const YAML::Node& map, const char* key,
                                                  std::string_view path, const std::string& where) {
    const YAML::Node node = map[key];
    if (!Present(node))
        return std::nullopt;
    if (node.IsScalar())
        return std::vector<std::string>{node.Scalar()};
    if (!node.IsSequence())
        Refuse(where, path, pkgmsg::kExpectedList);
    std::vector<std::string> strings;
    for (const YAML::Node& item : node) {
        if (!item.IsScalar())
            Refuse(where, path, pkgmsg::kExpectedList);
        strings.push_back(item.Scalar());
    }
    return strings;
}

std::optional<std::vector<std::string>> WordsAt(const YAML::Node& map, const char* key,
                                                std::string_view path, const std::string& where) {
    const YAML::Node node = map[key];
    if (Present(node) && node.IsScalar())
        return SplitWords(node.Scalar());
    return StringsAt(map, key, path, where);
}

std::optional<double> ParseYamlNumber(std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.starts_with('+'))
        return std::nullopt;
    // from_chars takes "inf" and "nan" too, which are no numbers here.
    for (const char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    const std::optional<CRealPrefix> read = ReadRealPrefix(text);
    if (!read || read->length != text.size() || !std::isfinite(read->value))
        return std::nullopt;
    return read->value;
}
