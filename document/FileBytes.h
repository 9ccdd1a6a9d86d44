// Reading the whole of a file with bounds: only a regular file (anything else could block, like a
// pipe without a writer, or never end, like a device), and no more than a limit.
#pragma once

#include <cstddef>
#include <string>

// Far above any real program, far below what would exhaust the memory.
inline constexpr std::size_t kSourceFileLimit = std::size_t{64} << 20;

struct CFileBytes {
    std::string bytes;
    int error = 0; // 0, an errno value or a FileRefusal, for FileErrorText
};

// Opens without waiting (a pipe without a writer opens at once) and looks at what it opened
// before reading: a folder is EISDIR, anything else but a regular file kNotRegularFile. More
// than `limit` bytes, stated or read, is kFileTooLarge; at most limit + 1 bytes are read.
CFileBytes ReadFileBytes(const std::string& path, std::size_t limit);
// The same of the name `name` in the open `folder`, never through a symbolic link.
CFileBytes ReadFileBytesAt(int folder, const std::string& name, std::size_t limit);
// The bytes of an open descriptor (standard input) to its end, with the same bound; waits for
// them as long as it takes.
CFileBytes ReadDescriptorBytes(int fd, std::size_t limit);
