// Reading a source file into a line buffer exactly as the IDE opens it, so that the compiled text,
// its line numbers and its columns agree with the editor's.
#pragma once

#include <cstddef>
#include <string>

#include "document/FileBytes.h"

class CLineBuffer;

// The path "-" reads standard input to its end; any other must name a regular file. Either holds
// at most `limit` bytes. False, with the reason in `error` (Windows-1251), when the file cannot
// be read; the buffer is then left as it was.
bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error,
                    std::size_t limit = kSourceFileLimit);

// A source file's bytes as the buffer's lines: bytes that are valid UTF-8 with Cyrillic letters
// are converted to Windows-1251 first; any others are taken as Windows-1251 bytes.
void ReadSourceText(std::string bytes, CLineBuffer& buffer);
