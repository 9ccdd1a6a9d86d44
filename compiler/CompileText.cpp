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
        outcome.details = DescribeCompileError(scanner, error.message);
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

std::string CompileErrorText(const CCompileOutcome& outcome) {
    std::string text = outcome.message != nullptr ? outcome.message : "";
    const CCompileErrorDetails& details = outcome.details;
    for (const std::string* line :
         {&details.place, &details.nameNote, &details.markNote, &details.hint})
        if (!line->empty())
            text += "\n" + *line;
    return text;
}
