#include "CHelpFile.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>
#include <tuple>

#include "document/FileBytes.h"
#include "document/FileErrorText.h"
#include "text/Cp1251.h"

namespace {

constexpr std::string_view kSignature = "@kavro-help";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kFence = "```";
// Far above any real reference; a bigger file is not ours and is refused rather than read.
constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

// The values index kProblemText, so a new problem goes into both lists at the same place, and
// NoTopics has to stay last for the size check.
enum class Problem {
    CannotOpen,
    CannotRead,
    TooLarge,
    BadBytes,
    NoSignature,
    WrongVersion,
    TextOutsideTopic,
    UnknownDirective,
    EmptyValue,
    BadTopicId,
    DuplicateTopic,
    MissingTitle,
    DuplicateTitle,
    EmptyKeyword,
    DuplicateKeyword,
    UnclosedCode,
    UnclosedInlineCode,
    UnclosedLink,
    EmptyLink,
    UnknownLink,
    BadTableRow,
    TableWidth,
    NoTopics,
};

constexpr const char* kProblemText[] = {
    "не удаётся открыть файл",
    "не удаётся прочитать файл",
    "файл слишком велик для файла справки",
    "текст не в кодировке UTF-8 или содержит нулевые байты",
    "нет подписи «@kavro-help 1» в начале: это не файл справки Kavro",
    "неподдерживаемая версия формата справки",
    "текст вне раздела: перед ним нет строки @topic",
    "неизвестная директива",
    "у директивы нет значения",
    "идентификатор раздела может содержать только латинские буквы, цифры, «-» и «_»",
    "раздел с таким идентификатором уже есть",
    "у раздела нет заголовка @title",
    "второй заголовок @title в одном разделе",
    "пустое слово указателя",
    "слово указателя повторяется в разделе",
    "блок кода не закрыт строкой ```",
    "не закрыта обратная кавычка `",
    "ссылка [[ не закрыта скобками ]]",
    "пустая ссылка [[]]",
    "ссылка на несуществующий раздел",
    "строка таблицы должна начинаться и кончаться знаком «|»",
    "в строке таблицы не столько ячеек, сколько в её первой строке",
    "в файле нет ни одного раздела",
};
// Catches a missing or surplus text, but not two texts in the wrong order.
static_assert(std::size(kProblemText) == static_cast<std::size_t>(Problem::NoTopics) + 1);

// Why a file could not be read: too large, failing halfway, or not to be opened (missing, not
// allowed, a folder, no regular file).
Problem ReadProblem(int error) {
    switch (error) {
    case kFileTooLarge: return Problem::TooLarge;
    case EIO: return Problem::CannotRead;
    default: return Problem::CannotOpen;
    }
}

// Raised inside the parser only; Parse turns it into a status.
struct EHelpSyntax {
    // Counted from 1; 0 stands for the file as a whole, and Describe then leaves the line out.
    int line;
    std::string message;
};

[[noreturn]] void Fail(int line, Problem problem, std::string_view detail = {}) {
    std::string message = kProblemText[static_cast<std::size_t>(problem)];
    if (!detail.empty()) {
        message += ": «";
        message += detail;
        message += "»";
    }
    throw EHelpSyntax{line, std::move(message)};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// An empty id fails too, so a @topic without a value is reported as a bad identifier.
bool IsTopicId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Keeps neighbouring plain text in one span: "a", " " and "b" become "a b", while code and links
// stay spans of their own.
void AppendSpan(CHelpText& text, CHelpSpan span) {
    if (span.kind == CHelpSpan::Kind::Text && !text.empty() &&
        text.back().kind == CHelpSpan::Kind::Text)
        text.back().text += span.text;
    else
        text.push_back(std::move(span));
}

// `code`, [[id]] and [[id|text]] within one line; neither may run on to the next line.
CHelpText ParseInline(int line, std::string_view s) {
    CHelpText text;
    std::string plain;
    // Plain characters collect until a code or link span begins or the line ends, so the spans
    // keep the order of the source.
    auto flush = [&] {
        if (!plain.empty())
            AppendSpan(text, {CHelpSpan::Kind::Text, std::move(plain), {}, 0});
        // A moved-from string holds an unspecified value, so it is emptied before collecting goes
        // on.
        plain.clear();
    };
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '`') {
            const std::size_t end = s.find('`', i + 1);
            if (end == std::string_view::npos)
                Fail(line, Problem::UnclosedInlineCode);
            flush();
            text.push_back(
                {CHelpSpan::Kind::Code, std::string(s.substr(i + 1, end - i - 1)), {}, 0});
            i = end + 1;
        } else if (s.substr(i, 2) == "[[") {
            const std::size_t end = s.find("]]", i + 2);
            if (end == std::string_view::npos)
                Fail(line, Problem::UnclosedLink);
            const std::string_view inner = s.substr(i + 2, end - i - 2);
            const std::size_t bar = inner.find('|');
            const std::string_view id = Trim(inner.substr(0, bar));
            // [[for|loop]] gives the id "for" and the text "loop". Without a bar, or with nothing
            // after it, the text stays empty and Parse later puts in the target's title.
            const std::string_view shown =
                bar == std::string_view::npos ? std::string_view{} : Trim(inner.substr(bar + 1));
            if (id.empty())
                Fail(line, Problem::EmptyLink);
            flush();
            // The line travels with the span because the target can be checked only after the last
            // topic is read.
            text.push_back({CHelpSpan::Kind::Link, std::string(shown), std::string(id), line});
            i = end + 2;
        } else {
            plain += s[i++];
        }
    }
    flush();
    return text;
}

