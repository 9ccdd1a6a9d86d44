// The reference as HTML for a browser: one page per topic, named after its id, and index.html
// with the contents by section and the keyword index; UTF-8, links between the pages only.
#pragma once

#include <string>

class CHelpFile;

// Writes the pages into `folder`, which must exist; false, with the reason in `error`, when one
// cannot be written.
bool WriteHelpHtml(const CHelpFile& help, const std::string& folder, std::string& error);
