// Where the settings live: QSettings' file in the XDG place, $XDG_CONFIG_HOME/ORG/APP.conf
// (XDG_CONFIG_HOME unset: ~/.config), with the system-wide defaults that Qt reads behind it from
// ORG/APP.conf under XDG_CONFIG_DIRS (unset: /etc/xdg). A file that an earlier version kept under
// other names is read once and moved there, and the file is private to its user.
#pragma once

#include <QString>

// QSettings' organisation and application: its file is ORGANISATION/APPLICATION.conf.
struct CSettingsName {
    const char* organisation;
    const char* application;
};

// Before anything reads the settings: names the process's settings `name`, moves the file kept
// under `earlier` into the place (what the file there lacks is taken from it, then it goes, and
// its folder with it when that is left empty), and makes the file 0600 in a 0700 folder, created
// so when missing, never through a symbolic link. Returns the file's path.
QString UseSettingsPlace(const CSettingsName& name, const CSettingsName& earlier);
