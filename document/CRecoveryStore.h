// Texts kept against the IDE's death: each modified program's text, with what restoring it
// needs, in the user's state folder and never beside the program's own file. Every running IDE
// has a session there, a folder with a lock file that it holds (flock) while it lives: whatever
// ends an IDE, its lock is free afterwards, so the next start finds the texts it left, and two
// running IDEs never take each other's.
//
//   $XDG_STATE_HOME/kavro/recovery/     (~/.local/state/kavro/recovery without it), private
//       session-XXXXXX/                 one IDE's, made under ".starting-XXXXXX" and renamed
//           lock                        held while the IDE runs; its process id, for people
//           1.recovery  2.recovery ...  one document's text each, written whole (FileSave)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CDescriptor.h"
#include "text/SourceEncoding.h"

struct CRecoveredText {
    std::string bytes; // the text as its file holds it, in `format`
    std::string path;  // the document's file; empty for one never saved
    std::string title; // Windows-1251
    CSourceFormat format;

    bool operator==(const CRecoveredText&) const = default;
};

// A recovery file's bytes, and back: nothing when the bytes are no recovery file.
std::string RecoveryFileBytes(const CRecoveredText& text);
std::optional<CRecoveredText> ParseRecoveryFile(std::string_view bytes);
// The recovery file at `path`, or nothing when it cannot be read or is none.
std::optional<CRecoveredText> ReadRecoveryFile(const std::string& path);

class CRecoveryStore {
public:
    // A text that an IDE no longer running left, moved into this session.
    struct CLeftText {
        std::string entry;
        CRecoveredText text;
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
    bool IsOpen() const { return lock.IsOpen(); }
    const std::string& GetError() const { return error; }
    const std::string& GetFolder() const { return folder; }
    const std::string& GetSessionFolder() const { return session; }

    // The name of one more document's text in this session.
    std::string NewEntry();
    std::string EntryPath(const std::string& entry) const;
    // Writes an entry's text whole, replacing what it held; the reason when it could not.
    std::optional<std::string> Write(const std::string& entry, const CRecoveredText& text);
    void Remove(const std::string& entry);

    // The texts that the sessions of IDEs no longer running left, oldest first, moved into this
    // session: no IDE starting now takes them too, and should this one die before they are
    // restored or removed, the next start finds them again. Those sessions go; a file there that
    // is no recovery file stays where it is.
    std::vector<CLeftText> TakeOverLeftTexts();

private:
    void Open();
    // Moves the texts of one session that no IDE holds into this one.
    void TakeOverSession(const std::string& other, std::vector<CLeftText>& taken);

    std::string folder;
    std::string session;
    std::string error;
    CDescriptor lock{-1};
    int lastEntry = 0;
};
