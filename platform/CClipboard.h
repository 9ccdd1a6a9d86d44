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
    // The clipboard's plain text in Windows-1251 with CR LF, or nothing when it holds no text.
    // Each character without a Windows-1251 byte becomes "?", as in a line of input; how many did
    // goes to `replaced`.
    static std::optional<std::string> GetText(size_t* replaced = nullptr);
    // What the status bar says after a paste that replaced `count` characters (Windows-1251);
    // empty when none was.
    static std::string ReplacedMessage(size_t count);

    // The conversions themselves.
    static std::string ToCrLf(std::string_view text);
    static std::string ToLf(std::string_view text);
};
