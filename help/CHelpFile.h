// The help file "kvr.hlp": the Russian reference of Kavro in our own line-oriented format, which
// the top of the file itself describes. The reader checks the whole file when it loads it, so the
// viewer only ever renders well-formed topics and every link has a target. No Qt here.
//
// Texts are UTF-8, the help file's own encoding (it is only ever shown through Qt); the one
// Windows-1251 input is the word that context help looks up.
//
// Index words match case-insensitively, "ё" as "е". The language itself is case-sensitive, but a
// student who typed "Если" or "Печать" and got a compile error is exactly the one who needs the
// topic of "если" or "печать", where the spelling is explained; a case-sensitive index would show
// nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A run of topic text: plain words, a piece of program text, or a link to another topic.
struct CHelpSpan {
    enum class Kind { Text, Code, Link };
    Kind kind = Kind::Text;
    std::string text;   // for a link: the text shown, the target's title unless the link gives one
    std::string target; // links: the target topic's id
    int line = 0;       // links: where the link stands, for the report of a missing target
};
using CHelpText = std::vector<CHelpSpan>;

struct CHelpBlock {
    enum class Kind { Heading, Paragraph, Item, Code, Table };
    Kind kind = Kind::Paragraph;
    CHelpText text;                           // Heading, Paragraph, Item
    std::string code;                         // Code: its lines, each ended by '\n'
    std::vector<std::vector<CHelpText>> rows; // Table: rows of cells; the first row is the header
};

struct CHelpTopic {
    std::string id;
    std::string title;
    std::string section; // the contents group; empty for topics before the first @section
    std::vector<std::string> keywords;
    std::vector<CHelpBlock> body;
    int line = 0; // the line of its @topic
};

struct CHelpIndexEntry {
    std::string keyword;
    std::size_t topic = 0; // into Topics()
};

// The outcome of reading a help file: ok, or the line (0: the file as a whole) and the reason.
struct CHelpStatus {
    bool ok = true;
    int line = 0;
    std::string message;

    // "kvr.hlp, строка 12: неизвестная директива «@tittle»"
    std::string Describe(std::string_view fileName) const;
};

// What context help shows for a word: the topic when the word leads to exactly one, otherwise the
// keyword index at the entry where the word would stand, with the word in its search field.
struct CHelpMatch {
    std::optional<std::size_t> topic;
    std::size_t indexPosition = 0;
    std::string word; // UTF-8, without surrounding blanks
};

class CHelpFile {
public:
    // Both keep the previous contents when they fail.
    CHelpStatus Load(const std::string& path);
    CHelpStatus Parse(std::string_view text);

    bool IsLoaded() const { return !topics.empty(); }
    // In contents order; the first topic is the start page of the contents.
    const std::vector<CHelpTopic>& Topics() const { return topics; }
    // Sorted by the folded keyword, then by the keyword as written, then by topic.
    const std::vector<CHelpIndexEntry>& Index() const { return index; }
    // FoldKey of each index entry, in the index's order.
    const std::vector<std::string>& Keys() const { return keys; }
    std::optional<std::size_t> FindTopic(std::string_view id) const;

    // HELP_PARTIALKEY with the editor's word (the word at the caret or the selection),
    // Windows-1251.
    //  1. An index keyword equal to the word wins, even when longer keywords begin with it ("и"
    //     before "иначе"). Two special forms are tried next: a word holding a double quote is an
    //     element-wise representation (1"…", 4"…", 8"…", "…" look up 1", 4", 8", "; стр8"…"
    //     looks up стр8), and a word ending in "!" raises a situation (the name, then "!").
    //  2. Otherwise the keywords that begin with the word: when they all belong to one topic
    //     ("печатьм" → печатьмс, "вещ" → вещокр and вещобр, both in one topic), that topic.
    //  3. Otherwise no topic: the index at the first keyword at or after the word.
    // Several keywords of one topic count as one match; an empty word always gives the index.
    CHelpMatch LookupPartialKey(std::string_view word1251) const;
    CHelpMatch Lookup(std::string_view wordUtf8) const;
    // The first index entry at or after the text (the last entry when the text sorts after all).
    std::size_t IndexPosition(std::string_view textUtf8) const;

    // The comparison key of index words: letters in lower case, "ё" as "е".
    static std::string FoldKey(std::string_view utf8);

private:
    using KeyIterator = std::vector<std::string>::const_iterator;

    std::vector<std::size_t> TopicsOfKey(std::string_view key) const;
    // The topics of the index entries first..last of `keys`, each once, in index order.
    std::vector<std::size_t> DistinctTopics(KeyIterator first, KeyIterator last) const;

    std::vector<CHelpTopic> topics;
    std::vector<CHelpIndexEntry> index;
    std::vector<std::string> keys; // FoldKey of each index entry, in index order
};
