#include "CPackageTree.h"

#include <algorithm>

#include "EPackage.h"
#include "PackageLimits.h"
#include "PackageMessages.h"

namespace {

bool IsSettingsName(std::string_view name) {
    return name == "testdata.yaml" || name == "test_group.yaml";
}

std::string_view NameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsStatementPath(std::string_view path) {
    for (const std::string_view folder : {"problem_statement/", "statement/"})
        if (path.starts_with(folder)) {
            const std::string_view name = path.substr(folder.size());
            return name.find('/') == std::string_view::npos && name.starts_with("problem") &&
                   name.ends_with(".md");
        }
    return false;
}

} // namespace

std::string CPackageTree::Where(std::string_view path) const {
    if (path.empty())
        return location;
    return location + "/" + std::string(path);
}

void CPackageTree::AddFile(std::string path) {
    files.push_back(std::move(path));
    sorted = false;
}

void CPackageTree::AddRead(std::string path, std::string content) {
    AddFile(path);
    bytes[std::move(path)] = std::move(content);
}

const std::string* CPackageTree::Read(std::string_view path) const {
    const auto found = bytes.find(path);
    return found != bytes.end() ? &found->second : nullptr;
}

const std::vector<std::string>& CPackageTree::Files() const {
    if (!sorted) {
        std::sort(files.begin(), files.end());
        sorted = true;
    }
    return files;
}

std::vector<std::string> CPackageTree::FilesUnder(std::string_view folder) const {
    const std::string prefix = std::string(folder) + "/";
    const std::vector<std::string>& all = Files();
    std::vector<std::string> under;
    for (auto i = std::lower_bound(all.begin(), all.end(), prefix);
         i != all.end() && i->starts_with(prefix); ++i)
        under.push_back(*i);
    return under;
}

std::size_t BytesToRead(std::string_view path) {
    using namespace package_limits;
    if (path == "problem.yaml")
        return kSettingsBytes;
    if (IsStatementPath(path))
        return kStatementBytes;
    if (path.starts_with("data/")) {
        const std::string_view name = NameOf(path);
        if (IsSettingsName(name))
            return kSettingsBytes;
        if (name.ends_with(".in") || name.ends_with(".ans"))
            return kTestFileBytes;
    }
    return 0;
}

const char* TooLargeMessage(std::string_view path) {
    if (path.ends_with(".yaml"))
        return pkgmsg::kSettingsTooLarge;
    if (path.ends_with(".md"))
        return pkgmsg::kStatementTooLarge;
    return pkgmsg::kTestTooLarge;
}

void CPackageBudget::Enter(std::string_view path, int depth) {
    if (++entries > package_limits::kEntries)
        throw EPackage{tree.GetLocation(), pkgmsg::kTooManyEntries};
    if (depth > package_limits::kDepth)
        throw EPackage{tree.Where(path), pkgmsg::kTooDeep};
    if (NameOf(path).size() > package_limits::kNameBytes)
        throw EPackage{tree.Where(path), pkgmsg::kNameTooLong};
}

void CPackageBudget::Read(std::string_view path, std::size_t size) {
    read += size;
    if (read > package_limits::kReadBytes)
        throw EPackage{tree.Where(path), pkgmsg::kReadTooMuch};
}

bool IsHiddenName(std::string_view name) {
    return name.starts_with('.');
}
