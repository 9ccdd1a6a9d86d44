// The user's words, in Windows-1251, for why a file operation failed.
#pragma once

#include <string>

// Refusals that no errno value names; negative, so that they meet none.
enum FileRefusal : int {
    kNotRegularFile = -1, // a device, a pipe or a socket where a file's text was expected
    kFileTooLarge = -2,   // more bytes than a source file may hold (FileBytes.h)
};

// The text for an errno value or a refusal; one that the table does not know gives its number.
std::string FileErrorText(int error);
