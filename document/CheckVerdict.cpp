#include "CheckVerdict.h"

#include "text/Cp1251.h"

const char* VerdictTitle(Verdict verdict) {
    switch (verdict) {
#define KAVRO_CHECK_VERDICT(name, text)                                                            \
    case Verdict::name:                                                                            \
        return text##_cp;
#include "CheckVerdicts.def"
#undef KAVRO_CHECK_VERDICT
    }
    return "";
}
