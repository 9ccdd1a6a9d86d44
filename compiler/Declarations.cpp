// The program frame, the body shared by every compound construct, and the declarations.
#include "CCompiler.h"
#include "ConstantValues.h"
#include "EGrammar.h"
#include "GrammarMessages.h"

void CCompiler::CompileProgram() {
    // program = ( "программа" | "начало" ) body "конец" .
    CRuleActivation rule(*this);
    if (Token() != TokenKind::Program && Token() != TokenKind::Begin)
        throw EGrammar(grammar::kProgramOrBeginExpected);
    Next();
    CompileBody();         // in the global scope: the program's declarations are global
    EmitHere(Opcode::End); // on the line of "конец", which closes the program
    scanner.Expect(TokenKind::End, grammar::kEndExpected);
}

void CCompiler::CompileBody() {
    // body = { declaration ";" } statement-item { ";" statement-item } .
    CRuleActivation rule(*this);
    for (;;) {
        const TokenKind kind = Token();
        if (IsFormat(kind))
            CompileVariables();
        else if (kind == TokenKind::Const)
            CompileConstants();
        else if (kind == TokenKind::Label)
            CompileLabels();
        else if (kind == TokenKind::Procedure)
            CompileProcedure();
        else if (kind == TokenKind::StaticSituation)
            CompileSituations();
        else
            break;
        scanner.Expect(TokenKind::Semicolon, grammar::kSemicolonExpected);
    }
    for (;;) {
        // statement-item = [ identifier "^" ":" ] statement .
        if (Token() == TokenKind::Identifier && PeekNext() == TokenKind::Caret) {
            // The label designates the next command, where its statement begins.
            CheckNotDeclaredHere(grammar::kIdentifierInUse);
            currentScope->Bind(scanner.TokenText(), LabelAt(commandCount));
            Next();
            Next();
            scanner.Expect(TokenKind::Colon, grammar::kColonExpected);
        }
        CompileStatement();
        if (Token() != TokenKind::Semicolon)
            return;
        Next();
    }
}

void CCompiler::CompileVariables() {
    // variable-declaration = format variable { "," variable } .
    CRuleActivation rule(*this);
    if (Token() == TokenKind::F64 || Token() == TokenKind::F128)
        throw EGrammar(grammar::kFormatsNotSupported);
    Next(); // "ф32" attaches no type: a variable holds values of any tag
    for (;;) {
        // variable = identifier [ ":=" expression ] .
        ExpectNewIdentifier(grammar::kIdentifierInUse);
        // Bound before the initialiser, which may name the new cell itself.
        const CValue cell(ValueType::Reference, nextCell++);
        Declare(scanner.TokenText(), cell);
        MarkStatementStart(); // setting a variable is a step of its own
        Next();
        if (Token() == TokenKind::Assign) {
            Next();
            CompileExpression();
        } else {
            Emit(Opcode::Push);
        }
        Emit(Opcode::Store, cell);
        if (Token() != TokenKind::Comma)
            return;
        Next();
    }
}

void CCompiler::CompileConstants() {
    // constant-declaration = "конст" constant { "," constant } .
    CRuleActivation rule(*this);
    Next();
    for (;;) {
        // constant = identifier "=" ( integer-constant | real-constant ) .
        ExpectNewIdentifier(grammar::kIdentifierInUse);
        const std::string_view name = scanner.TokenText();
        Next();
        scanner.Expect(TokenKind::Equals, grammar::kEqualsSignExpected);
        if (Token() == TokenKind::IntegerConstant)
            currentScope->Bind(name, CValue::Integer(IntegerConstantValue(scanner.TokenText())));
        else if (Token() == TokenKind::RealConstant)
            currentScope->Bind(name, CValue::Real64(RealConstantValue(scanner.TokenText())));
        else
            throw EGrammar(grammar::kConstantExpected); // a sign is no part of a constant
        Next();
        if (Token() != TokenKind::Comma)
            return;
        Next();
    }
}

void CCompiler::CompileLabels() {
    // label-declaration = "метка" identifier { "," identifier } .
    CRuleActivation rule(*this);
    // Binds nothing: a label comes into being where its statement is written.
    do {
        Next();
        ExpectNewIdentifier(grammar::kIdentifierInUse);
        Next();
    } while (Token() == TokenKind::Comma);
}

