// Writing a document's bytes over its file so that nothing is lost. The new text goes to a file
// of its own beside the target, created exclusively under a random name and given the target's
// mode and owner before any byte, then flushed to the disk and renamed over the target: a save
// stopped at any moment leaves the old file or the new one whole. Symbolic links are followed to
// the file they finally name, and stay links. Where the folder cannot take a new file, a file
// that may be written is written in place instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class SaveWay {
    None,     // not saved
    Replaced, // a new file renamed over the old one
    InPlace,  // the old file overwritten, as its folder takes no new file
};

struct CSaveOutcome {
    SaveWay way = SaveWay::None;
    std::string error; // Windows-1251, when not saved
};

// A name for the temporary file beside a target named `base`; called again while a file of that
// name exists.
using TemporaryNames = std::function<std::string(const std::string& base)>;
std::string RandomTemporaryName(const std::string& base);

CSaveOutcome SaveFileBytes(const std::string& path, std::string_view bytes,
                           const TemporaryNames& names = RandomTemporaryName);

// The file that `path` finally names, through every symbolic link on the way; a dangling link
// names the place it points to. An error value for a chain too long or unreadable, else 0.
std::string ResolveLinks(const std::string& path, int& error);