// The cells of "| a | b |", split at bars outside `code` and outside [[links|with text]].
std::vector<CHelpText> ParseRow(int line, std::string_view row) {
    // A lone "|" would serve as both ends, hence the length test; "||" passes and gives one empty
    // cell.
    if (row.size() < 2 || row.front() != '|' || row.back() != '|')
        Fail(line, Problem::BadTableRow);
    std::vector<CHelpText> cells;
    const std::string_view inner = row.substr(1, row.size() - 2);
    std::size_t start = 0;
    bool inCode = false, inLink = false;
    // Runs one step past the end so that the same branch closes the last cell: in " a | b " the
    // bar at 3 closes "a" and i = 7 closes "b".
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        if (i == inner.size() || (inner[i] == '|' && !inCode && !inLink)) {
            cells.push_back(ParseInline(line, Trim(inner.substr(start, i - start))));
            start = i + 1;
        } else if (inner[i] == '`' && !inLink) {
            // An unclosed quote or link hides the remaining bars from the split, and ParseInline
            // then refuses the cell.
            inCode = !inCode;
        } else if (!inCode && inner.substr(i, 2) == (inLink ? "]]" : "[[")) {
            inLink = !inLink;
            ++i;
        }
    }
    return cells;
}

// A state machine that appends to the caller's vector. It needs the lines in order through Line,
// then one call of Finish, where the last topic's title, an open code block and an absent
// signature are checked. After a failure the vector holds a partial result.
class CHelpParser {
public:
    explicit CHelpParser(std::vector<CHelpTopic>& topics) : topics(topics) {}

    void Line(int n, std::string_view line) {
        // Comes before the other tests, so comments, directives and blank lines inside a code
        // block are kept as code. The raw line is stored, with its indentation.
        if (inCode) {
            if (Trim(line) == kFence) {
                inCode = false;
            } else {
                Topic(n).body.back().code.append(line);
                Topic(n).body.back().code += '\n';
            }
            return;
        }
        // Tested on the untrimmed line, so an indented "##" is no comment. The line is dropped
        // before any state changes: it does not end an open paragraph, and it may stand above the
        // signature.
        if (line.starts_with("##"))
            return;
        const std::string_view trimmed = Trim(line);
        if (!hasSignature) {
            if (!trimmed.empty())
                Signature(n, trimmed);
            return;
        }
        if (trimmed.starts_with('@'))
            Directive(n, trimmed);
        else
            BodyLine(n, line, trimmed);
    }

