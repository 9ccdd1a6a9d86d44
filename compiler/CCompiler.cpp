#include "CCompiler.h"

#include "EGrammar.h"
#include "GrammarMessages.h"
#include "sysfuncs/SystemFunctions.h"
#include "text/Cp1251.h"
#include "vm/ESituation.h"

CCompiler::CCompiler(CScanner& scanner) : scanner(scanner) {}

void CCompiler::RegisterPredefined() {
    for (const CSystemFunction* function : SystemFunctions())
        globalScope.Bind(function->name, CValue(function));
    globalScope.Bind("делнаноль"_cp, CValue(ValueType::Situation, kDivisionByZero));
}

void CCompiler::CompileSource() {
    buffer = std::make_unique<CVMCommand[]>(kBufferSize);
    commandCount = 0;
    nextCell = 0;
    currentScope = &globalScope;
    nextSituation = kFirstSituation;
    depth = 0;
    debugInfo = {};
    currentRoutine = -1;
    CompileProgram();
    globalScope.Close(debugInfo, commandCount);
    if (Token() != TokenKind::EndOfText)
        throw EGrammar(grammar::kInvalidElement);
}

void CCompiler::Emit(Opcode opcode, const CValue& operand) {
    EmitAt(scanner.GetPreviousLine(), opcode, operand);
}

void CCompiler::EmitHere(Opcode opcode, const CValue& operand) {
    EmitAt(scanner.GetLine(), opcode, operand);
}

void CCompiler::EmitAt(int32_t line, Opcode opcode, const CValue& operand) {
    if (commandCount == kBufferSize)
        throw EGrammar(grammar::kProgramTooLong);
    CVMCommand& command = buffer[commandCount];
    command.opcode = opcode;
    command.operand = operand;
    command.line = line;
    ++commandCount;
}

int32_t CCompiler::EmitForward(Opcode opcode) {
    const int32_t index = commandCount;
    Emit(opcode, kOpenLabel);
    return index;
}

void CCompiler::Patch(int32_t index, int32_t target) noexcept {
    buffer[index].operand.SetNumber(target);
}

void CCompiler::Declare(std::string_view name, const CValue& place) {
    currentScope->Bind(name, place);
    // The table's size is the index of the entry about to be added, so this must precede
    // push_back. The entry starts with an empty command range, its end equal to its start.
    currentScope->Declared(debugInfo.names.size());
    debugInfo.names.push_back(
        {std::string(name), place, commandCount, commandCount, currentRoutine});
}

void CCompiler::MarkStatementStart() {
    // A statement that begins another (a block, a conditional's first test) shares its start.
    std::vector<int32_t>& starts = debugInfo.statementStarts;
    if (starts.empty() || starts.back() != commandCount)
        starts.push_back(commandCount);
}

void CCompiler::EnterRule() {
    // The throw must come before the count: it leaves CRuleActivation's constructor, so the
    // destructor never runs and no LeaveRule would undo an increment.
    if (depth == kDepthLimit)
        throw EGrammar(grammar::kCompilerStackOverflow);
    ++depth;
}

TokenKind CCompiler::PeekNext() {
    scanner.SaveState();
    const TokenKind next = scanner.NextToken();
    scanner.RestoreState();
    return next;
}

CValue CCompiler::LookUpCurrent(const char* unknownMessage) const {
    const CValue* symbol = currentScope->Lookup(scanner.TokenText());
    if (symbol == nullptr)
        throw EGrammar(unknownMessage);
    return *symbol;
}

void CCompiler::CheckNotDeclaredHere(const char* message) const {
    if (currentScope->DeclaredHere(scanner.TokenText()))
        throw EGrammar(message);
}

void CCompiler::ExpectIdentifier() const {
    if (Token() != TokenKind::Identifier)
        throw EGrammar(grammar::kIdentifierExpected);
}

void CCompiler::ExpectNewIdentifier(const char* inUseMessage) const {
    // The kind is checked first, so that only an identifier's text is looked up in the scope.
    ExpectIdentifier();
    CheckNotDeclaredHere(inUseMessage);
}

int32_t CCompiler::CompileExpressionList(TokenKind separator) {
    int32_t count = 0;
    do {
        // Skips the opening token on the first turn and a separator on later ones, so at least one
        // expression is required. For "(a, b)" with "(" current the result is 2 and ")" is left
        // current.
        Next();
        CompileExpression();
        ++count;
    } while (Token() == separator);
    return count;
}
