// How the default validator of the judges compares an answer, as a package's flags set it:
// case_sensitive, space_change_sensitive, float_absolute_tolerance E, float_relative_tolerance E
// and float_tolerance E (both at once).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CValidatorOptions {
    // As the layout defines the default: Latin letters match in either case, and any run of
    // white space matches any other.
    bool caseSensitive = false;
    bool spaceChangeSensitive = false;
    std::optional<double> absoluteTolerance;
    std::optional<double> relativeTolerance;

    bool HasTolerance() const { return absoluteTolerance || relativeTolerance; }
    bool operator==(const CValidatorOptions&) const = default;
};

// Applies the flags, in order, to `options`; what is wrong with them (a PackageMessages.def text
// after a key, with the flag named) when they are not the validator's, or nothing.
std::optional<std::string> ApplyValidatorFlags(const std::vector<std::string>& flags,
                                               CValidatorOptions& options);
