// The user's words, in Windows-1251, for why a file operation failed.
#pragma once

#include <string>

// The text for an errno value; one that the table does not know gives its number.
std::string FileErrorText(int error);
