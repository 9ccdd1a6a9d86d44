// The clipboard as plain 8-bit text with CR LF between lines. Qt's clipboard holds Unicode with
// line feeds; the conversion happens here and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CClipboard {
public:
    // Replaces the clipboard's contents by the Windows-1251 text.
    static void SetText(std::string_view text);
    // The clipboard's plain text in Windows-1251 with CR LF (characters without a byte dropped),
    // or nothing when it holds no text.
    static std::optional<std::string> GetText();

    // The conversions themselves.
    static std::string ToCrLf(std::string_view text);
    static std::string ToLf(std::string_view text);
};
