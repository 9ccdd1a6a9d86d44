// Reading a source file into a line buffer exactly as the IDE opens it, so that the compiled text,
// its line numbers and its columns agree with the editor's.
#pragma once

#include <string>

class CLineBuffer;

// A file that is valid UTF-8 with Cyrillic letters is converted to Windows-1251 first; any other
// is taken as Windows-1251 bytes; the path "-" reads standard input to its end. False, with the
// reason in `error`, when the file cannot be read; the buffer is then left as it was.
bool ReadSourceFile(const std::string& path, CLineBuffer& buffer, std::string& error);
