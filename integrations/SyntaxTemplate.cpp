#include "SyntaxTemplate.h"

#include <map>
#include <vector>

#include "text/XmlText.h"

namespace {

// Vim's brackets take "[" as it is and would read "\[" as two characters; the other escapes of
// the tables' classes mean the same to Vim.
std::string VimEscaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both characters of an escape are consumed together, so in `\\[` the second backslash is
        // not mistaken for the start of `\[`.
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] != '[')
                out += '\\';
            out += text[++i];
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Escaped(std::string_view text, SyntaxEscape escape) {
    switch (escape) {
    case SyntaxEscape::Xml: return XmlEscaped(text);
    case SyntaxEscape::Vim: return VimEscaped(text);
    case SyntaxEscape::Json: {
        std::string out;
        // A class holds a tab as a backslash and a t; with the backslash doubled, a JSON reader
        // gets those two characters back rather than a tab.
        for (char c : text) {
            if (c == '\\' || c == '"')
                out += '\\';
            out += c;
        }
        return out;
    }
    case SyntaxEscape::None: break;
    }
    return std::string(text);
}

std::string Alternation(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : "|") + word;
    return out;
}

// Replaces every @NAME@ of the line; false on a name not in `values`.
bool FillLine(std::string_view line, const std::map<std::string, std::string, std::less<>>& values,
              std::string& out, std::string& error) {
    std::size_t at = 0;
    while (at < line.size()) {
        // A name lies between two @ signs; when either is not found, the rest of the line is
        // copied as it is.
        const std::size_t open = line.find('@', at);
        const std::size_t close = open == line.npos ? line.npos : line.find('@', open + 1);
        if (close == line.npos) {
            out += line.substr(at);
            break;
        }
        const std::string_view name = line.substr(open + 1, close - open - 1);
        const bool placeholder =
            !name.empty() && name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == name.npos;
        if (!placeholder) { // an @ of the text itself
            out += line.substr(at, close - at);
            // The closing @ may open the next name: in `a@b@DIGITS@`, `a@b` is copied and the
            // search goes on at `@DIGITS@`.
            at = close;
            continue;
        }
        const auto value = values.find(name);
        if (value == values.end()) {
            error = "unknown placeholder @" + std::string(name) + "@";
            return false;
        }
        out += line.substr(at, open - at);
        // The value is appended without being searched, so an @ inside it is not taken for a
        // placeholder.
        out += value->second;
        at = close + 1;
    }
    return true;
}

} // namespace

SyntaxEscape EscapeForFile(std::string_view fileName) {
    if (fileName.ends_with(".xml") || fileName.ends_with(".lang"))
        return SyntaxEscape::Xml;
    if (fileName.ends_with(".json") || fileName.ends_with(".js"))
        return SyntaxEscape::Json; // a JavaScript string takes JSON's escapes
    if (fileName.ends_with(".vim"))
        return SyntaxEscape::Vim;
    return SyntaxEscape::None;
}

bool FillSyntaxTemplate(std::string_view text, const CSyntaxTables& tables,
                        std::string_view version, SyntaxEscape escape, std::string& out,
                        std::string& error) {
    std::map<std::string, std::string, std::less<>> values = {
        {"KEYWORDS", Alternation(tables.keywords)},
        {"FUNCTIONS", Alternation(tables.functions)},
        {"LETTERS", tables.letters},
        {"DIGITS", tables.digits},
        {"SPACES", tables.spaces},
        {"OPERATORS", tables.operators},
        {"DIGIT_FORMATS", tables.digitFormats},
        {"TEXT_FORMAT", tables.textFormat},
        {"VERSION", std::string(version)},
    };
    for (auto& [name, value] : values)
        value = Escaped(value, escape);
    const std::pair<const char*, const std::vector<std::string>*> repeated[] = {
        {"@KEYWORD@", &tables.keywords}, {"@FUNCTION@", &tables.functions}};

    out.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The line keeps its line feed, so its copies end as lines too.
        end = end == text.npos ? text.size() : end + 1;
        const std::string_view line = text.substr(at, end - at);
        at = end;
        bool done = false;
        for (const auto& [mark, words] : repeated) {
            // The keyword mark is tried first, and just its first occurrence is replaced. A second
            // mark left in the line makes FillLine fail, as neither is an inline name.
            const std::size_t place = line.find(mark);
            if (place == line.npos)
                continue;
            // With no words, the line disappears from the output.
            for (const std::string& word : *words) {
                if (&word != &words->front() && !line.ends_with('\n'))
                    out += '\n'; // a last line without its line end still repeats as lines
                const std::string filled =
                    std::string(line.substr(0, place)) + Escaped(word, escape) +
                    std::string(line.substr(place + std::string_view(mark).size()));
                if (!FillLine(filled, values, out, error))
                    return false;
            }
            done = true;
            break;
        }
        if (!done && !FillLine(line, values, out, error))
            return false;
    }
    return true;
}
