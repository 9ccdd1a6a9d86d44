// Text in XML or HTML markup: the five characters that markup reads are written as references.
#pragma once

#include <string>
#include <string_view>

std::string XmlEscaped(std::string_view text);
