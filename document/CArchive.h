// The byte stream a document serialises through: loading reads it, storing writes to it.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

class CArchive {
public:
    explicit CArchive(std::istream& in) : in(&in) {}
    explicit CArchive(std::ostream& out) : out(&out) {}

    bool IsStoring() const { return out != nullptr; }
    bool IsLoading() const { return in != nullptr; }
    std::istream& Input() { return *in; }
    std::ostream& Output() { return *out; }

    void WriteString(std::string_view text) {
        out->write(text.data(), std::streamsize(text.size()));
    }

private:
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
};
