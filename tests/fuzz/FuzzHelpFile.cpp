// The help file's reader over arbitrary bytes: it either refuses the text with a line inside it
// and keeps what it had, or gives topics whose links all have targets and an index in its order.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "help/CHelpFile.h"

namespace {
void Require(bool holds) {
    if (!holds)
        std::abort();
}

void CheckLinks(const CHelpFile& help, const CHelpText& text) {
    for (const CHelpSpan& span : text)
        if (span.kind == CHelpSpan::Kind::Link)
            Require(help.FindTopic(span.target).has_value());
}

void CheckTopics(const CHelpFile& help) {
    for (const CHelpTopic& topic : help.Topics()) {
        Require(help.FindTopic(topic.id).has_value());
        for (const CHelpBlock& block : topic.body) {
            CheckLinks(help, block.text);
            for (const auto& row : block.rows)
                for (const CHelpText& cell : row)
                    CheckLinks(help, cell);
        }
    }
    const auto& index = help.Index();
    Require(index.size() == help.Keys().size());
    for (size_t i = 0; i < index.size(); ++i) {
        Require(index[i].topic < help.Topics().size());
        Require(i == 0 || help.Keys()[i - 1] <= help.Keys()[i]);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CHelpFile help;
    const CHelpStatus status = help.Parse(text);
    if (!status.ok) {
        Require(!help.IsLoaded() && !status.message.empty() && status.line >= 0);
        return 0;
    }
    CheckTopics(help);
    // Looking up any word of the text never fails, and a topic it gives exists.
    const std::string_view word = text.substr(0, std::min<size_t>(text.size(), 16));
    const CHelpMatch match = help.Lookup(word);
    Require(!match.topic || *match.topic < help.Topics().size());
    Require(match.indexPosition <= help.Index().size());
    return 0;
}
