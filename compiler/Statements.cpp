// Statements. Control flow becomes Jump and Cond commands whose Label operands are command
// indices; a forward jump is emitted with its target open and patched before its rule returns.
#include <vector>

#include "CCompiler.h"
#include "EGrammar.h"
#include "GrammarMessages.h"

void CCompiler::CompileStatement() {
    // clang-format off
    // statement = assignment | call-statement | raise | block | jump | conditional | loop | choice | handler .
    // clang-format on
    CRuleActivation rule(*this);
    // A block begins with what its body begins with, each marked for itself: its declarations
    // may begin with the jump over a routine.
    if (Token() != TokenKind::Begin)
        MarkStatementStart();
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
    EmitHere(Opcode::Throw, situation); // on the line of its "!"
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
    EmitHere(Opcode::Jump, label);
    Next();
}

// The commands of a conditional with one "инес" and an "иначе":
//
//            <condition> Not
//            Cond  next1 ──────┐
//            Jump  body ──┐    │   the first branch steps over the exit
//   exit:    Jump  end    │    │   every other branch leaves through here
//   body:    <body>  <────┘    │
//            Jump  exit        │
//   next1:   <condition> Not <─┘
//            Cond  next2 ──────┐
//            <body>            │
//            Jump  exit        │
//   next2:   <body of иначе> <─┘
//   end:
void CCompiler::CompileConditional() {
    // clang-format off
    // conditional = "если" expression "то" body { "инес" expression "то" body } [ "иначе" body ] "все" .
    // clang-format on
    CRuleActivation rule(*this);
    Next();
    CompileExpression();
    Emit(Opcode::Not);
    debugInfo.conditions.push_back(commandCount);
    int32_t toNextBranch = EmitForward(Opcode::Cond);
    const int32_t overExit = EmitForward(Opcode::Jump);
    // The jumps that leave the statement run when a branch is done: they take the line of "все".
    std::vector<int32_t> leaving{EmitForward(Opcode::Jump)};
    const int32_t exit = leaving.front();
    Patch(overExit, commandCount);
    scanner.Expect(TokenKind::Then, grammar::kThenExpected);
    CompileBody();
    while (Token() == TokenKind::ElseIf) {
        leaving.push_back(commandCount);
        Emit(Opcode::Jump, LabelAt(exit));
        Patch(toNextBranch, commandCount);
        Next();
        MarkStatementStart(); // the test of "инес" runs on its own line
        CompileExpression();
        Emit(Opcode::Not);
        debugInfo.conditions.push_back(commandCount);
        toNextBranch = EmitForward(Opcode::Cond);
        scanner.Expect(TokenKind::Then, grammar::kThenExpected);
        CompileBody();
    }
    if (Token() == TokenKind::Else) {
        leaving.push_back(commandCount);
        Emit(Opcode::Jump, LabelAt(exit));
        Patch(toNextBranch, commandCount);
        Next();
        CompileBody();
    } else {
        Patch(toNextBranch, commandCount);
    }
    Patch(exit, commandCount);
    for (const int32_t jump : leaving)
        SetLine(jump, scanner.GetLine());
    scanner.Expect(TokenKind::EndIf, grammar::kEndIfExpected);
}

// The commands of a counted loop ("до" counts up and compares with Greater, "вниздо" counts down
// and compares with Less; without a limit the two commands of the test are left out):
//
//            <start, or Load 0>
//            Store variable
//            Jump  body ───────┐   the first pass enters with the start value
//   step:    Load variable <───┼─┐
//            Load 1            │ │
//            Add | Sub         │ │
//            Store variable    │ │
//            Load variable     │ │
//            <limit>           │ │
//            Greater | Less    │ │
//            Cond  end ──────┐ │ │
//   body:    <body>  <───────┼─┘ │
//            Jump  step ─────┼───┘
//   end:             <───────┘
//
// An endless loop ("цикл" body "повторить") is its body and a Jump back to its first command.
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
        EmitHere(Opcode::Jump, LabelAt(top)); // on the line of "повторить"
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
    MarkStatementStart(); // every further pass begins here, on the header's line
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
    EmitHere(Opcode::Jump, LabelAt(step)); // on the line of "повторить"
    scanner.Expect(TokenKind::Repeat, grammar::kRepeatExpected);
    if (toExit >= 0)
        Patch(toExit, commandCount);
}

