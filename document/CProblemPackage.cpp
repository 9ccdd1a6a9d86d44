#include "CProblemPackage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <optional>
#include <sys/stat.h>

#include "EPackage.h"
#include "FileErrorText.h"
#include "PackageFolder.h"
#include "PackageLimits.h"
#include "PackageMessages.h"
#include "PackageZip.h"
#include "YamlFields.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const char* const kStatementFolders[] = {"problem_statement", "statement"};
// The statement's languages in the order they are taken; after them any other problem.LANG.md.
const char* const kStatementNames[] = {"problem.ru.md", "problem.md", "problem.en.md"};
const char* const kValidatorFolders[] = {"output_validator", "output_validators"};

std::string BaseName(std::string path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const std::string_view suffix : {".zip", ".kpp"})
        if (name.size() > suffix.size() && name.ends_with(suffix))
            name.resize(name.size() - suffix.size());
    return name;
}

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool IsDateVersion(std::string_view version) {
    if (version.ends_with("-draft"))
        version.remove_suffix(6);
    if (version.size() != 7 || version[4] != '-')
        return false;
    for (std::size_t i = 0; i < version.size(); ++i)
        if (i != 4 && (version[i] < '0' || version[i] > '9'))
            return false;
    return true;
}

class CPackageParse {
public:
    explicit CPackageParse(const CPackageTree& tree)
        : tree(tree), settingsFile(tree.Where("problem.yaml")) {}

    CProblemPackage Parse() {
        const std::string* settings = tree.Read("problem.yaml");
        if (settings == nullptr)
            throw EPackage{tree.GetLocation(), pkgmsg::kNoProblemYaml};
        const YAML::Node top = ParseYamlMap(*settings, settingsFile);
        CProblemPackage package;
        package.location = tree.GetLocation();
        const bool legacy = ReadVersion(top);
        ReadKind(top, legacy);
        package.name = ReadName(top).value_or(BaseName(tree.GetLocation()));
        package.uuid = StringAt(top, "uuid", "uuid", settingsFile).value_or("");
        ReadLimits(top, package);
        ReadFlags(top);
        ReadStatement(package);
        ReadTests(package);
        return package;
    }

private:
    // Whether the package is of the legacy version, which has no version key.
    bool ReadVersion(const YAML::Node& top) {
        const std::optional<std::string> version =
            StringAt(top, "problem_format_version", "problem_format_version", settingsFile);
        if (!version || version->starts_with("legacy"))
            return true;
        if (*version != "draft" && !IsDateVersion(*version))
            throw EPackage{settingsFile, AtKey("problem_format_version", pkgmsg::kFormatVersion)};
        return false;
    }

    // Only tasks that a program answers test by test, against the default validator.
    void ReadKind(const YAML::Node& top, bool legacy) {
        if (const auto types = StringsAt(top, "type", "type", settingsFile))
            for (const std::string& type : *types)
                if (type != "pass-fail" && type != "scoring")
                    throw EPackage{settingsFile, AtKey("type", pkgmsg::kProblemType)};
        if (const auto validation = StringAt(top, "validation", "validation", settingsFile))
            if (validation->find("custom") != std::string::npos ||
                validation->find("interactive") != std::string::npos)
                throw EPackage{settingsFile, AtKey("validation", pkgmsg::kCustomValidation)};
        // Since the dated versions, an output validator's mere presence replaces the default.
        if (!legacy)
            for (const char* folder : kValidatorFolders)
                if (!tree.FilesUnder(folder).empty())
                    throw EPackage{tree.Where(folder), pkgmsg::kCustomValidator};
    }

    std::optional<std::string> ReadName(const YAML::Node& top) {
        const YAML::Node name = top["name"];
        if (!name.IsDefined() || name.IsNull())
            return std::nullopt;
        if (name.IsScalar())
            return name.Scalar();
        if (!name.IsMap())
            throw EPackage{settingsFile, AtKey("name", pkgmsg::kExpectedString)};
        for (const char* language : {"ru", "en"})
            if (auto named =
                    StringAt(name, language, std::string("name.") + language, settingsFile))
                return named;
        for (const auto& entry : name)
            if (entry.second.IsScalar())
                return entry.second.Scalar();
        return std::nullopt;
    }

