#include "CCodeMarks.h"

#include "text/Cp1251.h"

namespace native {

namespace {

const char* KindText(CCodeMark::Kind kind) {
    switch (kind) {
#define KAVRO_MARK(enumerator, text)                                                               \
    case CCodeMark::Kind::enumerator: return text;
        KAVRO_CODE_MARKS(KAVRO_MARK)
#undef KAVRO_MARK
    }
    return "";
}

} // namespace

std::string RoutineName(int32_t i, const CDebugInfo* debug) {
    const int32_t routine = debug != nullptr ? debug->RoutineAt(i) : -1;
    if (routine < 0)
        return "программа"_cp;
    return debug->routines[static_cast<size_t>(routine)].name;
}

std::string MarkName(const CCodeMark& mark, const CVMCommand* code, const CDebugInfo* debug) {
    if (mark.command < 0)
        return KindText(mark.kind);
    std::string name = RoutineName(mark.command, debug);
    name += ' ';
    name += std::to_string(mark.command);
    if (mark.last > mark.command) {
        name += '-';
        name += std::to_string(mark.last);
    }
    name += ' ';
    name += code[mark.command].GetName();
    if (mark.kind != CCodeMark::Kind::Command) {
        name += ' ';
        name += KindText(mark.kind);
    }
    return name;
}

} // namespace native
