// Where Kavro keeps what is the user's own, by the XDG base-directory rules: a variable that
// names an absolute path, else its place under the home folder.
#pragma once

#include <string>

// $HOME, else the user's entry in the password database, else "/".
std::string HomeFolder();
// $XDG_DATA_HOME, else ~/.local/share: the workbook.
std::string UserDataFolder();
// $XDG_STATE_HOME, else ~/.local/state: the texts kept for recovery.
std::string UserStateFolder();
