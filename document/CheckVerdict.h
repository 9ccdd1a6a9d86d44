// The verdicts of a check, from CheckVerdicts.def.
#pragma once

enum class Verdict {
#define KAVRO_CHECK_VERDICT(name, text) name,
#include "CheckVerdicts.def"
#undef KAVRO_CHECK_VERDICT
};

// The verdict's words, Windows-1251.
const char* VerdictTitle(Verdict verdict);