    void Finish() {
        // Checked first, because an unclosed block may have swallowed the @title that EndTopic
        // asks for. The line reported is the one that opened the block.
        if (inCode)
            Fail(codeLine, Problem::UnclosedCode);
        EndTopic();
        if (!hasSignature)
            Fail(0, Problem::NoSignature);
        if (topics.empty())
            Fail(0, Problem::NoTopics);
    }

private:
    // The block that a following line may still extend. While it is not None, that block is the
    // last in the topic's body, which BodyLine relies on when it uses body.back().
    enum class Open { None, Paragraph, Item, Table };

    void Signature(int n, std::string_view line) {
        if (!line.starts_with(kSignature))
            Fail(n, Problem::NoSignature);
        const std::string_view version = Trim(line.substr(kSignature.size()));
        if (version != kVersion)
            Fail(n, Problem::WrongVersion, version);
        hasSignature = true;
    }

    void Directive(int n, std::string_view line) {
        const std::size_t blank = line.find_first_of(" \t");
        const std::string_view name = line.substr(0, blank);
        const std::string_view value =
            blank == std::string_view::npos ? std::string_view{} : Trim(line.substr(blank));
        open = Open::None;
        if (name == "@section") {
            RequireValue(n, value);
            // Closes the topic, so text before the next @topic fails. The section name then goes
            // to each topic until another @section.
            EndTopic();
            section = value;
        } else if (name == "@topic") {
            // Has to run before the new topic is pushed, since EndTopic looks at topics.back().
            EndTopic();
            if (!IsTopicId(value))
                Fail(n, Problem::BadTopicId, value);
            if (std::any_of(topics.begin(), topics.end(),
                            [&](const auto& t) { return t.id == value; }))
                Fail(n, Problem::DuplicateTopic, value);
            topics.push_back({std::string(value), {}, section, {}, {}, n});
            inTopic = true;
            topicKeys.clear();
        } else if (name == "@title") {
            CHelpTopic& topic = Topic(n);
            RequireValue(n, value);
            if (!topic.title.empty())
                Fail(n, Problem::DuplicateTitle);
            topic.title = value;
        } else if (name == "@keywords") {
            // Called only for its check that a topic is open; Keyword uses topics.back() without
            // one.
            Topic(n);
            RequireValue(n, value);
            // "a, b" gives "a" up to the comma at 1, then "b" from 2 on. A comma at the end leaves
            // an empty piece, which Keyword refuses.
            for (std::size_t start = 0;;) {
                const std::size_t comma = value.find(',', start);
                Keyword(n, Trim(value.substr(start, comma - start)));
                if (comma == std::string_view::npos)
                    break;
                start = comma + 1;
            }
        } else if (name == "@keyword") {
            Topic(n);
            RequireValue(n, value);
            // Taken whole, so a keyword given this way may itself hold a comma.
            Keyword(n, value);
        } else {
            Fail(n, Problem::UnknownDirective, name);
        }
    }

