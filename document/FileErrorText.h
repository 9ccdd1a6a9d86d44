// The user's words, in Windows-1251, for why a file operation failed.
#pragma once

#include <string>

// Refusals that no errno value names; negative, so that they meet none.
enum FileRefusal : int {
    kNotRegularFile = -1, // a device, a pipe or a socket where a file's text was expected
    kFileTooLarge = -2,   // more bytes than a source file may hold (FileBytes.h)
    kLinkNotFolder = -3,  // a symbolic link where a folder of the user's own was expected
    kNotOwned = -4,       // a folder of another user's where one of the user's own was expected
};

// The text for an errno value or a refusal; one that the table does not know gives its number.
std::string FileErrorText(int error);
// Why a save does not go through the symbolic link at `link` (a file-system path): another user
// could have put it there, or could change where it leads.
std::string UntrustedLinkText(const std::string& link);
