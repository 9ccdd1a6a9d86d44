#include "RunTimeSentence.h"

#include <iterator>

#include "SystemFunctions.h"
#include "vm/CVirtualMachine.h"
#include "vm/ESituation.h"
#include "vm/RunTimeMessages.h"
#include "vm/RunTimeReport.h"

namespace {

// The name of the system function the command calls, quoted; empty for any other command.
std::string CalledFunction(const CVMCommand& command) {
    if (command.opcode != Opcode::Call || command.operand.GetType() != ValueType::SystemFunction)
        return "";
    const CSystemFunction* function = command.operand.SystemFunction();
    if (function == nullptr || function->name == nullptr || function->name[0] == '\0')
        return "";
    return std::string("«"_cp).append(function->name).append("»"_cp);
}

// What raised situation 0 itself, when a division or the logarithm did, in words.
const char* DivisionByZeroCause(const CVMCommand& command) {
    static const struct {
        const CSystemFunction* function;
        const char* cause;
    } kCauses[] = {
        {&SysRemainder, "Деление на ноль"_cp},
        {&SysLog, "Логарифм нуля или отрицательного числа"_cp},
    };
    if (command.opcode == Opcode::Div)
        return kCauses[0].cause;
    if (command.opcode == Opcode::Call && command.operand.GetType() == ValueType::SystemFunction)
        for (const auto& known : kCauses)
            if (command.operand.SystemFunction() == known.function)
                return known.cause;
    return nullptr;
}

// A sentence of the table: "@" becomes the line, "$" the quoted name of the function called.
std::string Filled(const char* sentence, const CVMCommand& command) {
    const std::string function = CalledFunction(command);
    std::string text;
    for (const char* c = sentence; *c != 0; ++c) {
        if (*c == '@')
            text += std::to_string(command.line);
        else if (*c == '$' && !function.empty())
            text += function;
        else if (*c == '$' && c[1] == ' ')
            ++c; // no name to give: the sentence reads on without it
        else
            text += *c;
    }
    return text;
}

// The sentences are built piece by piece: Debian's clang 14 crashes on some sums of "…"_cp
// literals and strings.
std::string InLine(const CRunTimeFailure& failure) {
    std::string text = " в строке "_cp;
    text += std::to_string(failure.command.line);
    text += '.';
    return text;
}

std::string IndexSentence(const CRunTimeFailure& failure) {
    const CRunTimeDetail& d = failure.detail;
    std::string text = "Индекс "_cp;
    text += std::to_string(d.value);
    text += d.size == 0 ? " вне границ пустого массива"_cp : " вне границ массива"_cp;
    if (!failure.arrayName.empty()) {
        text += ' ';
        text += failure.arrayName;
    }
    if (d.dimensions > 1) {
        text += " по измерению "_cp;
        text += std::to_string(d.dimension + 1);
    }
    if (d.size > 0) {
        text += " [0 : ";
        text += std::to_string(d.size - 1);
        text += ']';
    }
    text += InLine(failure);
    return text;
}

std::string IndexCountSentence(const CRunTimeFailure& failure) {
    std::string text = "В строке "_cp;
    text += std::to_string(failure.command.line);
    text += " массиву"_cp;
    if (!failure.arrayName.empty()) {
        text += ' ';
        text += failure.arrayName;
    }
    text += " дано индексов: "_cp;
    text += std::to_string(failure.detail.value);
    text += ", а измерений у него: "_cp;
    text += std::to_string(failure.detail.size);
    text += '.';
    return text;
}

std::string SituationSentence(const CRunTimeFailure& failure) {
    const int32_t number = failure.detail.value;
    std::string text;
    if (const char* cause = DivisionByZeroCause(failure.command);
        number == kDivisionByZero && cause) {
        text = cause;
        text += InLine(failure);
        return text;
    }
    text = "Ситуация "_cp;
    text += std::to_string(number);
    if (!failure.situationName.empty()) {
        text += " (";
        text += failure.situationName;
        text += ')';
    }
    if (const std::string function = CalledFunction(failure.command); !function.empty()) {
        text += ", возбуждённая функцией "_cp;
        text += function;
        text += ',';
    }
    text += " не поймана"_cp;
    text += InLine(failure);
    return text;
}

// "1 ГиБ", "64 МиБ", "512 КиБ": an amount of KiB in the largest unit that says it exactly.
std::string Amount(int64_t kib) {
    static const char* const kUnits[] = {" КиБ"_cp, " МиБ"_cp, " ГиБ"_cp};
    size_t unit = 0;
    while (unit + 1 < std::size(kUnits) && kib >= 1024 && kib % 1024 == 0) {
        kib /= 1024;
        ++unit;
    }
    return std::to_string(kib) + kUnits[unit];
}

std::string MemorySentence(const CRunTimeFailure& failure) {
    std::string text = "Массивам не хватило памяти в строке "_cp;
    text += std::to_string(failure.command.line);
    text += ": все массивы программы вместе могут занимать не больше "_cp;
    text += Amount(failure.detail.value);
    text += '.';
    return text;
}

} // namespace

std::string RunTimeSentence(const CRunTimeFailure& failure) {
    const char* message = failure.message != nullptr ? failure.message : "";
    if (failure.command.line < 1) // no line to name: a machine without its program
        return std::string(message) + ".";
    switch (failure.detail.kind) {
    case CRunTimeDetail::Kind::Index: return IndexSentence(failure);
    case CRunTimeDetail::Kind::IndexCount: return IndexCountSentence(failure);
    case CRunTimeDetail::Kind::Situation: return SituationSentence(failure);
    case CRunTimeDetail::Kind::Memory: return MemorySentence(failure);
    case CRunTimeDetail::Kind::None: break;
    }
    if (const msg::CMessageFacts* facts = msg::FactsOf(message))
        return Filled(facts->sentence, failure.command);
    return message + InLine(failure); // a message of no table: one a terminal made up
}

std::string RunTimeErrorText(const CRunTimeFailure& failure) {
    return RunTimeSentence(failure) + "\n\n" +
           RunTimeReport(failure.command, failure.message != nullptr ? failure.message : "");
}
