#include "CClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "QtText.h"

std::string CClipboard::ToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // A line feed that already follows a carriage return gets no second one, so text with
        // mixed line ends comes out as CR LF throughout.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::string CClipboard::ToLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Drops a carriage return just before a line feed; a lone one stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

void CClipboard::SetText(std::string_view text) {
    QGuiApplication::clipboard()->setText(ToQt(ToLf(text)));
}

std::optional<std::string> CClipboard::GetText(size_t* replaced) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    std::string text;
    size_t marks = 0;
    for (const char32_t c : data->text().toUcs4()) {
        const int byte = cp1251::FromUnicode(c);
        text += byte >= 0 ? static_cast<char>(byte) : '?';
        marks += byte < 0;
    }
    if (replaced != nullptr)
        *replaced = marks;
    return ToCrLf(text);
}

std::string CClipboard::ReplacedMessage(size_t count) {
    if (count == 0)
        return {};
    return "Символов, которых нет в кодировке Windows-1251, заменено на «?»: "_cp +
           std::to_string(count);
}
