// One text kept for recovery, as a file: a header line, then fields, each its name, a space, its
// length in decimal and a line feed, then its value and a line feed, so names, titles and texts
// hold any bytes. The text is the last field; everything before it fits in a small head, so a
// reader learns what a file holds, and how long it must be, from its first few kilobytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "FileBytes.h"
#include "text/SourceEncoding.h"

struct CRecoveredText {
    std::string bytes; // the text as its file holds it, in `format`
    std::string path;  // the document's file; empty for one never saved
    std::string title; // Windows-1251
    CSourceFormat format;

    bool operator==(const CRecoveredText&) const = default;
};

// What a recovery file says of its text, and where in the file the text lies.
struct CRecoveryHeader {
    std::string path;
    std::string title;
    CSourceFormat format;
    std::size_t textOffset = 0;
    std::size_t textLength = 0;

    bool operator==(const CRecoveryHeader&) const = default;
};

// The text is bounded as a program file is; the fields before it by the head.
inline constexpr std::size_t kRecoveryHeadLimit = std::size_t{16} << 10;
inline constexpr std::size_t kRecoveryFileLimit = kRecoveryHeadLimit + kSourceFileLimit + 1;

std::string RecoveryFileBytes(const CRecoveredText& text);
// Why the text makes no recovery file, 0 when it does: kFileTooLarge for a text longer than a
// program file may be, ENAMETOOLONG for a path and title that do not fit in the head.
int RecoveryFileRefusal(const CRecoveredText& text);
// The header of a file of `size` bytes that begins with `head` (at least its first
// kRecoveryHeadLimit bytes, or all of it); nothing when it is no recovery file of that size.
std::optional<CRecoveryHeader> ParseRecoveryHeader(std::string_view head, std::size_t size);
// The whole file's bytes, parsed; nothing when they are no recovery file.
std::optional<CRecoveredText> ParseRecoveryFile(std::string_view bytes);

// From an open regular file, reading only its head, then only the text its header promises.
std::optional<CRecoveryHeader> ReadRecoveryHeader(int fd);
std::optional<CRecoveredText> ReadRecoveryText(int fd);
// The recovery file at `path` (not through a link), or nothing when it is none.
std::optional<CRecoveredText> ReadRecoveryFile(const std::string& path);
