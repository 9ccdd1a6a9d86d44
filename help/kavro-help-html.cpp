// kavro-help-html HELPFILE FOLDER: the reference as HTML pages; run by the build.
#include <filesystem>
#include <iostream>

#include "CHelpFile.h"
#include "HelpHtml.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: kavro-help-html HELPFILE FOLDER\n";
        return 64;
    }
    CHelpFile help;
    const CHelpStatus status = help.Load(argv[1]);
    if (!status.ok) {
        std::cerr << status.Describe(argv[1]) << '\n';
        return 1;
    }
    // With an error code, create_directories reports a failure here instead of throwing; a folder
    // that exists already is no failure.
    std::error_code made;
    std::filesystem::create_directories(argv[2], made);
    std::string error;
    // The writer needs an existing folder, so it is skipped when `made` holds an error, and the
    // message then comes from there.
    if (made || !WriteHelpHtml(help, argv[2], error)) {
        std::cerr << "kavro-help-html: " << (made ? made.message() : error) << '\n';
        return 1;
    }
    return 0;
}
