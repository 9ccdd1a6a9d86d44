#include "CompileText.h"

#include "CCompiler.h"
#include "CScanner.h"
#include "EGrammar.h"

CCompileOutcome CompileText(std::string_view text) {
    CCompileOutcome outcome;
    CScanner scanner(text);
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

std::string CompileErrorText(const CCompileOutcome& outcome) {
    std::string text = outcome.message != nullptr ? outcome.message : "";
    const CCompileErrorDetails& details = outcome.details;
    for (const std::string* line :
         {&details.place, &details.nameNote, &details.markNote, &details.hint})
        if (!line->empty())
            text += "\n" + *line;
    return text;
}
