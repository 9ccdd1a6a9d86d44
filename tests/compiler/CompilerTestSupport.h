// Compiling test programs written in UTF-8, and a compact rendering of the commands for tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "compiler/CompileText.h"
#include "sysfuncs/SystemFunctions.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

namespace support {

inline std::string Cp(std::string_view utf8) {
    return cp1251::FromUtf8(utf8);
}
inline std::string Utf8(std::string_view text) {
    return cp1251::ToUtf8(text);
}

inline CCompileOutcome Compile(std::string_view utf8Source) {
    return CompileText(Cp(utf8Source));
}

// "message at line:column" in UTF-8, for reporting an unexpected compile error.
inline std::string Describe(const CCompileOutcome& outcome) {
    return Utf8(outcome.message ? outcome.message : "") + " at " + std::to_string(outcome.line) +
           ":" + std::to_string(outcome.column);
}

// The name of a handler: a named system function's program name, an operator handler's C++ name.
inline std::string HandlerName(const CSystemFunction* handler) {
    for (const CSystemFunction* function : SystemFunctions())
        if (function == handler)
            return Utf8(function->name);
    const struct {
        const CSystemFunction* handler;
        const char* name;
    } operators[] = {
        {&SysNewArray, "SysNewArray"},
        {&SysLength, "SysLength"},
        {&SysRoundToInteger, "SysRoundToInteger"},
        {&SysTruncToInteger, "SysTruncToInteger"},
        {&SysToReal, "SysToReal"},
        {&SysBitField, "SysBitField"},
        {&SysRemainder, "SysRemainder"},
    };
    for (const auto& op : operators)
        if (op.handler == handler)
            return op.name;
    return "?";
}

// A variable's name for its memory cell, when the test declared it that way.
struct CNaming {
    std::vector<std::string> cells; // UTF-8 names of cells 0, 1, ...
    int32_t origin = 0;             // command indices are shown relative to this one
};

// "LOAD a", "LOAD 1", "ADD", "JUMP @3", "CALL печать": the listing name, then the operand unless
// it is empty; cells by their names, labels and routine entries as "@" and an index from the
// origin, handlers by name, everything else in its display text.
inline std::string Render(const CVMCommand& command, const CNaming& naming = {}) {
    std::string text = command.GetName();
    const CValue& operand = command.operand;
    const int32_t n = operand.Number();
    switch (operand.GetType()) {
    case ValueType::Empty32: return text;
    case ValueType::Reference:
        if (n >= 0 && n < static_cast<int32_t>(naming.cells.size()))
            return text + " " + naming.cells[n];
        break;
    case ValueType::Label: return text + " @" + std::to_string(n - naming.origin);
    case ValueType::Function: return text + " функция@" + std::to_string(n - naming.origin);
    case ValueType::SystemFunction: return text + " " + HandlerName(operand.SystemFunction());
    default: break;
    }
    return text + " " + Utf8(operand.ToString());
}

inline std::vector<std::string> Render(std::span<const CVMCommand> commands,
                                       const CNaming& naming = {}) {
    std::vector<std::string> lines;
    for (const CVMCommand& command : commands)
        lines.push_back(Render(command, naming));
    return lines;
}

// The whole program's commands; an unexpected compile error is reported and gives none.
inline std::vector<std::string> Commands(std::string_view utf8Source) {
    const CCompileOutcome outcome = Compile(utf8Source);
    EXPECT_TRUE(outcome.Succeeded()) << Describe(outcome);
    return Render(outcome.commands);
}

// The variables every snippet may use, declared first, so that cell i is kVariables[i].
inline const std::vector<std::string> kVariables = {"a", "b", "c", "d", "i",
                                                    "j", "k", "m", "s", "x"};

// The commands of a snippet of statements, compiled after the declaration of kVariables and
// before the final End, rendered with the variables' names and indices relative to the
// snippet's first command.
inline std::vector<std::string> SnippetCommands(std::string_view utf8Statements) {
    std::string source = "программа\nф32 ";
    for (std::size_t i = 0; i < kVariables.size(); ++i)
        source += (i ? ", " : "") + kVariables[i];
    source += ";\n";
    source += utf8Statements;
    source += "\nконец";
    const CCompileOutcome outcome = Compile(source);
    EXPECT_TRUE(outcome.Succeeded()) << Describe(outcome) << " in " << utf8Statements;
    const auto prefix = static_cast<std::ptrdiff_t>(2 * kVariables.size());
    if (!outcome.Succeeded() || outcome.commands.size() < static_cast<std::size_t>(prefix) + 1)
        return {};
    EXPECT_EQ(outcome.commands.back().opcode, Opcode::End);
    const std::span<const CVMCommand> all(outcome.commands);
    return Render(all.subspan(prefix, all.size() - prefix - 1),
                  CNaming{kVariables, static_cast<int32_t>(prefix)});
}

// A source and the commands it compiles to, in the compact rendering.
struct CCase {
    const char* source;
    std::vector<std::string> expected;
};

// Each case's source, compiled by `commands` (as a snippet of statements unless told otherwise),
// gives exactly its expected commands.
inline void
ExpectCommands(const std::vector<CCase>& cases,
               std::vector<std::string> (*commands)(std::string_view) = SnippetCommands) {
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(commands(c.source), c.expected);
    }
}

} // namespace support
