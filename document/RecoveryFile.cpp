#include "RecoveryFile.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CDescriptor.h"
#include "FileErrorText.h"
#include "LengthFields.h"

namespace {

constexpr std::string_view kHeader = "KAVRO RECOVERY 1\n";
constexpr std::string_view kTextField = "text";

std::string HeadBytes(const CRecoveredText& text) {
    std::string out(kHeader);
    AppendField(out, "path", text.path);
    AppendField(out, "title", text.title);
    AppendField(out, "encoding", SourceEncodingName(text.format.encoding));
    AppendField(out, "mark", text.format.byteOrderMark ? "1" : "0");
    out.append(kTextField).append(" ").append(std::to_string(text.bytes.size())).append("\n");
    return out;
}

std::optional<SourceEncoding> EncodingNamed(std::string_view name) {
    for (const SourceEncoding encoding : {SourceEncoding::Windows1251, SourceEncoding::Utf8})
        if (name == SourceEncodingName(encoding))
            return encoding;
    return std::nullopt;
}

// Reads `out.size()` bytes from `offset`; false when the file holds fewer or cannot be read.
bool ReadExactly(int fd, std::string& out, std::size_t offset) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = pread(fd, out.data() + done, out.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// The file's size when it is a regular file that may be a recovery file.
std::optional<std::size_t> RecoveryFileSize(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        std::size_t(st.st_size) > kRecoveryFileLimit)
        return std::nullopt;
    return std::size_t(st.st_size);
}

} // namespace

std::string RecoveryFileBytes(const CRecoveredText& text) {
    std::string out = HeadBytes(text);
    out.append(text.bytes).append("\n");
    return out;
}

int RecoveryFileRefusal(const CRecoveredText& text) {
    if (text.bytes.size() > kSourceFileLimit)
        return kFileTooLarge;
    if (HeadBytes(text).size() > kRecoveryHeadLimit)
        return ENAMETOOLONG;
    return 0;
}

// Fields up to the text, each whole inside the head; the text must be the last, end one byte
// before the file does, and be no longer than a program file.
std::optional<CRecoveryHeader> ParseRecoveryHeader(std::string_view head, std::size_t size) {
    if (!head.starts_with(kHeader))
        return std::nullopt;
    head = head.substr(0, kRecoveryHeadLimit);
    std::size_t at = kHeader.size();
    std::optional<std::string_view> path, title, encoding, mark;
    for (;;) {
        const std::size_t space = head.find(' ', at);
        const std::size_t end = head.find('\n', at);
        if (space == std::string_view::npos || end == std::string_view::npos || space > end)
            return std::nullopt;
        std::size_t length = 0;
        const char* digits = head.data() + space + 1;
        const auto [stop, fault] = std::from_chars(digits, head.data() + end, length);
        if (fault != std::errc() || stop != head.data() + end || digits == stop)
            return std::nullopt;
        const std::string_view name = head.substr(at, space - at);
        const std::size_t value = end + 1;
        if (name == kTextField) {
            if (length > kSourceFileLimit || size != value + length + 1 || !path || !title ||
                !encoding || !mark || (*mark != "0" && *mark != "1"))
                return std::nullopt;
            const std::optional<SourceEncoding> named = EncodingNamed(*encoding);
            if (!named)
                return std::nullopt;
            return CRecoveryHeader{std::string(*path), std::string(*title),
                                   CSourceFormat{*named, *mark == "1"}, value, length};
        }
        if (head.size() - value <= length || head[value + length] != '\n')
            return std::nullopt;
        const std::string_view field = head.substr(value, length);
        for (auto& [known, slot] : {std::pair{"path", &path}, std::pair{"title", &title},
                                    std::pair{"encoding", &encoding}, std::pair{"mark", &mark}})
            if (name == known)
                *slot = field;
        at = value + length + 1;
    }
}

std::optional<CRecoveredText> ParseRecoveryFile(std::string_view bytes) {
    const std::optional<CRecoveryHeader> header = ParseRecoveryHeader(bytes, bytes.size());
    if (!header || bytes[header->textOffset + header->textLength] != '\n')
        return std::nullopt;
    return CRecoveredText{std::string(bytes.substr(header->textOffset, header->textLength)),
                          header->path, header->title, header->format};
}

std::optional<CRecoveryHeader> ReadRecoveryHeader(int fd) {
    const std::optional<std::size_t> size = RecoveryFileSize(fd);
    if (!size)
        return std::nullopt;
    std::string head(std::min(*size, kRecoveryHeadLimit), '\0');
    if (!ReadExactly(fd, head, 0))
        return std::nullopt;
    return ParseRecoveryHeader(head, *size);
}

std::optional<CRecoveredText> ReadRecoveryText(int fd) {
    std::optional<CRecoveryHeader> header = ReadRecoveryHeader(fd);
    if (!header)
        return std::nullopt;
    std::string text(header->textLength + 1, '\0');
    if (!ReadExactly(fd, text, header->textOffset) || text.back() != '\n')
        return std::nullopt;
    text.pop_back();
    return CRecoveredText{std::move(text), std::move(header->path), std::move(header->title),
                          header->format};
}

std::optional<CRecoveredText> ReadRecoveryFile(const std::string& path) {
    const CDescriptor file(
        open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen())
        return std::nullopt;
    return ReadRecoveryText(file.Get());
}
