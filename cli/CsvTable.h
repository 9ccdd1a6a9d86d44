// Rows of comma-separated values as spreadsheets read them (RFC 4180): a field that holds a
// comma, a quote or a line end is quoted, its quotes doubled. A field that begins with = + - @
// (or a tab, a carriage return) gets a ' before it, so that no spreadsheet takes a file name for
// a formula.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string CsvField(std::string_view text);
// The fields joined by commas, with a line end.
std::string CsvRow(const std::vector<std::string>& fields);