    // Kinds are told apart by the trimmed line; indentation matters only for going on with an
    // item. An indented "* x" is therefore a new item, not a continuation.
    void BodyLine(int n, std::string_view line, std::string_view trimmed) {
        if (trimmed.empty()) {
            open = Open::None;
            return;
        }
        std::vector<CHelpBlock>& body = Topic(n).body;
        if (trimmed == kFence) {
            open = Open::None;
            body.push_back({CHelpBlock::Kind::Code, {}, {}, {}});
            inCode = true;
            codeLine = n;
        } else if (trimmed.starts_with("= ") || trimmed == "=") {
            const std::string_view heading = Trim(trimmed.substr(1));
            RequireValue(n, heading);
            body.push_back({CHelpBlock::Kind::Heading, ParseInline(n, heading), {}, {}});
            open = Open::None;
        } else if (trimmed.starts_with("* ")) {
            body.push_back(
                {CHelpBlock::Kind::Item, ParseInline(n, Trim(trimmed.substr(2))), {}, {}});
            open = Open::Item;
        } else if (trimmed.starts_with('|')) {
            std::vector<CHelpText> row = ParseRow(n, trimmed);
            if (open == Open::Table) {
                // The first row sets the width. A blank line ends the table, so the next one may
                // have another width.
                if (row.size() != body.back().rows.front().size())
                    Fail(n, Problem::TableWidth);
                body.back().rows.push_back(std::move(row));
            } else {
                body.push_back({CHelpBlock::Kind::Table, {}, {}, {std::move(row)}});
                open = Open::Table;
            }
        } else if ((open == Open::Item && IsBlank(line.front())) || open == Open::Paragraph) {
            // An indented line goes on with the item above it; any line goes on with a paragraph.
            Continue(body.back().text, ParseInline(n, trimmed));
        } else {
            body.push_back({CHelpBlock::Kind::Paragraph, ParseInline(n, trimmed), {}, {}});
            open = Open::Paragraph;
        }
    }

    static void Continue(CHelpText& text, CHelpText more) {
        AppendSpan(text, {CHelpSpan::Kind::Text, " ", {}, 0});
        for (CHelpSpan& span : more)
            AppendSpan(text, std::move(span));
    }

    void Keyword(int n, std::string_view keyword) {
        if (keyword.empty())
            Fail(n, Problem::EmptyKeyword);
        // Compared folded, so "If" and "IF" in one topic are duplicates, while different topics
        // may share a keyword. The spelling stored is the one written.
        std::string key = CHelpFile::FoldKey(keyword);
        if (std::find(topicKeys.begin(), topicKeys.end(), key) != topicKeys.end())
            Fail(n, Problem::DuplicateKeyword, keyword);
        topicKeys.push_back(std::move(key));
        topics.back().keywords.emplace_back(keyword);
    }

    static void RequireValue(int n, std::string_view value) {
        if (value.empty())
            Fail(n, Problem::EmptyValue);
    }

    // Guards topics.back(), which is undefined for an empty vector and would be the closed topic
    // after a @section.
    CHelpTopic& Topic(int n) {
        if (!inTopic)
            Fail(n, Problem::TextOutsideTopic);
        return topics.back();
    }

    // With no topic open it only resets the state, so @section, @topic and Finish can each call
    // it. The title is checked here because @title may stand anywhere in its topic.
    void EndTopic() {
        if (inTopic && topics.back().title.empty())
            Fail(topics.back().line, Problem::MissingTitle, topics.back().id);
        inTopic = false;
        open = Open::None;
    }

    std::vector<CHelpTopic>& topics;
    bool hasSignature = false;
    bool inTopic = false;
    bool inCode = false;
    int codeLine = 0;
    Open open = Open::None;
    std::string section;
    std::vector<std::string> topicKeys; // folded keywords of the current topic
};

// The loop has no step of its own: DecodeUtf8 moves i past each character. Line breaks are counted
// as in Parse, so both report the same line numbers.
void CheckText(std::string_view text) {
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n')
            ++line;
        if (text[i] == '\0' || cp1251::DecodeUtf8(text, i) < 0)
            Fail(line, Problem::BadBytes);
    }
}

// Code is left out, since links are parsed only in a block's text and in table cells.
template <typename Visit>
void ForEachText(CHelpTopic& topic, Visit visit) {
    for (CHelpBlock& block : topic.body) {
        visit(block.text);
        for (auto& row : block.rows)
            for (CHelpText& cell : row)
                visit(cell);
    }
}

} // namespace

std::string CHelpStatus::Describe(std::string_view fileName) const {
    std::string text(fileName);
    if (line > 0)
        text += ", строка " + std::to_string(line);
    return text + ": " + message;
}

