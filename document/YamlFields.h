// The settings files of packages and courses (problem.yaml, testdata.yaml, test_group.yaml,
// course.yaml), parsed with yaml-cpp; every fault becomes an EPackage naming the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

// The top of the document, which must be a map (an empty file is an empty map).
YAML::Node ParseYamlMap(std::string_view bytes, const std::string& where);

// The value of `key` in `map`, nothing when it is absent or null. The key named in a refusal is
// `path` (such as "limits.time_limit").
std::optional<std::string> StringAt(const YAML::Node& map, const char* key, std::string_view path,
                                    const std::string& where);
std::optional<double> NumberAt(const YAML::Node& map, const char* key, std::string_view path,
                               const std::string& where);
// A map's entry that must be a map itself; an empty node when absent.
YAML::Node MapAt(const YAML::Node& map, const char* key, std::string_view path,
                 const std::string& where);
// Words: a string split at white space, or a list of strings.
std::optional<std::vector<std::string>> WordsAt(const YAML::Node& map, const char* key,
                                                std::string_view path, const std::string& where);
// A string, or a list of strings, as one list.
std::optional<std::vector<std::string>> StringsAt(const YAML::Node& map, const char* key,
                                                  std::string_view path, const std::string& where);

// A number as YAML writes one (decimal, with a point or an exponent); nothing for any other text.
std::optional<double> ParseYamlNumber(std::string_view text);
// Whether the bytes are UTF-8 throughout.
bool IsUtf8(std::string_view bytes);
