// Writing a document's bytes over its file so that nothing is lost. The new text goes to a file
// of its own beside the target, created exclusively under a random name and given the target's
// mode and owner before any byte, then flushed to the disk and renamed over the target: a save
// stopped at any moment leaves the old file or the new one whole. Where the folder cannot take a
// new file, a file that may be written is written in place instead.
//
// The path is walked one name at a time from a folder held open, so nothing can be swapped in
// behind the walk. Symbolic links are followed to the file they finally name, and stay links,
// but only a link whose way is the user's: the link and every folder on the way to it belong to
// the user or to root. In a folder that others may change, a link they planted could lead the
// save to any file of the user's (as the kernel's protected_symlinks rule also reasons); such a
// save is refused, naming the link.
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

// A file of the user's alone (mode 0600, whatever the umask) named `name` in the open `folder`,
// written whole beside and renamed over whatever the name held: a link there is replaced, never
// followed.
CSaveOutcome SavePrivateFileAt(int folder, const std::string& name, std::string_view bytes);