CHelpStatus CHelpFile::Load(const std::string& path) {
    // Read as every file is: a regular file only (a pipe or a device is never waited for), and
    // no more than the bound.
    const CFileBytes file = ReadFileBytes(path, kMaxFileSize);
    if (file.error != 0)
        return {false, 0, kProblemText[static_cast<std::size_t>(ReadProblem(file.error))]};
    return Parse(file.bytes);
}

CHelpStatus CHelpFile::Parse(std::string_view text) {
    // Filled apart from the members, so a failed parse leaves the earlier topics and index in
    // place.
    std::vector<CHelpTopic> parsed;
    try {
        // A byte order mark would otherwise stand in front of the signature and hide it.
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        CheckText(text);
        CHelpParser parser(parsed);
        int n = 1;
        // With <= the piece after the last line break is passed on too, and an empty text still
        // gives one empty line.
        for (std::size_t start = 0; start <= text.size(); ++n) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            parser.Line(n, line);
            start = end + 1;
        }
        parser.Finish();

        // Links may point forward, so they are resolved once all topics exist. The map's keys are
        // views into parsed, which must not grow or move while the map is in use.
        std::map<std::string_view, std::size_t> byId;
        for (std::size_t i = 0; i < parsed.size(); ++i)
            byId.emplace(parsed[i].id, i);
        for (CHelpTopic& topic : parsed)
            ForEachText(topic, [&](CHelpText& spans) {
                for (CHelpSpan& span : spans) {
                    if (span.kind != CHelpSpan::Kind::Link)
                        continue;
                    const auto target = byId.find(span.target);
                    if (target == byId.end())
                        Fail(span.line, Problem::UnknownLink, span.target);
                    if (span.text.empty())
                        span.text = parsed[target->second].title;
                }
            });
    } catch (const EHelpSyntax& error) {
        return {false, error.line, error.message};
    }

    std::vector<CHelpIndexEntry> entries;
    for (std::size_t t = 0; t < parsed.size(); ++t)
        for (const std::string& keyword : parsed[t].keywords)
            entries.push_back({keyword, t});
    std::vector<std::string> folded;
    for (const CHelpIndexEntry& entry : entries)
        folded.push_back(FoldKey(entry.keyword));
    // Sorting positions instead of entries lets one order be applied to both arrays. Equal keys
    // fall back to the spelling, then to the topic's number.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(folded[a], entries[a].keyword, entries[a].topic) <
               std::tie(folded[b], entries[b].keyword, entries[b].topic);
    });

    topics = std::move(parsed);
    index.clear();
    keys.clear();
    // From here on keys[i] is the folded form of index[i].keyword; the lookups depend on this
    // pairing and on the sorted order.
    for (const std::size_t i : order) {
        index.push_back(std::move(entries[i]));
        keys.push_back(std::move(folded[i]));
    }
    return {};
}

std::optional<std::size_t> CHelpFile::FindTopic(std::string_view id) const {
    for (std::size_t i = 0; i < topics.size(); ++i)
        if (topics[i].id == id)
            return i;
    return std::nullopt;
}

// Lowercases Latin and Cyrillic letters and turns ё into е, so "Ёлка" and "елка" give one key.
std::string CHelpFile::FoldKey(std::string_view utf8) {
    std::string key;
    key.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const long decoded = cp1251::DecodeUtf8(utf8, i);
        if (decoded < 0) {
            key.append(utf8.substr(start, i - start)); // not ours to judge; kept as it is
            continue;
        }
        auto c = static_cast<char32_t>(decoded);
        if (c >= U'A' && c <= U'Z')
            c += 0x20;
        else if (c >= 0x0410 && c <= 0x042F) // А-Я
            c += 0x20;
        else if (c >= 0x0400 && c <= 0x040F) // Ѐ-Џ, Ё among them
            c += 0x50;
        // Comes after the case step, so Ё, 0x0401 and then 0x0451, ends as 0x0435 just as ё does.
        if (c == 0x0451) // ё
            c = 0x0435;
        cp1251::AppendUtf8(key, c);
    }
    return key;
}

