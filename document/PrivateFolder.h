// Folders of the user's alone, reached through open descriptors: a name is looked up in a folder
// already checked, never through a symbolic link, and the folder's owner, kind and mode are
// checked on what was opened, so nothing can be swapped in between a check and its use.
#pragma once

#include <string>
#include <vector>

#include "CDescriptor.h"

// The folder at `path`, open as a starting point for the *at calls, the missing ones on the way
// made private to the user. Links on the way are followed: the path is the user's own choice (a
// home on another disk, say). An invalid descriptor and `error` (errno) when there is none.
CDescriptor OpenFolderMaking(const std::string& path, int& error);

// The folder `name` in `parent`, made when missing: only a folder of the user's own, never a
// link, and made private (0700) when it is not. Else an invalid descriptor and `error`, an errno
// value or kLinkNotFolder or kNotOwned (FileErrorText.h).
CDescriptor OpenPrivateFolder(int parent, const std::string& name, int& error);

// The folder at `path` whose last name is private: the folders above it as OpenFolderMaking
// takes them, the last as OpenPrivateFolder does.
CDescriptor OpenPrivateFolderPath(const std::string& path, int& error);

// The names in an open folder, "." and ".." left out.
std::vector<std::string> FolderNames(int folder);

// Renames `from` in `fromFolder` to `to` in `toFolder` unless something has that name; false
// (errno) when it did not. Where the file system cannot be asked to refuse, the name is looked
// at first: in a folder of the user's alone, nobody else comes between.
bool RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// Whether `name` in `parent` is, now, the very file or folder that `held` is open on.
bool NamesHeld(int parent, const std::string& name, int held);
