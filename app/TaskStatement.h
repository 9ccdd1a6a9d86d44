// A task as its windows show it: the statement's Markdown as Qt reads Markdown (no HTML in it, and
// no picture loaded from anywhere: only what the package holds is shown, and it holds no pictures
// for Kavro), headed by the task's name, then its samples, each input beside its answer; and the
// package's texts cut to what a window can show at once.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

class QTextDocument;
struct CProblemPackage;

// The most of one text of a test that a window shows; the rest is said to be left out.
inline constexpr std::size_t kShownTextLimit = 64 * 1024;

// The statement and the samples of `package` replace what `document` held.
void BuildStatement(QTextDocument& document, const CProblemPackage& package);
// A UTF-8 text as a window shows it: line ends as line feeds, one last line end left off, and
// cut at `limit` bytes (at a character's start) with a line that says so.
QString ShownText(std::string_view utf8, std::size_t limit = kShownTextLimit);
// Where the byte `offset` of the UTF-8 text lies in ShownText of it, or -1 when it was cut off.
int ShownPosition(std::string_view utf8, std::size_t offset, std::size_t limit = kShownTextLimit);
// The fixed-pitch face the tests' texts are shown in.
QString TestTextFamily();
