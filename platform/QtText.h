// The edge between the system's Windows-1251 strings and Qt's Unicode ones.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "text/Cp1251.h"

inline QString ToQt(std::string_view text) {
    return QString::fromStdU16String(cp1251::ToUtf16(text));
}

// Characters without a Windows-1251 byte are dropped.
inline std::string FromQt(const QString& text) {
    return cp1251::FromUtf16(text.toStdU16String());
}

// A file-system path from Qt, as the documents keep it.
inline std::string PathFromQt(const QString& path) {
    return path.toStdString();
}
inline QString PathToQt(const std::string& path) {
    return QString::fromStdString(path);
}

// A menu or button text without its mnemonic's "&".
inline QString WithoutMnemonic(QString text) {
    text.remove(QLatin1Char('&'));
    return text;
}
