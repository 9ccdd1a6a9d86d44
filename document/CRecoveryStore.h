// Texts kept against the IDE's death: each modified program's text, with what restoring it
// needs, in the user's state folder and never beside the program's own file. Every running IDE
// has a session there, a folder that it holds locked (flock) while it lives: whatever ends an
// IDE, its lock is free afterwards, so the next start finds the texts it left, and two running
// IDEs never take each other's.
//
//   $XDG_STATE_HOME/kavro/recovery/     (~/.local/state/kavro/recovery without it), 0700
//       session-XXXXXX/                 one IDE's, made under ".starting-XXXXXX" and renamed
//           lock                        its process id, for people; locked too, for older IDEs
//           1.recovery  2.recovery ...  one document's text each (RecoveryFile.h), 0600
//
// The folder is the user's alone: everything in it is made and opened through the descriptors of
// folders already checked, never through a link, and checked for its owner and kind on what was
// opened. A folder there that is not the user's, or a link where the folder should be, turns the
// keeping off (IsOpen is false) rather than trusting it; one of the user's own that others may
// enter is made private first. Nothing outside the folder is ever written or removed: a session
// that is a link or no folder is never entered, a file that is a link or not the user's never
// read, and removing goes by name within the folders held.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CDescriptor.h"
#include "RecoveryFile.h"

class CRecoveryStore {
public:
    // A text that an IDE no longer running left, moved into this session: what its header says
    // of it, and when it was written (nanoseconds since the epoch). Read reads the text.
    struct CLeftText {
        std::string entry;
        std::string path;
        std::string title;
        CSourceFormat format;
        int64_t writtenAt = 0;
    };

    static constexpr std::string_view kFileSuffix = ".recovery";

    // $XDG_STATE_HOME/kavro/recovery when that names an absolute path, else the same under
    // ~/.local/state.
    static std::string DefaultFolder();

    // A session of its own under `folder`, which is made (private to the user) as needed.
    explicit CRecoveryStore(std::string folder = DefaultFolder());
    // The IDE ends as it should: its session goes, with every text in it.
    ~CRecoveryStore();
    CRecoveryStore(const CRecoveryStore&) = delete;
    CRecoveryStore& operator=(const CRecoveryStore&) = delete;

    // False when the session could not be made: then nothing is kept, and GetError says why
    // (Windows-1251).
    bool IsOpen() const { return session.IsOpen(); }
    const std::string& GetError() const { return error; }
    const std::string& GetFolder() const { return folder; }
    // Where the session was made (for people: the store itself goes by its descriptor).
    std::string GetSessionFolder() const;

    // The name of one more document's text in this session.
    std::string NewEntry();
    std::string EntryPath(const std::string& entry) const;
    // Writes an entry's text whole, replacing what it held; the reason when it could not.
    std::optional<std::string> Write(const std::string& entry, const CRecoveredText& text);
    // The entry's text, read no further than its header says; nothing when it holds none.
    std::optional<CRecoveredText> Read(const std::string& entry) const;
    void Remove(const std::string& entry);

    // The texts that the sessions of IDEs no longer running left, oldest first, moved into this
    // session: no IDE starting now takes them too, and should this one die before they are
    // restored or removed, the next start finds them again. Those sessions go; a file there that
    // is no recovery file of the user's stays where it is.
    std::vector<CLeftText> TakeOverLeftTexts();

private:
    void Open();
    // The session made under a name no other IDE looks at, locked, then shown under its own.
    bool MakeSession(const std::string& suffix, int& failure);
    // Moves the texts of one session that no IDE holds into this one.
    void TakeOverSession(const std::string& name, std::vector<CLeftText>& taken);
    // Moves one recovery file of a session taken over into this one.
    void TakeOverText(int other, const std::string& name, std::vector<CLeftText>& taken);

    std::string folder;
    std::string sessionName;
    std::string error;
    CDescriptor folderHeld{-1};
    CDescriptor session{-1}; // locked while the store lives
    CDescriptor lock{-1};
    std::set<std::string> entries; // written or taken over: this session's to remove
    int lastEntry = 0;
};

// Whether a restored text may take the path it claims: not when the path is a link, or names
// something other than a file of the user's own (one that is gone may be made again).
bool MayRestoreAtPath(const std::string& path);
