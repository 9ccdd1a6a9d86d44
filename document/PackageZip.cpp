#include "PackageZip.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

#include "EPackage.h"
#include "FileBytes.h"
#include "FileErrorText.h"
#include "PackageLimits.h"
#include "PackageMessages.h"

namespace {

struct CArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using CArchive = std::unique_ptr<zip_t, CArchiveCloser>;

struct CFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// One member of the archive that is a file, with its checked name.
struct CMember {
    zip_uint64_t index;
    std::string path; // below the package's top once the top folder is known
};

CArchive OpenArchive(std::string_view bytes, const std::string& location) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = nullptr;
    if (source != nullptr) {
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (archive == nullptr)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (archive == nullptr)
        throw EPackage{location, pkgmsg::kZipMalformed};
    return CArchive(archive);
}

// The member's name as a path of the package ('\' taken for '/', as archivers on Windows write
// it), or nothing for a member left out (a hidden name, a folder). Refuses what leaves it.
std::optional<std::string> MemberPath(std::string name, const CPackageTree& tree) {
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.starts_with('/'))
        throw EPackage{tree.Where(name), pkgmsg::kAbsolutePath};
    std::string path;
    bool folder = name.ends_with('/');
    for (std::size_t start = 0; start < name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            throw EPackage{tree.Where(name), pkgmsg::kPathOutside};
        if (IsHiddenName(part))
            return std::nullopt;
        if (!path.empty())
            path += '/';
        path += part;
    }
    if (folder || path.empty())
        return std::nullopt;
    return path;
}

bool IsSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

int DepthOf(std::string_view path) {
    return static_cast<int>(std::count(path.begin(), path.end(), '/'));
}

// The members that are files, their names checked, and no name twice.
std::vector<CMember> Members(zip_t* archive, const CPackageTree& tree) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        throw EPackage{tree.GetLocation(), pkgmsg::kZipMalformed};
    if (static_cast<zip_uint64_t>(count) > 4 * package_limits::kEntries)
        throw EPackage{tree.GetLocation(), pkgmsg::kTooManyEntries};
    std::vector<CMember> members;
    std::set<std::string, std::less<>> seen;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* name = zip_get_name(archive, i, ZIP_FL_ENC_GUESS);
        if (name == nullptr)
            throw EPackage{tree.GetLocation(), pkgmsg::kZipMalformed};
        const std::optional<std::string> path = MemberPath(name, tree);
        if (!path)
            continue;
        if (IsSymbolicLink(archive, i))
            throw EPackage{tree.Where(*path), pkgmsg::kSymbolicLink};
        if (!seen.insert(*path).second)
            throw EPackage{tree.Where(*path), pkgmsg::kZipDuplicate};
        members.push_back({i, *path});
    }
    return members;
}

// The layout allows the package's folder itself inside the archive: when problem.yaml is not at
// the top but every member lies in one folder that holds it, that folder is the top.
void StripTopFolder(std::vector<CMember>& members) {
    const bool atTop = std::any_of(members.begin(), members.end(),
                                   [](const CMember& m) { return m.path == "problem.yaml"; });
    if (atTop || members.empty())
        return;
    const std::string top = members.front().path.substr(0, members.front().path.find('/') + 1);
    if (top.empty() || top.back() != '/')
        return;
    const bool oneFolder = std::all_of(members.begin(), members.end(),
                                       [&](const CMember& m) { return m.path.starts_with(top); });
    const bool holdsIt = std::any_of(members.begin(), members.end(), [&](const CMember& m) {
        return m.path == top + "problem.yaml";
    });
    if (!oneFolder || !holdsIt)
        return;
    for (CMember& member : members)
        member.path.erase(0, top.size());
}

std::string ReadMember(zip_t* archive, const CMember& member, std::size_t limit,
                       const CPackageTree& tree) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, member.index, 0, &st) != 0)
        throw EPackage{tree.Where(member.path), pkgmsg::kZipUnreadable};
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE)
        throw EPackage{tree.Where(member.path), pkgmsg::kZipEncrypted};
    if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > limit)
        throw EPackage{tree.Where(member.path), TooLargeMessage(member.path)};
    const std::unique_ptr<zip_file_t, CFileCloser> file(zip_fopen_index(archive, member.index, 0));
    if (!file)
        throw EPackage{tree.Where(member.path), pkgmsg::kZipUnreadable};
    // The stated size may lie: no more than the bound is ever taken in.
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
        if (n < 0)
            throw EPackage{tree.Where(member.path), pkgmsg::kZipUnreadable};
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        if (bytes.size() > limit)
            throw EPackage{tree.Where(member.path), TooLargeMessage(member.path)};
    }
    return bytes;
}

} // namespace

CPackageTree ReadPackageZipBytes(std::string_view bytes, const std::string& location) {
    CPackageTree tree(location);
    const CArchive archive = OpenArchive(bytes, location);
    std::vector<CMember> members = Members(archive.get(), tree);
    StripTopFolder(members);
    CPackageBudget budget(tree);
    for (const CMember& member : members) {
        budget.Enter(member.path, DepthOf(member.path));
        const std::size_t limit = BytesToRead(member.path);
        if (limit == 0) {
            tree.AddFile(member.path);
            continue;
        }
        std::string content = ReadMember(archive.get(), member, limit, tree);
        budget.Read(member.path, content.size());
        tree.AddRead(member.path, std::move(content));
    }
    return tree;
}

CPackageTree ReadPackageZip(const std::string& path) {
    CFileBytes file = ReadFileBytes(path, package_limits::kArchiveBytes);
    if (file.error == kFileTooLarge)
        throw EPackage{path, pkgmsg::kArchiveTooLarge};
    if (file.error != 0)
        throw EPackage{path, FileErrorText(file.error)};
    return ReadPackageZipBytes(file.bytes, path);
}
