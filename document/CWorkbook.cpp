#include "CWorkbook.h"

#include <charconv>
#include <climits>
#include <cstdlib>

#include "CProblemPackage.h"
#include "FileBytes.h"
#include "FileErrorText.h"
#include "FileSave.h"
#include "LengthFields.h"
#include "PrivateFolder.h"
#include "UserFolders.h"
#include "text/Cp1251.h"

namespace {

constexpr std::string_view kHeader = "KAVRO WORKBOOK 1\n";
constexpr std::string_view kSuffix = ".task";
// A program as large as a source file may be, with room for the rest.
constexpr std::size_t kRecordLimit = kSourceFileLimit + (std::size_t{1} << 20);

// FNV-1a: a name that stays the same on every machine and in every build.
std::string FileNameOf(std::string_view key) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static const char hex[] = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        name[static_cast<std::size_t>(i)] = hex[hash & 15];
    return name + std::string(kSuffix);
}

std::optional<int32_t> NumberOf(std::string_view text) {
    int32_t value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<CTaskRecord> ParseRecord(std::string_view bytes) {
    if (!bytes.starts_with(kHeader))
        return std::nullopt;
    const std::optional<CLengthFields> fields = ParseFields(bytes.substr(kHeader.size()));
    if (!fields)
        return std::nullopt;
    const auto key = FieldOf(*fields, "key"), program = FieldOf(*fields, "program"),
               passed = FieldOf(*fields, "best_passed"), total = FieldOf(*fields, "best_total");
    if (!key || !program || !passed || !total)
        return std::nullopt;
    const auto passedNumber = NumberOf(*passed), totalNumber = NumberOf(*total);
    if (!passedNumber || !totalNumber || *passedNumber > *totalNumber)
        return std::nullopt;
    return CTaskRecord{std::string(*key), std::string(*program), *passedNumber, *totalNumber};
}

std::string RecordBytes(const CTaskRecord& record) {
    std::string out(kHeader);
    AppendField(out, "key", record.key);
    AppendField(out, "best_passed", std::to_string(record.bestPassed));
    AppendField(out, "best_total", std::to_string(record.bestTotal));
    AppendField(out, "program", record.program);
    return out;
}

bool Solves(int32_t passed, int32_t total) {
    return total > 0 && passed == total;
}

} // namespace

const char* TaskStateTitle(TaskState state) {
    switch (state) {
    case TaskState::NotStarted: return "не начата"_cp;
    case TaskState::Started: return "начата"_cp;
    case TaskState::Solved: return "решена"_cp;
    }
    return "";
}

TaskState CTaskRecord::State() const {
    return Solves(bestPassed, bestTotal) ? TaskState::Solved : TaskState::Started;
}

std::string CWorkbook::DefaultFolder() {
    return UserDataFolder() + "/kavro/workbook";
}

CWorkbook::CWorkbook(const std::string& path) {
    int failure = 0;
    folder = OpenPrivateFolderPath(path, failure);
    if (!folder.IsOpen())
        error = FileErrorText(failure);
}

std::string CWorkbook::TaskKey(const CProblemPackage& package, std::string_view course,
                               std::string_view entry) {
    if (!package.uuid.empty())
        return "uuid:" + package.uuid;
    if (!course.empty())
        return "course:" + std::string(course) + "/" + std::string(entry);
    char* real = realpath(package.location.c_str(), nullptr);
    const std::string path = real != nullptr ? real : package.location;
    std::free(real);
    return "path:" + path;
}

std::optional<CTaskRecord> CWorkbook::Find(const std::string& key) const {
    if (!IsOpen())
        return std::nullopt;
    const CFileBytes file = ReadFileBytesAt(folder.Get(), FileNameOf(key), kRecordLimit);
    if (file.error != 0)
        return std::nullopt;
    std::optional<CTaskRecord> record = ParseRecord(file.bytes);
    if (record && record->key != key)
        return std::nullopt; // another key with the same name: never taken for this one
    return record;
}

TaskState CWorkbook::StateOf(const std::string& key) const {
    const std::optional<CTaskRecord> record = Find(key);
    return record ? record->State() : TaskState::NotStarted;
}

std::optional<std::string> CWorkbook::KeepProgram(const std::string& key,
                                                  std::string_view program) {
    CTaskRecord record = Find(key).value_or(CTaskRecord{key, {}, 0, 0});
    record.program = std::string(program);
    return Write(record);
}

std::optional<std::string> CWorkbook::RecordCheck(const std::string& key, std::string_view program,
                                                  int32_t passed, int32_t total) {
    CTaskRecord record = Find(key).value_or(CTaskRecord{key, {}, 0, 0});
    record.program = std::string(program);
    const bool better =
        record.bestTotal == 0 ||
        (Solves(passed, total) && !Solves(record.bestPassed, record.bestTotal)) ||
        (!Solves(record.bestPassed, record.bestTotal) && passed > record.bestPassed);
    if (better) {
        record.bestPassed = passed;
        record.bestTotal = total;
    }
    return Write(record);
}

std::optional<std::string> CWorkbook::Write(const CTaskRecord& record) {
    if (!IsOpen())
        return error;
    CSaveOutcome saved =
        SavePrivateFileAt(folder.Get(), FileNameOf(record.key), RecordBytes(record));
    if (saved.way == SaveWay::None)
        return std::move(saved.error);
    return std::nullopt;
}
