// Reading a source file into a line buffer exactly as the IDE opens it, so that the compiled text,
// its line numbers and its columns agree with the editor's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "document/FileBytes.h"

class CLineBuffer;

// The path "-" reads standard input to its end; any other must name a regular file. Either holds
// at most `limit` bytes. False, with the reason in `error` (Windows-1251), when the file cannot
// be read or holds a character that Windows-1251 lacks; the buffer is then left as it was.
bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error,
                    std::size_t limit = kSourceFileLimit);

// A source file's bytes as the buffer's lines, read as UTF-8 or as Windows-1251 by the rule the
// IDE reads them by (text/SourceEncoding.h). False, with the reason in `error`, when they hold a
// character that Windows-1251 lacks.
bool ReadSourceText(std::string_view bytes, CLineBuffer& buffer, std::string& error);