// The iterators must come from keys, since their distance from its start is the place in index.
// Topics are listed once, in the order they are first met.
std::vector<std::size_t> CHelpFile::DistinctTopics(KeyIterator first, KeyIterator last) const {
    std::vector<std::size_t> found;
    for (auto it = first; it != last; ++it) {
        const std::size_t topic = index[static_cast<std::size_t>(it - keys.begin())].topic;
        if (std::find(found.begin(), found.end(), topic) == found.end())
            found.push_back(topic);
    }
    return found;
}

// The key must already be folded; an unknown one gives an empty list.
std::vector<std::size_t> CHelpFile::TopicsOfKey(std::string_view key) const {
    const auto [first, last] = std::equal_range(keys.begin(), keys.end(), key);
    return DistinctTopics(first, last);
}

// Gives the place of the first key not less than the text, held to the last one: with keys "for"
// and "if", "goto" gives 1, and "while" gives 2, cut to 1. An empty index gives 0 as well, so 0
// does not prove that there is an entry.
std::size_t CHelpFile::IndexPosition(std::string_view textUtf8) const {
    if (keys.empty())
        return 0;
    const std::string key = FoldKey(Trim(textUtf8));
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    return std::min(static_cast<std::size_t>(at - keys.begin()), keys.size() - 1);
}

// The keys are UTF-8, so the word is converted before anything is compared.
CHelpMatch CHelpFile::LookupPartialKey(std::string_view word1251) const {
    return Lookup(cp1251::ToUtf8(word1251));
}

// Tries whole keywords first, then the word as the beginning of keywords. The topic is set only
// when exactly one fits; otherwise indexPosition still gives a place in the index.
CHelpMatch CHelpFile::Lookup(std::string_view wordUtf8) const {
    CHelpMatch match;
    const std::string_view word = Trim(wordUtf8);
    match.word = word;
    match.indexPosition = IndexPosition(word);
    if (word.empty())
        return match;

    // Held in order of preference, the word as written first, so a keyword that itself contains a
    // quote or ends in "!" wins.
    std::vector<std::string> candidates{std::string(word)};
    if (const std::size_t quote = word.find('"'); quote != std::string_view::npos) {
        // The word abc"x also tries abc, while 5"x tries 5" and "x tries the quote alone: after
        // nothing or a single digit the quote belongs to the keyword.
        const std::string_view head = word.substr(0, quote);
        if (head.empty() || (head.size() == 1 && head[0] >= '0' && head[0] <= '9'))
            candidates.push_back(std::string(head) + '"');
        else
            candidates.emplace_back(head);
    }
    // For x! the word without the mark comes before the mark alone. A bare "!" is already the
    // first candidate.
    if (word.size() > 1 && word.back() == '!') {
        candidates.emplace_back(word.substr(0, word.size() - 1));
        candidates.emplace_back("!");
    }
    for (const std::string& candidate : candidates) {
        const std::string key = FoldKey(candidate);
        const std::vector<std::size_t> found = TopicsOfKey(key);
        if (found.empty())
            continue;
        // The first candidate found in the index decides, even when several topics share it; the
        // topic then stays unset and the position leads to the keyword.
        if (found.size() == 1)
            match.topic = found.front();
        match.indexPosition = IndexPosition(candidate);
        return match;
    }

    const std::string key = FoldKey(word);
    // Keys with the same beginning lie side by side in sorted order from the lower bound on, so
    // the scan stops at the first that differs.
    const auto first = std::lower_bound(keys.begin(), keys.end(), key);
    const auto last = std::find_if_not(first, keys.end(),
                                       [&key](const std::string& k) { return k.starts_with(key); });
    const std::vector<std::size_t> found = DistinctTopics(first, last);
    // Several keywords of one topic count once, so a beginning they share still finds that topic.
    if (found.size() == 1)
        match.topic = found.front();
    return match;
}
