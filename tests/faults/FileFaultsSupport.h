// What the file fault tests share: a folder of their own, a file's bytes, a document whose whole
// content is its text, and a child process that runs as an ordinary user.
#pragma once

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/CArchive.h"
#include "document/CDocument.h"

namespace faults {

namespace fs = std::filesystem;

// A folder of the test's own that anyone may enter and write, removed afterwards.
class CScratch {
public:
    CScratch()
        : path(fs::temp_directory_path() /
               ("kavro-faults-" + std::to_string(getpid()) + "-" + std::to_string(Next()))) {
        fs::create_directories(path);
        fs::permissions(path, fs::perms::all);
    }
    ~CScratch() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    fs::path path;

private:
    static int Next() {
        static int count = 0;
        return ++count;
    }
};

inline std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// What a folder holds, every entry below it as it is (links not followed): its kind, mode, owner
// and bytes, or a link's target. Two states are equal when nothing in the folder changed.
struct CEntryState {
    mode_t mode = 0; // with the kind
    uid_t owner = 0;
    std::string content;
    bool operator==(const CEntryState&) const = default;
};
using CTreeState = std::map<std::string, CEntryState>;

inline void PrintTo(const CEntryState& entry, std::ostream* out) {
    *out << "mode " << std::oct << entry.mode << std::dec << ", owner " << entry.owner << ", "
         << entry.content.size() << " bytes";
}

inline CTreeState TreeState(const fs::path& folder) {
    CTreeState state;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0)
            continue;
        CEntryState& entry = state[fs::relative(it->path(), folder).string()];
        entry.mode = st.st_mode;
        entry.owner = st.st_uid;
        if (S_ISLNK(st.st_mode))
            entry.content = fs::read_symlink(it->path(), ignored).string();
        else if (S_ISREG(st.st_mode))
            entry.content = FileBytes(it->path());
    }
    return state;
}

// A document whose whole content is its text, as a program document saves its editor's lines.
class CTextDocument : public CDocument {
public:
    std::string text;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring())
            archive.WriteString(text);
        else
            text.assign(std::istreambuf_iterator<char>(archive.Input()), {});
    }
};

// The exit status of `body` run in a child process that, when the test runs as root (whom
// permissions do not stop), becomes the ordinary user "nobody" first; 100 when it could not.
template <typename Body>
int RunAsOrdinaryUser(Body body) {
    const pid_t child = fork();
    if (child < 0)
        return 101;
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 102;
    return WEXITSTATUS(status);
}

} // namespace faults
