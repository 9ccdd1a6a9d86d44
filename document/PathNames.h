// The names a path is made of, in order: what a walk from folder to folder takes one at a time.
#pragma once

#include <deque>
#include <string>
#include <string_view>

// "." and empty names (from doubled or trailing slashes) are left out; ".." stays.
inline std::deque<std::string> PathNames(std::string_view path) {
    std::deque<std::string> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty() && name != ".")
            names.emplace_back(name);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return names;
}
