/*
 * Writes a loaded help file to a folder as static HTML, one page per topic and an index page with
 * the contents and the keyword list. WriteHelpHtml builds each page as a string from the small
 * helpers, which turn spans, tables and blocks into escaped markup, and hands it to Write, which
 * alone touches the disk. The first failure stops the run with a reason in error, and pages
 * written before it stay in the folder.
 */
#include "HelpHtml.h"

#include <fstream>

#include "CHelpFile.h"
#include "text/XmlText.h"

namespace {

constexpr const char* kIndexPage = "index.html";
// Embedded in each page, so the pages need no separate style file.
constexpr const char* kStyle = "body{font-family:sans-serif;max-width:50em;margin:1em auto;"
                               "padding:0 1em;line-height:1.4}"
                               "code,pre{font-family:monospace;background:#f3f3f3}"
                               "pre{padding:.5em;overflow-x:auto}"
                               "table{border-collapse:collapse}"
                               "td,th{border:1px solid #bbb;padding:.2em .5em;text-align:left}"
                               "nav{margin:1em 0;font-size:90%}";

// File names and links both come from here, so a link to topic "abc" and the file abc.html cannot
// drift apart.
std::string PageOf(std::string_view id) {
    return std::string(id) + ".html";
}

std::string Link(std::string_view id, std::string_view text) {
    // The address is relative with no folder part, which works because all pages lie in one
    // folder.
    return "<a href=\"" + XmlEscaped(PageOf(id)) + "\">" + XmlEscaped(text) + "</a>";
}

std::string Text(const CHelpText& text) {
    std::string out;
    for (const CHelpSpan& span : text) {
        switch (span.kind) {
        case CHelpSpan::Kind::Text: out += XmlEscaped(span.text); break;
        case CHelpSpan::Kind::Code: out += "<code>" + XmlEscaped(span.text) + "</code>"; break;
        case CHelpSpan::Kind::Link: out += Link(span.target, span.text); break;
        }
    }
    return out;
}

std::string Table(const CHelpBlock& block) {
    std::string out = "<table>\n";
    for (std::size_t row = 0; row < block.rows.size(); ++row) {
        const char* cell = row == 0 ? "th" : "td";
        out += "<tr>";
        for (const CHelpText& text : block.rows[row])
            out += std::string("<") + cell + ">" + Text(text) + "</" + cell + ">";
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

std::string Body(const std::vector<CHelpBlock>& blocks) {
    std::string out;
    bool inList = false;
    for (const CHelpBlock& block : blocks) {
        const bool item = block.kind == CHelpBlock::Kind::Item;
        // One test covers both ends of a list, since it fires only on a change: Paragraph, Item,
        // Item, Heading opens <ul> before the first item and closes it before the heading.
        if (item != inList)
            out += item ? "<ul>\n" : "</ul>\n";
        inList = item;
        switch (block.kind) {
        // One level below the <h1> that WriteHelpHtml gives the topic's title.
        case CHelpBlock::Kind::Heading: out += "<h2>" + Text(block.text) + "</h2>\n"; break;
        case CHelpBlock::Kind::Paragraph: out += "<p>" + Text(block.text) + "</p>\n"; break;
        case CHelpBlock::Kind::Item: out += "<li>" + Text(block.text) + "</li>\n"; break;
        case CHelpBlock::Kind::Code:
            out += "<pre><code>" + XmlEscaped(block.code) + "</code></pre>\n";
            break;
        case CHelpBlock::Kind::Table: out += Table(block); break;
        }
    }
    return inList ? out + "</ul>\n" : out;
}

// The title is plain text and is escaped here; body must already be finished HTML, as it is
// inserted unchanged.
std::string Page(std::string_view title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           XmlEscaped(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n" + body +
           "</body>\n</html>\n";
}

// Links to the contents and to the topics before and after, in contents order.
std::string Navigation(const std::vector<CHelpTopic>& topics, std::size_t at) {
    // The first page gets no link back and the last none forward: of three topics, position 0
    // links to the contents and topic 1 only.
    std::string out = "<nav><a href=\"" + std::string(kIndexPage) + "\">Содержание</a>";
    if (at > 0)
        out += " · ← " + Link(topics[at - 1].id, topics[at - 1].title);
    if (at + 1 < topics.size())
        out += " · " + Link(topics[at + 1].id, topics[at + 1].title) + " →";
    return out + "</nav>\n";
}

// Needs at least one topic, because the title and heading come from the first.
std::string IndexPage(const CHelpFile& help) {
    const auto& topics = help.Topics();
    std::string body = "<h1>" + XmlEscaped(topics.front().title) + "</h1>\n<h2>Содержание</h2>\n";
    std::string section;
    bool open = false;
    for (const CHelpTopic& topic : topics) {
        // The open flag is needed for the first topic: its section may be empty, equal to the
        // initial value of section, and comparing alone would then start no list.
        if (!open || topic.section != section) {
            if (open)
                body += "</ul>\n";
            // Topics without a section are listed without a heading.
            if (!topic.section.empty())
                body += "<h3>" + XmlEscaped(topic.section) + "</h3>\n";
            body += "<ul>\n";
            section = topic.section;
            open = true;
        }
        body += "<li>" + Link(topic.id, topic.title) + "</li>\n";
    }
    body += "</ul>\n<h2>Указатель</h2>\n<ul>\n";
    for (const CHelpIndexEntry& entry : help.Index()) {
        const CHelpTopic& topic = topics[entry.topic];
        // The keyword is the link and the title follows it, which tells apart entries whose
        // keyword occurs in several topics.
        body +=
            "<li>" + Link(topic.id, entry.keyword) + " — " + XmlEscaped(topic.title) + "</li>\n";
    }
    return Page(topics.front().title, body + "</ul>\n");
}

bool Write(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Flushing pushes buffered text out before the result is judged, so a full disk is noticed. A
    // file that could not be opened fails here too, since the stream stays in its failed state;
    // missing folders are not created.
    if (file.flush())
        return true;
    error = "cannot write " + path;
    return false;
}

} // namespace

bool WriteHelpHtml(const CHelpFile& help, const std::string& folder, std::string& error) {
    const auto& topics = help.Topics();
    for (std::size_t i = 0; i < topics.size(); ++i) {
        // A topic with the id "index" would get the file name of the index page, which is written
        // later and would replace it.
        if (PageOf(topics[i].id) == kIndexPage) {
            error = "a topic's page would be the index page: " + topics[i].id;
            return false;
        }
        const std::string body = Navigation(topics, i) + "<h1>" + XmlEscaped(topics[i].title) +
                                 "</h1>\n" + Body(topics[i].body) + Navigation(topics, i);
        if (!Write(folder + "/" + PageOf(topics[i].id), Page(topics[i].title, body), error))
            return false;
    }
    // Comes last, so a run that fails on a topic writes no new index page.
    return Write(folder + "/" + kIndexPage, IndexPage(help), error);
}