    void ReadLimits(const YAML::Node& top, CProblemPackage& package) {
        using namespace package_limits;
        const YAML::Node limits = MapAt(top, "limits", "limits", settingsFile);
        package.timeLimitSeconds = kDefaultTimeLimitSeconds;
        if (const auto seconds =
                NumberAt(limits, "time_limit", "limits.time_limit", settingsFile)) {
            if (!(*seconds > 0 && *seconds <= kMaxTimeLimitSeconds))
                throw EPackage{settingsFile, AtKey("limits.time_limit", pkgmsg::kTimeLimitRange)};
            package.timeLimitSeconds = *seconds;
        }
        int64_t outputMiB = kDefaultOutputMiB;
        if (const auto mib = NumberAt(limits, "output", "limits.output", settingsFile)) {
            if (!(*mib >= 1 && *mib <= double(kMaxOutputMiB) && std::floor(*mib) == *mib))
                throw EPackage{settingsFile, AtKey("limits.output", pkgmsg::kOutputLimitRange)};
            outputMiB = static_cast<int64_t>(*mib);
        }
        package.outputLimitBytes = static_cast<std::size_t>(outputMiB) << 20;
        int64_t memoryMiB = kDefaultMemoryMiB;
        if (const auto mib = NumberAt(limits, "memory", "limits.memory", settingsFile)) {
            if (!(*mib >= 1 && *mib <= double(kMaxMemoryMiB) && std::floor(*mib) == *mib))
                throw EPackage{settingsFile, AtKey("limits.memory", pkgmsg::kMemoryLimitRange)};
            memoryMiB = static_cast<int64_t>(*mib);
        }
        package.memoryLimitBytes = static_cast<std::size_t>(memoryMiB) << 20;
    }

    void ReadFlags(const YAML::Node& top) {
        const auto flags = WordsAt(top, "validator_flags", "validator_flags", settingsFile);
        if (!flags)
            return;
        if (const auto fault = ApplyValidatorFlags(*flags, packageOptions))
            throw EPackage{settingsFile, *fault};
    }

