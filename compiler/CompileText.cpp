#include "CompileText.h"

#include "CCompiler.h"
#include "CScanner.h"
#include "EGrammar.h"

namespace {
CCompileOutcome Compile(CScanner& scanner) {
    CCompileOutcome outcome;
    CCompiler compiler(scanner);
    try {
        scanner.NextToken();
        compiler.RegisterPredefined();
        compiler.CompileSource();
    } catch (const EGrammar& error) {
        outcome.message = error.message;
        outcome.line = scanner.GetLine();
        outcome.column = scanner.GetColumn();
        return outcome;
    }
    const auto commands = compiler.GetCommands();
    outcome.commands.assign(commands.begin(), commands.end());
    outcome.debugInfo = compiler.GetDebugInfo();
    return outcome;
}
} // namespace

CCompileOutcome CompileText(std::string_view text) {
    CScanner scanner(text);
    return Compile(scanner);
}

CCompileOutcome CompileText(std::string&& text) {
    CScanner scanner(std::move(text));
    return Compile(scanner);
}
