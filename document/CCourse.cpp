#include "CCourse.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>

#include "CDescriptor.h"
#include "CPackageTree.h"
#include "EPackage.h"
#include "FileBytes.h"
#include "FileErrorText.h"
#include "PackageLimits.h"
#include "PackageMessages.h"
#include "YamlFields.h"

namespace {

constexpr const char* kCourseFile = "course.yaml";
const char* const kCourseKeys[] = {"name", "tasks"};

std::string BaseName(std::string path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The names of a task's path, or nothing when it is not one a course may name.
std::optional<std::vector<std::string>> TaskNames(const std::string& entry) {
    if (entry.empty() || entry.starts_with('/') || entry.ends_with('/'))
        return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= entry.size();) {
        std::size_t end = entry.find('/', start);
        if (end == std::string::npos)
            end = entry.size();
        const std::string name = entry.substr(start, end - start);
        if (name.empty() || name == ".." || IsHiddenName(name) ||
            name.size() > package_limits::kNameBytes)
            return std::nullopt;
        names.push_back(name);
        start = end + 1;
    }
    if (names.size() > static_cast<std::size_t>(package_limits::kDepth))
        return std::nullopt;
    return names;
}

// Follows the task's names from the course folder, none a link; the last a folder or a file.
void CheckTaskPlace(int course, const std::string& entry, const std::string& where) {
    const std::optional<std::vector<std::string>> names = TaskNames(entry);
    if (!names)
        throw EPackage{where, AtKey(entry, pkgmsg::kCourseTaskPath)};
    CDescriptor folder(dup(course));
    for (std::size_t i = 0; i < names->size(); ++i) {
        struct stat st;
        if (fstatat(folder.Get(), (*names)[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            throw EPackage{where, AtKey(entry, errno == ENOENT ? pkgmsg::kCourseTaskMissing
                                                               : pkgmsg::kCourseTaskPath)};
        const bool last = i + 1 == names->size();
        if (S_ISLNK(st.st_mode) || !(S_ISDIR(st.st_mode) || (last && S_ISREG(st.st_mode))))
            throw EPackage{where, AtKey(entry, pkgmsg::kCourseTaskPath)};
        if (last)
            return;
        folder = CDescriptor(openat(folder.Get(), (*names)[i].c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.IsOpen())
            throw EPackage{where, AtKey(entry, pkgmsg::kCourseTaskPath)};
    }
}

} // namespace

bool IsCourseFolder(const std::string& path) {
    struct stat st;
    return stat((path + "/" + kCourseFile).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

CCourse ParseCourse(const std::string& folder) {
    const std::string where = folder + "/" + kCourseFile;
    const CDescriptor course(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!course.IsOpen())
        throw EPackage{folder, FileErrorText(errno)};
    const CFileBytes file =
        ReadFileBytesAt(course.Get(), kCourseFile, package_limits::kSettingsBytes);
    if (file.error == ENOENT)
        throw EPackage{folder, pkgmsg::kNoCourseYaml};
    if (file.error == kFileTooLarge)
        throw EPackage{where, pkgmsg::kSettingsTooLarge};
    if (file.error == ELOOP)
        throw EPackage{where, pkgmsg::kSymbolicLink};
    if (file.error != 0)
        throw EPackage{where, FileErrorText(file.error)};
    const YAML::Node top = ParseYamlMap(file.bytes, where);
    for (const auto& entry : top) {
        const std::string key = entry.first.IsScalar() ? entry.first.Scalar() : std::string("?");
        if (std::find_if(std::begin(kCourseKeys), std::end(kCourseKeys),
                         [&](const char* known) { return key == known; }) == std::end(kCourseKeys))
            throw EPackage{where, AtKey(key, pkgmsg::kUnknownKey)};
    }
    CCourse result;
    result.folder = folder;
    result.name = StringAt(top, "name", "name", where).value_or(BaseName(folder));
    const YAML::Node tasks = top["tasks"];
    if (!tasks.IsDefined() || tasks.IsNull())
        throw EPackage{where, AtKey("tasks", pkgmsg::kRequiredKey)};
    if (!tasks.IsSequence())
        throw EPackage{where, AtKey("tasks", pkgmsg::kExpectedList)};
    if (tasks.size() == 0)
        throw EPackage{where, AtKey("tasks", pkgmsg::kCourseNoTasks)};
    if (tasks.size() > package_limits::kCourseTasks)
        throw EPackage{where, AtKey("tasks", pkgmsg::kCourseTooManyTasks)};
    std::set<std::string> seen;
    for (const YAML::Node& task : tasks) {
        if (!task.IsScalar())
            throw EPackage{where, AtKey("tasks", pkgmsg::kExpectedList)};
        const std::string entry = task.Scalar();
        if (!seen.insert(entry).second)
            throw EPackage{where, AtKey(entry, pkgmsg::kCourseTaskTwice)};
        CheckTaskPlace(course.Get(), entry, where);
        result.tasks.push_back({entry, folder + "/" + entry});
    }
    return result;
}

} // namespace

CCourse ReadCourse(const std::string& folder) {
    try {
        return ParseCourse(folder);
    } catch (const YAML::Exception& error) { // what a node asked the wrong way throws
        throw EPackage{folder + "/" + kCourseFile,
                       AtPlace(error.mark.line + 1, error.mark.column + 1, pkgmsg::kYamlSyntax)};
    }
}
