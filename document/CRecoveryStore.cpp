#include "CRecoveryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "FileBytes.h"
#include "FileErrorText.h"
#include "FileSave.h"
#include "LengthFields.h"

namespace {

constexpr std::string_view kHeader = "KAVRO RECOVERY 1\n";
constexpr std::string_view kSessionPrefix = "session-";
constexpr std::string_view kStartingPrefix = ".starting-";
constexpr const char* kLockName = "lock";
// A text may grow in the editor far beyond what a file may hold to be opened, and UTF-8 takes up
// to three bytes for one of Windows-1251.
constexpr std::size_t kRecoveryFileLimit = std::size_t{4} << 30;

std::optional<SourceEncoding> EncodingNamed(std::string_view name) {
    for (const SourceEncoding encoding : {SourceEncoding::Windows1251, SourceEncoding::Utf8})
        if (name == SourceEncodingName(encoding))
            return encoding;
    return std::nullopt;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// Makes the folder and the missing ones above it, private to the user; false (errno) when one
// cannot be made or the path names something else.
bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
}

std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// The recovery files of a session, in the order their documents were first written.
std::vector<std::string> RecoveryFileNames(const std::string& session) {
    std::vector<std::pair<long, std::string>> numbered;
    for (std::string& name : FolderNames(session))
        if (name.ends_with(CRecoveryStore::kFileSuffix) && !name.starts_with("."))
            numbered.emplace_back(std::strtol(name.c_str(), nullptr, 10), std::move(name));
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> names;
    for (auto& [number, name] : numbered)
        names.push_back(std::move(name));
    return names;
}

// When the file was last written, in nanoseconds; 0 when it cannot be told.
int64_t WrittenAt(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

} // namespace

// --- the file ------------------------------------------------------------------------------

std::string RecoveryFileBytes(const CRecoveredText& text) {
    std::string out(kHeader);
    AppendField(out, "path", text.path);
    AppendField(out, "title", text.title);
    AppendField(out, "encoding", SourceEncodingName(text.format.encoding));
    AppendField(out, "mark", text.format.byteOrderMark ? "1" : "0");
    AppendField(out, "text", text.bytes);
    return out;
}

std::optional<CRecoveredText> ParseRecoveryFile(std::string_view bytes) {
    if (!bytes.starts_with(kHeader))
        return std::nullopt;
    const auto fields = ParseFields(bytes.substr(kHeader.size()));
    if (!fields)
        return std::nullopt;
    const auto field = [&](std::string_view name) { return FieldOf(*fields, name); };
    const auto path = field("path"), title = field("title"), encoding = field("encoding"),
               mark = field("mark"), text = field("text");
    if (!path || !title || !encoding || !mark || !text || (*mark != "0" && *mark != "1"))
        return std::nullopt;
    const std::optional<SourceEncoding> named = EncodingNamed(*encoding);
    if (!named)
        return std::nullopt;
    return CRecoveredText{
        std::string(*text), std::string(*path), std::string(*title), {*named, *mark == "1"}};
}

std::optional<CRecoveredText> ReadRecoveryFile(const std::string& path) {
    const CFileBytes file = ReadFileBytes(path, kRecoveryFileLimit);
    if (file.error != 0)
        return std::nullopt;
    return ParseRecoveryFile(file.bytes);
}

// --- the store -----------------------------------------------------------------------------

std::string CRecoveryStore::DefaultFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base =
        state != nullptr && state[0] == '/' ? state : HomeFolder() + "/.local/state";
    return base + "/kavro/recovery";
}

CRecoveryStore::CRecoveryStore(std::string folder) : folder(std::move(folder)) {
    Open();
}

// The session is made under a name no other IDE takes over and shows under its own only with its
// lock held, so none finds it unlocked while it is being made.
void CRecoveryStore::Open() {
    if (!MakeFolders(folder)) {
        error = FileErrorText(errno);
        return;
    }
    std::string starting = folder + "/" + std::string(kStartingPrefix) + "XXXXXX";
    if (mkdtemp(starting.data()) == nullptr) {
        error = FileErrorText(errno);
        return;
    }
    const std::string lockPath = starting + "/" + kLockName;
    CDescriptor file(open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    const std::string named =
        folder + "/" + std::string(kSessionPrefix) + starting.substr(starting.size() - 6);
    if (!file.IsOpen() || flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
        rename(starting.c_str(), named.c_str()) != 0) {
        error = FileErrorText(errno);
        unlink(lockPath.c_str());
        rmdir(starting.c_str());
        return;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    (void)!write(file.Get(), pid.data(), pid.size()); // for people only: the lock is what counts
    session = named;
    lock = std::move(file);
}

CRecoveryStore::~CRecoveryStore() {
    if (!IsOpen())
        return;
    for (const std::string& name : FolderNames(session))
        if (name != kLockName)
            unlink((session + "/" + name).c_str());
    unlink((session + "/" + kLockName).c_str());
    rmdir(session.c_str());
}

std::string CRecoveryStore::NewEntry() {
    return std::to_string(++lastEntry);
}

std::string CRecoveryStore::EntryPath(const std::string& entry) const {
    return session + "/" + entry + std::string(kFileSuffix);
}

std::optional<std::string> CRecoveryStore::Write(const std::string& entry,
                                                 const CRecoveredText& text) {
    if (!IsOpen())
        return error;
    const CSaveOutcome outcome = SaveFileBytes(EntryPath(entry), RecoveryFileBytes(text));
    if (outcome.way == SaveWay::None)
        return outcome.error;
    return std::nullopt;
}

void CRecoveryStore::Remove(const std::string& entry) {
    if (IsOpen())
        unlink(EntryPath(entry).c_str());
}

std::vector<CRecoveryStore::CLeftText> CRecoveryStore::TakeOverLeftTexts() {
    std::vector<CLeftText> taken;
    if (!IsOpen())
        return taken;
    for (const std::string& name : FolderNames(folder))
        if (name.starts_with(kSessionPrefix) && folder + "/" + name != session)
            TakeOverSession(folder + "/" + name, taken);
    std::vector<std::pair<int64_t, std::size_t>> order;
    for (std::size_t i = 0; i < taken.size(); ++i)
        order.emplace_back(WrittenAt(EntryPath(taken[i].entry)), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CLeftText> oldestFirst;
    for (const auto& [time, i] : order)
        oldestFirst.push_back(std::move(taken[i]));
    return oldestFirst;
}

// The other session's lock, once taken, is held until its texts are moved: an IDE starting at
// the same moment finds it held and leaves it.
void CRecoveryStore::TakeOverSession(const std::string& other, std::vector<CLeftText>& taken) {
    const std::string otherLock = other + "/" + kLockName;
    const CDescriptor held(open(otherLock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (held.IsOpen() ? flock(held.Get(), LOCK_EX | LOCK_NB) != 0 : errno != ENOENT)
        return; // its IDE runs, or another takes it over
    for (const std::string& name : RecoveryFileNames(other)) {
        const std::string from = other + "/" + name;
        std::optional<CRecoveredText> text = ReadRecoveryFile(from);
        if (!text)
            continue;
        const std::string entry = NewEntry();
        if (rename(from.c_str(), EntryPath(entry).c_str()) == 0)
            taken.push_back({entry, std::move(*text)});
    }
    // What else is ours there: the lock, and the temporary files of writes it never finished.
    for (const std::string& name : FolderNames(other))
        if (name == kLockName || name.starts_with("."))
            unlink((other + "/" + name).c_str());
    rmdir(other.c_str());
}
