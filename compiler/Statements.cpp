// Statements. Control flow becomes Jump and Cond commands whose Label operands are command
// indices; a forward jump is emitted with its target open and patched before its rule returns.
#include "CCompiler.h"
#include "EGrammar.h"
#include "GrammarMessages.h"

void CCompiler::CompileStatement() {
    // clang-format off
    // statement = assignment | call-statement | raise | block | jump | conditional | loop | choice | handler .
    // clang-format on
    CRuleActivation rule(*this);
    switch (Token()) {
    case TokenKind::Identifier:
        switch (PeekNext()) {
        case TokenKind::LeftParen:
            // call-statement = call . Its one result is dropped.
            CompileCall();
            Emit(Opcode::Store);
            return;
        case TokenKind::Exclamation: CompileRaise(); return;
        default: CompileAssignment(); return;
        }
    case TokenKind::Begin: CompileBlock(); return;
    case TokenKind::GoTo: CompileJump(); return;
    case TokenKind::If: CompileConditional(); return;
    case TokenKind::For:
    case TokenKind::Loop: CompileLoop(); return;
    case TokenKind::Choice: CompileChoice(); return;
    case TokenKind::To: CompileHandler(); return;
    default: throw EGrammar(grammar::kStatementExpected);
    }
}

void CCompiler::CompileAssignment() {
    // assignment = identifier [ "[" expression { "," expression } "]" ] ":=" expression .
    CRuleActivation rule(*this);
    // A name that is neither a variable nor a parameter compiles; the Store drops the value.
    const CValue target = LookUpCurrent(grammar::kUnknownIdentifier);
    Next();
    if (Token() != TokenKind::LeftBracket) {
        scanner.Expect(TokenKind::Assign, grammar::kAssignmentExpected);
        CompileExpression();
        Emit(Opcode::Store, target);
        return;
    }
    CompileIndices();
    scanner.Expect(TokenKind::Assign, grammar::kAssignmentExpected);
    CompileExpression();
    Emit(Opcode::Load, target);
    Emit(Opcode::StoreArr);
}

void CCompiler::CompileRaise() {
    // raise = identifier "!" .
    CRuleActivation rule(*this);
    const CValue situation = LookUpCurrent(grammar::kUnknownIdentifier);
    if (situation.GetType() != ValueType::Situation)
        throw EGrammar(grammar::kSituationExpected);
    Next();
    Emit(Opcode::Throw, situation);
    scanner.Expect(TokenKind::Exclamation, grammar::kExclamationExpected);
}

void CCompiler::CompileBlock() {
    // block = "начало" body "конец" .
    CRuleActivation rule(*this);
    CScope scope(*this, true);
    // Checked here because a routine's parameters and a handler's situations require a block.
    scanner.Expect(TokenKind::Begin, grammar::kBeginExpected);
    CompileBody();
    scanner.Expect(TokenKind::End, grammar::kEndExpected);
}

void CCompiler::CompileJump() {
    // jump = "на" identifier .
    CRuleActivation rule(*this);
    Next();
    ExpectIdentifier();
    // Labels are bound where their statement stands: only one written earlier is known here.
    const CValue label = LookUpCurrent(grammar::kUnknownIdentifier);
    if (label.GetType() != ValueType::Label)
        throw EGrammar(grammar::kNotALabel);
    Emit(Opcode::Jump, label);
    Next();
}

void CCompiler::CompileConditional() {
    // clang-format off
    // conditional = "если" expression "то" body { "инес" expression "то" body } [ "иначе" body ] "все" .
    // clang-format on
    CRuleActivation rule(*this);
    Next();
    CompileExpression();
    Emit(Opcode::Not);
    int32_t toNextBranch = EmitForward(Opcode::Cond);
    // Every branch leaves through the jump at `exit`, which the first branch steps over.
    Emit(Opcode::Jump, LabelAt(toNextBranch + 3));
    const int32_t exit = EmitForward(Opcode::Jump);
    scanner.Expect(TokenKind::Then, grammar::kThenExpected);
    CompileBody();
    while (Token() == TokenKind::ElseIf) {
        Emit(Opcode::Jump, LabelAt(exit));
        Patch(toNextBranch, commandCount);
        Next();
        CompileExpression();
        Emit(Opcode::Not);
        toNextBranch = EmitForward(Opcode::Cond);
        scanner.Expect(TokenKind::Then, grammar::kThenExpected);
        CompileBody();
    }
    if (Token() == TokenKind::Else) {
        Emit(Opcode::Jump, LabelAt(exit));
        Patch(toNextBranch, commandCount);
        Next();
        CompileBody();
    } else {
        Patch(toNextBranch, commandCount);
    }
    Patch(exit, commandCount);
    scanner.Expect(TokenKind::EndIf, grammar::kEndIfExpected);
}

