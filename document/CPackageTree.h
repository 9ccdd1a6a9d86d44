// What Kavro took in of a problem package, a folder or a .zip alike: the name of every file in
// it, and the bytes of the files it reads (problem.yaml, the statement, the tests).
// The walk that builds it enforces the bounds of PackageLimits.h and refuses what leaves the
// package (an absolute name, "..", a symbolic link), so nothing above it looks at a path again.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPackageTree {
public:
    // `location`: the package as the user named it (UTF-8), for the messages.
    explicit CPackageTree(std::string location = {}) : location(std::move(location)) {}

    const std::string& GetLocation() const { return location; }
    // The file's name for the user: the package's location, then the path inside it.
    std::string Where(std::string_view path) const;

    // Paths are relative to the package's top, '/' between names, none empty, "." or "..".
    // A file only listed, and one that was read (see BytesToRead).
    void AddFile(std::string path);
    void AddRead(std::string path, std::string bytes);

    // The bytes of a file that was read, or null.
    const std::string* Read(std::string_view path) const;
    // Every file (read or not), sorted bytewise.
    const std::vector<std::string>& Files() const;
    // The files directly or indirectly below `folder` (no '/' at its end), sorted.
    std::vector<std::string> FilesUnder(std::string_view folder) const;

private:
    std::string location;
    mutable std::vector<std::string> files;
    mutable bool sorted = true;
    std::map<std::string, std::string, std::less<>> bytes;
};

// Which files the walk reads, and at most how many bytes of each: 0 for a file only listed.
// problem.yaml, the group settings under data/, the Markdown statements and the tests' .in and
// .ans files are read.
std::size_t BytesToRead(std::string_view path);
// The message for a file that holds more than BytesToRead allows.
const char* TooLargeMessage(std::string_view path);

// Keeps count of what a walk took in, and refuses past the bounds; `tree` names the files.
class CPackageBudget {
public:
    explicit CPackageBudget(const CPackageTree& tree) : tree(tree) {}
    // One more file or folder at `path`, `depth` folders below the top.
    void Enter(std::string_view path, int depth);
    // `size` more bytes read.
    void Read(std::string_view path, std::size_t size);

private:
    const CPackageTree& tree;
    std::size_t entries = 0;
    std::size_t read = 0;
};

// Names beginning with a dot (.git, .gitignore) are left out of a package whole, as the layout
// has it.
bool IsHiddenName(std::string_view name);
