// A task as programming judges share one: a problem package, a folder or the same as a .zip.
//
//   problem.yaml                  name, uuid, limits (time_limit in seconds, output and memory
//                                 in MiB), validator_flags; a custom validation or an
//                                 interactive type is refused
//   problem_statement/problem.ru.md   the statement in Markdown (or problem.md, problem.en.md, any
//                                 problem.LANG.md; the folder may also be statement/)
//   data/sample/NAME.in, NAME.ans tests shown to the student
//   data/secret/NAME.in, NAME.ans tests that give verdicts only (subfolders are groups)
//   data/.../testdata.yaml        output_validator_flags of a group; test_group.yaml's
//                                 output_validator_args alike
//   submissions/accepted/*.kvr    solutions, which Kavro does not read (nor anything else)
//
// Every text is UTF-8. The bounds of PackageLimits.h hold; anything Kavro cannot use refuses the
// package with an EPackage naming the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CPackageTree.h"
#include "ValidatorFlags.h"

struct CPackageTest {
    std::string name; // its path under data/ without ".in": "sample/1", "secret/group/07"
    bool sample = false;
    std::string input; // UTF-8, as the package holds them
    std::string answer;
    CValidatorOptions validator;
};

struct CProblemPackage {
    std::string location;      // as the user named it
    std::string name;          // UTF-8: problem.yaml's, Russian first, else the folder's name
    std::string uuid;          // problem.yaml's, or empty
    std::string statement;     // Markdown, UTF-8
    std::string statementFile; // its path in the package
    double timeLimitSeconds = 1.0;
    std::size_t outputLimitBytes = 0;
    std::size_t memoryLimitBytes = std::size_t{2048} << 20;
    std::vector<CPackageTest> tests; // the samples first; each kind sorted by name

    std::size_t SampleCount() const;
};

// The package at `path`: a folder, a .zip, or a folder's problem.yaml. Throws EPackage.
CProblemPackage ReadProblemPackage(const std::string& path);
// The package of files already taken in.
CProblemPackage ParseProblemPackage(const CPackageTree& tree);
