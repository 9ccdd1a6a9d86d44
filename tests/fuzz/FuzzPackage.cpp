// The problem package reader over arbitrary bytes: as a .zip (bytes that begin with "PK"), or as
// the problem.yaml of a package whose other files are fixed, and the same bytes as a test's
// answer for the default validator. Whatever they hold, the reader either gives a package within
// its bounds or refuses it with an EPackage; nothing else escapes, nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/AnswerCheck.h"
#include "document/CProblemPackage.h"
#include "document/EPackage.h"
#include "document/PackageLimits.h"
#include "document/PackageZip.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckPackage(const CProblemPackage& package) {
    Check(package.tests.size() <= package_limits::kTests);
    Check(package.SampleCount() < package.tests.size());
    Check(package.timeLimitSeconds > 0 &&
          package.timeLimitSeconds <= package_limits::kMaxTimeLimitSeconds);
    Check(package.outputLimitBytes > 0 &&
          package.outputLimitBytes <= std::size_t(package_limits::kMaxOutputMiB) << 20);
    for (const CPackageTest& test : package.tests)
        Check(!test.name.empty() && test.input.size() <= package_limits::kTestFileBytes);
}

void Parse(const CPackageTree& tree) {
    try {
        CheckPackage(ParseProblemPackage(tree));
    } catch (const EPackage& refused) {
        Check(!refused.reason.empty() && !refused.Text().empty());
    }
}

// The bytes as problem.yaml, and as a group's testdata.yaml, beside files that are in order.
void ParseAsSettings(const std::string& bytes) {
    for (const bool group : {false, true}) {
        CPackageTree tree("fuzz");
        tree.AddRead("problem.yaml", group ? "name: x\n" : bytes);
        tree.AddRead("problem_statement/problem.ru.md", "Условие.\n");
        tree.AddRead("data/sample/1.in", "1\n");
        tree.AddRead("data/sample/1.ans", "1\n");
        tree.AddRead("data/secret/1.in", "2\n");
        tree.AddRead("data/secret/1.ans", "2\n");
        if (group)
            tree.AddRead("data/secret/testdata.yaml", bytes);
        Parse(tree);
    }
}

// The bytes as an answer, and as an output, under each kind of option.
void CompareAsAnswer(const std::string& bytes, uint8_t choice) {
    CValidatorOptions options;
    options.caseSensitive = (choice & 1) != 0;
    options.spaceChangeSensitive = (choice & 2) != 0;
    if ((choice & 4) != 0)
        options.absoluteTolerance = 1e-6;
    if ((choice & 8) != 0)
        options.relativeTolerance = 1e-3;
    const std::string output = "1 2.5 \nслово \n";
    Check(!CompareAnswer(bytes, bytes, options).has_value());
    if (const auto difference = CompareAnswer(output, bytes, options)) {
        Check(difference->inAnswer.offset <= bytes.size());
        Check(difference->inOutput.offset <= output.size());
        Check(!DifferenceText(*difference).empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.starts_with("PK")) {
        try {
            Parse(ReadPackageZipBytes(bytes, "fuzz.zip"));
        } catch (const EPackage& refused) {
            Check(!refused.reason.empty());
        }
        return 0;
    }
    ParseAsSettings(bytes);
    CompareAsAnswer(bytes, size > 0 ? data[0] : 0);
    return 0;
}
