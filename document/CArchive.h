// The byte stream a document serialises through: loading reads it, storing writes to it.
#pragma once

#include <istream>
#include <iterator>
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
    // Loading: the rest of the bytes.
    std::string ReadAll() { return {std::istreambuf_iterator<char>(*in), {}}; }
    // Loading: the bytes are nothing the document can hold. It keeps what it had, and the open
    // fails with `reason` (Windows-1251).
    void Refuse(std::string reason) { refusal = std::move(reason); }
    bool IsRefused() const { return !refusal.empty(); }
    const std::string& GetRefusal() const { return refusal; }

private:
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
    std::string refusal;
};
