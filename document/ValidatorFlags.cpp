#include "ValidatorFlags.h"

#include "EPackage.h"
#include "PackageMessages.h"
#include "YamlFields.h"

namespace {

enum class Tolerance { Absolute, Relative, Both };

struct CToleranceFlag {
    const char* name;
    Tolerance sets;
};

constexpr CToleranceFlag kToleranceFlags[] = {
    {"float_absolute_tolerance", Tolerance::Absolute},
    {"float_relative_tolerance", Tolerance::Relative},
    {"float_tolerance", Tolerance::Both},
};

const CToleranceFlag* ToleranceFlag(const std::string& word) {
    for (const CToleranceFlag& flag : kToleranceFlags)
        if (word == flag.name)
            return &flag;
    return nullptr;
}

} // namespace

std::optional<std::string> ApplyValidatorFlags(const std::vector<std::string>& flags,
                                               CValidatorOptions& options) {
    bool absoluteGiven = false, relativeGiven = false;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string& word = flags[i];
        if (word == "case_sensitive") {
            options.caseSensitive = true;
            continue;
        }
        if (word == "space_change_sensitive") {
            options.spaceChangeSensitive = true;
            continue;
        }
        const CToleranceFlag* flag = ToleranceFlag(word);
        if (flag == nullptr)
            return AtKey(word, pkgmsg::kUnknownFlag);
        const std::optional<double> value =
            i + 1 < flags.size() ? ParseYamlNumber(flags[i + 1]) : std::nullopt;
        if (!value || *value < 0)
            return AtKey(word, pkgmsg::kToleranceValue);
        ++i;
        const bool absolute = flag->sets != Tolerance::Relative;
        const bool relative = flag->sets != Tolerance::Absolute;
        if ((absolute && absoluteGiven) || (relative && relativeGiven))
            return AtKey(word, pkgmsg::kToleranceTwice);
        if (absolute) {
            options.absoluteTolerance = value;
            absoluteGiven = true;
        }
        if (relative) {
            options.relativeTolerance = value;
            relativeGiven = true;
        }
    }
    return std::nullopt;
}