void CCompiler::CompileProcedure() {
    // procedure-declaration = "процедура" identifier [ "=" routine ] .
    CRuleActivation rule(*this);
    Next();
    ExpectNewIdentifier(grammar::kIdentifierInUseLower);
    const std::string_view name = scanner.TokenText();
    Next();
    if (Token() != TokenKind::Equals) {
        currentScope->Bind(name, CValue(ValueType::Empty32));
        return;
    }
    Next();
    // The entry follows the jump that the routine begins with; bound first, so that a global
    // routine can call itself.
    currentScope->Bind(name, CValue(ValueType::Function, commandCount + 1));
    CompileRoutine(name);
}

// The commands of a routine declaration with n parameters:
//
//            Jump  after       control flowing through the declaration passes the routine by
//   entry:   Assert n          the routine's Function value names this command
//            <block> Load      (a procedure: its result is the empty value)
//            | <expression>    (a function)
//            Ret n
//   after:
void CCompiler::CompileRoutine(std::string_view name) {
    // clang-format off
    // routine = ( "проц" | "функция" ) "(" parameter-group { ";" parameter-group } ")" routine-body .
    // clang-format on
    CRuleActivation rule(*this);
    CScope parameters(*this, false); // current until the routine ends
    if (Token() != TokenKind::Proc && Token() != TokenKind::Function)
        throw EGrammar(grammar::kProcOrFunctionExpected);
    const bool procedure = Token() == TokenKind::Proc;
    const int32_t enclosing = currentRoutine;
    currentRoutine = static_cast<int32_t>(debugInfo.routines.size());
    debugInfo.routines.push_back({std::string(name), 0, 0, 0, enclosing, 0, !procedure});
    Next();
    scanner.Expect(TokenKind::LeftParen, grammar::kLeftParenExpected);
    int32_t count = 0;
    for (;;) {
        // parameter-group = "ф32" identifier { "," identifier } .
        if (Token() == TokenKind::F64 || Token() == TokenKind::F128)
            throw EGrammar(grammar::kParameterFormatsNotSupported);
        if (Token() != TokenKind::F32)
            throw EGrammar(grammar::kSimpleFormatExpected);
        do {
            Next();
            ExpectNewIdentifier(grammar::kIdentifierInUse);
            Declare(scanner.TokenText(), CValue(ValueType::Parameter, count++));
            Next();
        } while (Token() == TokenKind::Comma);
        if (Token() != TokenKind::Semicolon)
            break;
        Next();
    }
    scanner.Expect(TokenKind::RightParen, grammar::kRightParenExpected);

    // Control flowing through the declaration jumps over the routine. The jump and the entry
    // carry the heading's line: its ")" is the last token consumed.
    const int32_t skip = EmitForward(Opcode::Jump);
    const int32_t entry = commandCount;
    Emit(Opcode::Assert, CValue::Integer(count));
    // routine-body = block | "(" expression ")" .
    if (procedure) {
        CompileBlock();
        Emit(Opcode::Load); // a procedure's result is the empty value
    } else {
        scanner.Expect(TokenKind::LeftParen, grammar::kLeftParenExpected);
        MarkStatementStart(); // a function's one step: a step into it pauses here
        CompileExpression();
        scanner.Expect(TokenKind::RightParen, grammar::kRightParenExpected);
    }
    Emit(Opcode::Ret, CValue::Integer(count));
    Patch(skip, commandCount);
    CDebugRoutine& routine = debugInfo.routines[size_t(currentRoutine)];
    routine.entry = entry;
    routine.end = commandCount;
    routine.parameterCount = count;
    routine.line = buffer[entry].line;
    // The parameters are visible in the routine's commands, not in the jump over them.
    for (CDebugName& parameter : debugInfo.names)
        if (parameter.routine == currentRoutine && parameter.IsParameter())
            parameter.first = entry;
    currentRoutine = enclosing;
}

void CCompiler::CompileSituations() {
    // situation-declaration = "статсит" identifier { "," identifier } .
    CRuleActivation rule(*this);
    do {
        Next();
        ExpectNewIdentifier(grammar::kIdentifierInUseLower);
        currentScope->Bind(scanner.TokenText(), CValue(ValueType::Situation, nextSituation++));
        debugInfo.situations.emplace_back(scanner.TokenText());
        Next();
    } while (Token() == TokenKind::Comma);
}
