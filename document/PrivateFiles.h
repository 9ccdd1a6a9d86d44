// Files that Kavro keeps for the user alone (the workbook): 0600 in folders of 0700, every name
// opened relative to its folder and never through a symbolic link, and each file written whole
// to a new name and renamed over the old one, so that an interrupted write leaves one or the
// other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CDescriptor.h"
#include "FileBytes.h"

// $XDG_DATA_HOME when that names an absolute path, else ~/.local/share.
std::string UserDataFolder();

// The folder at `path`, made with the folders above it that are missing (each 0700), opened
// without following a link at its last name, and made 0700 if it was wider. Refused (errno, and
// a closed descriptor) when it is a link, no folder, or someone else's.
CDescriptor OpenPrivateFolder(const std::string& path, int& error);

// Writes `bytes` as `name` in the open folder; 0 or the errno value.
int WritePrivateFile(int folder, const std::string& name, std::string_view bytes);
// Reads `name` in the open folder, a regular file of at most `limit` bytes, never through a link.
CFileBytes ReadFileAt(int folder, const std::string& name, std::size_t limit);