    void ReadStatement(CProblemPackage& package) {
        const std::string path = StatementPath();
        std::string_view text = *tree.Read(path);
        if (!IsUtf8(text))
            throw EPackage{tree.Where(path), pkgmsg::kNotUtf8};
        if (text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
        package.statement = std::string(text);
        package.statementFile = path;
    }

    std::string StatementPath() const {
        for (const char* folder : kStatementFolders)
            for (const char* name : kStatementNames)
                if (const std::string path = std::string(folder) + "/" + name; tree.Read(path))
                    return path;
        std::optional<std::string> other;
        for (const char* folder : kStatementFolders)
            for (const std::string& path : tree.FilesUnder(folder)) {
                const std::string name = path.substr(std::string_view(folder).size() + 1);
                if (!name.starts_with("problem") || name.find('/') != std::string::npos)
                    continue;
                if (tree.Read(path))
                    return path; // problem.LANG.md: the walk reads only Markdown statements
                if (!other)
                    other = path;
            }
        if (other)
            throw EPackage{tree.Where(*other), pkgmsg::kStatementFormat};
        throw EPackage{tree.GetLocation(), pkgmsg::kNoStatement};
    }

    void ReadTests(CProblemPackage& package) {
        for (const char* kind : {"data/sample", "data/secret"})
            for (const std::string& path : tree.FilesUnder(kind))
                if (path.ends_with(".in"))
                    AddTest(package, path, kind == std::string_view("data/sample"));
        if (package.SampleCount() == package.tests.size())
            throw EPackage{tree.Where("data/secret"), pkgmsg::kNoSecretTests};
    }

    void AddTest(CProblemPackage& package, const std::string& input, bool sample) {
        if (package.tests.size() >= package_limits::kTests)
            throw EPackage{tree.GetLocation(), pkgmsg::kTooManyTests};
        const std::string stem = input.substr(0, input.size() - 3);
        const std::string* in = tree.Read(input);
        const std::string* answer = tree.Read(stem + ".ans");
        if (answer == nullptr)
            throw EPackage{tree.Where(input), pkgmsg::kMissingAnswer};
        for (const auto& [path, text] : {std::pair{input, in}, std::pair{stem + ".ans", answer}})
            if (!IsUtf8(*text))
                throw EPackage{tree.Where(path), pkgmsg::kNotUtf8};
        CPackageTest test;
        test.name = stem.substr(5); // below data/
        test.sample = sample;
        test.input = *in;
        test.answer = *answer;
        test.validator = GroupOptions(FolderOf(input));
        package.tests.push_back(std::move(test));
    }

    // The options of the group in `folder`: the package's, then those of the nearest settings
    // file of the folder or of a folder above it, up to data/.
    CValidatorOptions GroupOptions(const std::string& folder) {
        const auto known = groupOptions.find(folder);
        if (known != groupOptions.end())
            return known->second;
        std::optional<CValidatorOptions> options = OwnOptions(folder);
        if (!options)
            options = folder == "data" ? packageOptions : GroupOptions(FolderOf(folder));
        return groupOptions[folder] = *options;
    }

    std::optional<CValidatorOptions> OwnOptions(const std::string& folder) {
        std::optional<std::vector<std::string>> flags;
        if (const std::string* legacy = tree.Read(folder + "/testdata.yaml")) {
            const std::string where = tree.Where(folder + "/testdata.yaml");
            const YAML::Node top = ParseYamlMap(*legacy, where);
            const YAML::Node named = top["output_validator_flags"];
            if (named.IsDefined() && named.IsMap())
                throw EPackage{where, AtKey("output_validator_flags", pkgmsg::kCustomValidation)};
            flags = WordsAt(top, "output_validator_flags", "output_validator_flags", where);
            if (flags)
                return Applied(*flags, where);
        }
        if (const std::string* dated = tree.Read(folder + "/test_group.yaml")) {
            const std::string where = tree.Where(folder + "/test_group.yaml");
            const YAML::Node top = ParseYamlMap(*dated, where);
            flags = WordsAt(top, "output_validator_args", "output_validator_args", where);
            if (flags)
                return Applied(*flags, where);
        }
        return std::nullopt;
    }

    CValidatorOptions Applied(const std::vector<std::string>& flags, const std::string& where) {
        CValidatorOptions options = packageOptions;
        if (const auto fault = ApplyValidatorFlags(flags, options))
            throw EPackage{where, *fault};
        return options;
    }

    const CPackageTree& tree;
    const std::string settingsFile;
    CValidatorOptions packageOptions;
    std::map<std::string, CValidatorOptions> groupOptions;
};

} // namespace

std::size_t CProblemPackage::SampleCount() const {
    return static_cast<std::size_t>(
        std::count_if(tests.begin(), tests.end(), [](const CPackageTest& t) { return t.sample; }));
}

CProblemPackage ParseProblemPackage(const CPackageTree& tree) {
    try {
        return CPackageParse(tree).Parse();
    } catch (const YAML::Exception& error) { // what a node asked the wrong way throws
        throw EPackage{tree.Where("problem.yaml"),
                       AtPlace(error.mark.line + 1, error.mark.column + 1, pkgmsg::kYamlSyntax)};
    }
}

CProblemPackage ReadProblemPackage(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw EPackage{path, FileErrorText(errno)};
    if (S_ISDIR(st.st_mode))
        return ParseProblemPackage(ReadPackageFolder(path));
    if (!S_ISREG(st.st_mode))
        throw EPackage{path, pkgmsg::kNotFolderOrZip};
    if (BaseName(path) == "problem.yaml")
        return ReadProblemPackage(FolderOf(path).empty() ? "." : FolderOf(path));
    return ParseProblemPackage(ReadPackageZip(path));
}