// The commands of a choice with two alternatives, the first with two values:
//
//            <selector>
//            Jump  next ────────┐
//   exit:    Jump  end          │   every body leaves through here
//   next:    Jump  alt1  <──────┘   each alternative's "no match" patched in turn
//   alt1:    Jump  test1 ───┐
//   toBody:  Jump  body1    │       the values' Conds meet here
//   test1:   Double <────── ┘
//            <value> Equal Cond toBody
//            Double <value> Equal Cond toBody
//            Jump  alt2             no value matched
//   body1:   Store <body> Jump exit
//   alt2:    ... likewise ...
//            Jump  else
//   else:    Store <body of иначе>
//   end:
void CCompiler::CompileChoice() {
    // choice = "выбор" expression "из" alternative { "," alternative } "иначе" body "всевыб" .
    CRuleActivation rule(*this);
    Next();
    CompileExpression();
    scanner.Expect(TokenKind::Of, grammar::kOfExpected);
    // The selector stays on the stack while the values are compared with copies of it, and is
    // dropped on every path before a body runs.
    const int32_t start = EmitForward(Opcode::Jump);
    // The jumps that leave the statement run when a body is done: they take the line of "всевыб".
    std::vector<int32_t> leaving{EmitForward(Opcode::Jump)};
    const int32_t exit = leaving.front();
    int32_t noMatch = EmitForward(Opcode::Jump);
    Patch(start, noMatch);
    for (;;) {
        // alternative = expression ":" { "," expression ":" } body .
        // Its first commands come before anything of it is consumed: they take the line of its
        // first value, not of the "из" or "," before it.
        Patch(noMatch, commandCount);
        const int32_t alternative = commandCount;
        EmitHere(Opcode::Jump, kOpenLabel);
        const int32_t toBody = commandCount;
        EmitHere(Opcode::Jump, kOpenLabel);
        Patch(alternative, commandCount);
        for (;;) {
            EmitHere(Opcode::Double);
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
        leaving.push_back(commandCount);
        Emit(Opcode::Jump, LabelAt(exit));
        if (Token() != TokenKind::Comma)
            break;
        Next();
    }
    Patch(noMatch, commandCount);
    Emit(Opcode::Store);
    scanner.Expect(TokenKind::Else, grammar::kElseExpected);
    CompileBody();
    for (const int32_t jump : leaving)
        SetLine(jump, scanner.GetLine());
    scanner.Expect(TokenKind::EndChoice, grammar::kEndChoiceExpected);
    Patch(exit, commandCount);
}

// The commands of a handler of three situations:
//
//            Jump  guard
//   caught:  Jump  end         the first situation's handler: no record left to remove
//   guard:   Load  s0
//            Handle caught
//            Load  s1
//            Handle end-1      catching s1 leaves s0's record to remove
//            Load  s2
//            Handle end-2      catching s2 leaves s0's and s1's
//            <block>
//   end-3:   StopHandle 0      a normal end removes all three
//   end-2:   StopHandle 0
//   end-1:   StopHandle 0
//   end:
void CCompiler::CompileHandler() {
    // handler = "до" identifier { "," identifier } block .
    CRuleActivation rule(*this);
    const int32_t overCatch = commandCount;
    EmitHere(Opcode::Jump, kOpenLabel); // on the line of "до"
    const int32_t caught = commandCount;
    EmitHere(Opcode::Jump, kOpenLabel);
    Patch(overCatch, commandCount);
    std::vector<int32_t> handles;
    do {
        Next();
        ExpectIdentifier();
        const CValue situation = LookUpCurrent(grammar::kUnknownIdentifier);
        if (situation.GetType() != ValueType::Situation)
            throw EGrammar(grammar::kExceptionExpected);
        EmitHere(Opcode::Load, situation);
        handles.push_back(commandCount);
        EmitHere(Opcode::Handle, LabelAt(caught));
        Next();
    } while (Token() == TokenKind::Comma);
    CompileBlock();
    // Catching leaves the statement: the jump that does it takes the line of the block's "конец",
    // like the StopHandles of its normal end.
    SetLine(caught, scanner.GetPreviousLine());
    const auto count = static_cast<int32_t>(handles.size());
    for (int32_t i = 0; i < count; ++i)
        Emit(Opcode::StopHandle, CValue::Integer(0));
    const int32_t end = commandCount;
    // The situation listed k-th (from 0) enters the run of StopHandles k commands before the end.
    for (int32_t k = 1; k < count; ++k)
        Patch(handles[size_t(k)], end - k);
    Patch(caught, end);
}
