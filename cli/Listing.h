// The command listing of kavro-run --listing: one line per command,
// index TAB line TAB name TAB operand, the operand in its display text.
#pragma once

#include <span>
#include <string>

#include "vm/CVMCommand.h"

// Windows-1251, every line ended by a line feed.
std::string FormatListing(std::span<const CVMCommand> commands);