void CCompiler::CompileLoop() {
    // clang-format off
    // loop = "для" identifier [ "от" expression ] [ ( "до" | "вниздо" ) expression ] "цикл" body "повторить" | "цикл" body "повторить" .
    // clang-format on
    CRuleActivation rule(*this);
    if (Token() == TokenKind::Loop) {
        // Endless: only a jump to a label or a situation leaves it.
        const int32_t top = commandCount;
        Next();
        CompileBody();
        Emit(Opcode::Jump, LabelAt(top));
        scanner.Expect(TokenKind::Repeat, grammar::kRepeatExpected);
        return;
    }
    Next();
    ExpectIdentifier();
    const CValue variable = LookUpCurrent(grammar::kUnknownIdentifier);
    Next();
    if (Token() == TokenKind::From) {
        Next();
        CompileExpression();
    } else {
        Emit(Opcode::Load, CValue::Integer(0));
    }
    Emit(Opcode::Store, variable);
    // The first pass enters the body directly, with the start value.
    const int32_t toBody = EmitForward(Opcode::Jump);
    const int32_t step = commandCount;
    Emit(Opcode::Load, variable);
    Emit(Opcode::Load, CValue::Integer(1));
    const bool limited = Token() == TokenKind::To || Token() == TokenKind::DownTo;
    const bool up = Token() != TokenKind::DownTo; // without a limit the variable counts up
    Emit(up ? Opcode::Add : Opcode::Sub);
    Emit(Opcode::Store, variable);
    int32_t toExit = -1;
    if (limited) {
        // The limit is evaluated anew on every pass; the loop ends once the variable passed it.
        Emit(Opcode::Load, variable);
        Next();
        CompileExpression();
        Emit(up ? Opcode::Greater : Opcode::Less);
        toExit = EmitForward(Opcode::Cond);
    }
    Patch(toBody, commandCount);
    scanner.Expect(TokenKind::Loop, grammar::kLoopExpected);
    CompileBody();
    Emit(Opcode::Jump, LabelAt(step));
    scanner.Expect(TokenKind::Repeat, grammar::kRepeatExpected);
    if (toExit >= 0)
        Patch(toExit, commandCount);
}

void CCompiler::CompileChoice() {
    // choice = "выбор" expression "из" alternative { "," alternative } "иначе" body "всевыб" .
    CRuleActivation rule(*this);
    Next();
    CompileExpression();
    scanner.Expect(TokenKind::Of, grammar::kOfExpected);
    // The selector stays on the stack while the values are compared with copies of it, and is
    // dropped on every path before a body runs.
    const int32_t start = commandCount;
    Emit(Opcode::Jump, LabelAt(start + 2));
    const int32_t exit = EmitForward(Opcode::Jump);
    int32_t noMatch = EmitForward(Opcode::Jump);
    for (;;) {
        // alternative = expression ":" { "," expression ":" } body .
        Patch(noMatch, commandCount);
        const int32_t alternative = commandCount;
        Emit(Opcode::Jump, LabelAt(alternative + 2));
        const int32_t toBody = EmitForward(Opcode::Jump);
        for (;;) {
            Emit(Opcode::Double);
            CompileExpression();
            Emit(Opcode::Equal);
            Emit(Opcode::Cond, LabelAt(toBody));
            scanner.Expect(TokenKind::Colon, grammar::kColonExpected);
            if (Token() != TokenKind::Comma)
                break;
            Next();
        }
        noMatch = EmitForward(Opcode::Jump);
        Patch(toBody, commandCount);
        Emit(Opcode::Store);
        CompileBody();
        Emit(Opcode::Jump, LabelAt(exit));
        if (Token() != TokenKind::Comma)
            break;
        Next();
    }
    Patch(noMatch, commandCount);
    Emit(Opcode::Store);
    scanner.Expect(TokenKind::Else, grammar::kElseExpected);
    CompileBody();
    scanner.Expect(TokenKind::EndChoice, grammar::kEndChoiceExpected);
    Patch(exit, commandCount);
}

void CCompiler::CompileHandler() {
    // handler = "до" identifier { "," identifier } block .
    CRuleActivation rule(*this);
    const int32_t start = commandCount;
    Emit(Opcode::Jump, LabelAt(start + 2));
    const int32_t caught = EmitForward(Opcode::Jump);
    int32_t count = 0;
    do {
        Next();
        ExpectIdentifier();
        const CValue situation = LookUpCurrent(grammar::kUnknownIdentifier);
        if (situation.GetType() != ValueType::Situation)
            throw EGrammar(grammar::kExceptionExpected);
        Emit(Opcode::Load, situation);
        Emit(Opcode::Handle, LabelAt(caught));
        ++count;
        Next();
    } while (Token() == TokenKind::Comma);
    CompileBlock();
    // A normal end removes every record pushed above, one StopHandle each.
    for (int32_t i = 0; i < count; ++i)
        Emit(Opcode::StopHandle, CValue::Integer(0));
    const int32_t end = commandCount;
    // Catching the situation listed k-th (from 0) unwinds the records pushed after its own and
    // leaves the k pushed before it: its handler enters the run of StopHandles k commands before
    // the end. The first listed goes through the jump at `caught`, which has none to remove.
    for (int32_t k = 1; k < count; ++k)
        Patch(start + 3 + 2 * k, end - k);
    Patch(caught, end);
}
