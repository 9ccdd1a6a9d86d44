// Expressions: seven binary levels, the unary operators and the primaries. Every expression
// compiles to commands that leave exactly one value on the stack, operators after their operands.
#include <algorithm>

#include "CCompiler.h"
#include "ConstantValues.h"
#include "EGrammar.h"
#include "Elementwise.h"
#include "GrammarMessages.h"
#include "sysfuncs/SystemFunctions.h"
#include "vm/CVMArray.h"

struct CCompiler::CBinaryOperator {
    TokenKind token;
    Opcode opcode;
    const CSystemFunction* function = nullptr; // the operand of a Call
};

namespace {

using CBinaryOperator = CCompiler::CBinaryOperator;

constexpr CBinaryOperator kEquivalence[] = {{TokenKind::Equivalent, Opcode::Equal}};
constexpr CBinaryOperator kDisjunction[] = {{TokenKind::Or, Opcode::Or}};
constexpr CBinaryOperator kConjunction[] = {{TokenKind::And, Opcode::And}};
constexpr CBinaryOperator kRelations[] = {
    {TokenKind::Less, Opcode::Less},    {TokenKind::Greater, Opcode::Greater},
    {TokenKind::Equals, Opcode::Equal}, {TokenKind::GreaterEqual, Opcode::Ge},
    {TokenKind::LessEqual, Opcode::Le}, {TokenKind::NotEqual, Opcode::Ne},
};
constexpr CBinaryOperator kSums[] = {
    {TokenKind::Plus, Opcode::Add},
    {TokenKind::PlusColon, Opcode::Add},
    {TokenKind::Minus, Opcode::Sub},
    {TokenKind::MinusColon, Opcode::Sub},
};
constexpr CBinaryOperator kProducts[] = {
    {TokenKind::Star, Opcode::Mul},
    {TokenKind::StarColon, Opcode::Mul},
    {TokenKind::Slash, Opcode::Div},
    {TokenKind::SlashColon, Opcode::Div},
    // The command set has no remainder; an operator handler computes it.
    {TokenKind::Remainder, Opcode::Call, &SysRemainder},
};

enum class Operand { Primary, Unary };

struct CUnaryOperator {
    TokenKind token;
    Operand operand;
    Opcode opcode;
    const CSystemFunction* function = nullptr; // the operand of a Call
    int32_t testedTag = -1; // a type test compares the operand's tag with this one
};

constexpr int32_t TagOf(ValueType type) {
    return static_cast<int32_t>(type);
}

constexpr CUnaryOperator kUnaryOperators[] = {
    {TokenKind::Minus, Operand::Primary, Opcode::Neg}, // a second minus is refused
    {TokenKind::Not, Operand::Unary, Opcode::Not},
    {TokenKind::Sign, Operand::Unary, Opcode::Not},
    {TokenKind::Length, Operand::Unary, Opcode::Call, &SysLength},
    {TokenKind::RoundToInteger, Operand::Unary, Opcode::Call, &SysRoundToInteger},
    {TokenKind::TruncToInteger, Operand::Unary, Opcode::Call, &SysTruncToInteger},
    {TokenKind::RoundToReal, Operand::Unary, Opcode::Call, &SysToReal},
    {TokenKind::TruncToReal, Operand::Unary, Opcode::Call, &SysToReal},
    {TokenKind::IsInteger, Operand::Primary, Opcode::Type, nullptr, TagOf(ValueType::Integer)},
    {TokenKind::IsReal, Operand::Primary, Opcode::Type, nullptr, TagOf(ValueType::Real64)},
    {TokenKind::IsEmpty, Operand::Primary, Opcode::Type, nullptr, TagOf(ValueType::Empty32)},
};

// The element width of an array constant after "стр1", "стр4" or "стр8".
constexpr struct {
    TokenKind token;
    int width;
} kArrayConstants[] = {{TokenKind::Str1, 1}, {TokenKind::Str4, 4}, {TokenKind::Str8, 8}};

CValue CallOperand(const CSystemFunction* function) {
    return function != nullptr ? CValue(function) : CValue();
}

} // namespace

void CCompiler::CompileOperatorChain(std::span<const CBinaryOperator> operators,
                                     void (CCompiler::*operand)()) {
    (this->*operand)();
    for (;;) {
        const auto op = std::find_if(operators.begin(), operators.end(),
                                     [&](const CBinaryOperator& o) { return o.token == Token(); });
        if (op == operators.end())
            return;
        Next();
        (this->*operand)();
        Emit(op->opcode, CallOperand(op->function));
    }
}

void CCompiler::CompileExpression() {
    // expression = disjunction { "экв" disjunction } .
    CRuleActivation rule(*this);
    CompileOperatorChain(kEquivalence, &CCompiler::CompileDisjunction);
}

void CCompiler::CompileDisjunction() {
    // disjunction = conjunction { "или" conjunction } .
    CRuleActivation rule(*this);
    CompileOperatorChain(kDisjunction, &CCompiler::CompileConjunction);
}

void CCompiler::CompileConjunction() {
    // conjunction = relation { "и" relation } .
    CRuleActivation rule(*this);
    CompileOperatorChain(kConjunction, &CCompiler::CompileRelation);
}

void CCompiler::CompileRelation() {
    // relation = sum { ( "<" | ">" | "=" | ">=" | "<=" | "<>" ) sum } .
    CRuleActivation rule(*this);
    CompileOperatorChain(kRelations, &CCompiler::CompileSum);
}

void CCompiler::CompileSum() {
    // sum = product { ( "+" | "+:" | "-" | "-:" ) product } .
    CRuleActivation rule(*this);
    CompileOperatorChain(kSums, &CCompiler::CompileProduct);
}

void CCompiler::CompileProduct() {
    // product = unary { ( "*" | "*:" | "/" | "/:" | "остат" ) unary } .
    CRuleActivation rule(*this);
    CompileOperatorChain(kProducts, &CCompiler::CompileUnary);
}

void CCompiler::CompileUnary() {
    // clang-format off
    // unary = "-" primary | ( "не" | "знак" | "длина" | "целокр" | "целобр" | "вещокр" | "вещобр" ) unary | ( "естьцел" | "естьвещ" | "естьпусто" ) primary | primary .
    // clang-format on
    CRuleActivation rule(*this);
    const auto op = std::find_if(std::begin(kUnaryOperators), std::end(kUnaryOperators),
                                 [&](const CUnaryOperator& o) { return o.token == Token(); });
    if (op == std::end(kUnaryOperators)) {
        CompilePrimary();
        return;
    }
    Next();
    if (op->operand == Operand::Primary)
        CompilePrimary();
    else
        CompileUnary();
    // Built-in operator calls push no argument count: the handler takes its one operand.
    Emit(op->opcode, CallOperand(op->function));
    if (op->testedTag >= 0) {
        Emit(Opcode::Load, CValue(ValueType::Type, op->testedTag));
        Emit(Opcode::Equal);
    }
}

void CCompiler::CompilePrimary() {
    // clang-format off
    // primary = identifier | identifier "[" expression { "," expression } "]" | identifier "." "[" expression [ ":" expression ] "]" | call | integer-constant | real-constant | elementwise-constant | "(" expression ")" | array-creation | "истина" | "ложь" | "пусто32" | "пусто64" | ( "стр1" | "стр4" | "стр8" ) elementwise-constant .
    // clang-format on
    CRuleActivation rule(*this);
    switch (Token()) {
    case TokenKind::Identifier: {
        const TokenKind next = PeekNext();
        if (next == TokenKind::LeftParen) {
            CompileCall(); // which looks the name up itself, with its own message
            return;
        }
        const CValue symbol = LookUpCurrent(grammar::kUnknownIdentifier);
        if (next == TokenKind::LeftBracket) {
            CompileIndexedElement(symbol);
        } else if (next == TokenKind::Dot) {
            CompileBitField(symbol);
        } else {
            EmitHere(Opcode::Load, symbol);
            Next();
        }
        return;
    }
    case TokenKind::IntegerConstant:
        EmitHere(Opcode::Load, CValue::Integer(IntegerConstantValue(scanner.TokenText())));
        Next();
        return;
    case TokenKind::RealConstant:
        EmitHere(Opcode::Load, CValue::Real64(RealConstantValue(scanner.TokenText())));
        Next();
        return;
    case TokenKind::ElementwiseConstant:
        EmitHere(Opcode::Load, FromElementwise(scanner.TokenText()));
        Next();
        return;
    case TokenKind::LeftParen:
        Next();
        CompileExpression();
        scanner.Expect(TokenKind::RightParen, grammar::kRightParenExpected);
        return;
    case TokenKind::Local:
    case TokenKind::Global: CompileArrayCreation(); return;
    case TokenKind::True: EmitHere(Opcode::Load, CValue::Integer(1)); break;
    case TokenKind::False: EmitHere(Opcode::Load, CValue::Integer(0)); break;
    case TokenKind::Empty32: EmitHere(Opcode::Load, CValue(ValueType::Empty32)); break;
    case TokenKind::Empty64: EmitHere(Opcode::Load, CValue(ValueType::Empty64)); break;
    default:
        for (const auto& constant : kArrayConstants)
            if (constant.token == Token()) {
                CompileArrayConstant(constant.width);
                return;
            }
        throw EGrammar(grammar::kPrimaryExpected);
    }
    Next();
}

// Part of the primary and of the assignment: "[" index { "," index } "]".
void CCompiler::CompileIndices() {
    const int32_t count = CompileExpressionList(TokenKind::Comma);
    scanner.Expect(TokenKind::RightBracket, grammar::kIndexBracketExpected);
    Emit(Opcode::Load, CValue::Integer(count));
}

// Part of the primary: name "[" index { "," index } "]", the name current.
void CCompiler::CompileIndexedElement(const CValue& array) {
    Next();
    CompileIndices();
    Emit(Opcode::Load, array);
    Emit(Opcode::LoadArr);
}

// Part of the primary: name "." "[" start [ ":" width ] "]", the name current and loaded.
void CCompiler::CompileBitField(const CValue& value) {
    EmitHere(Opcode::Load, value);
    Next();
    Next();
    scanner.Expect(TokenKind::LeftBracket, grammar::kBitFieldOpenExpected);
    CompileExpression();
    if (Token() == TokenKind::Colon) {
        Next();
        CompileExpression();
    } else {
        Emit(Opcode::Load, CValue::Integer(1));
    }
    Emit(Opcode::Call, CValue(&SysBitField));
    scanner.Expect(TokenKind::RightBracket, grammar::kBitFieldCloseExpected);
}

// Part of the primary: ( "стр1" | "стр4" | "стр8" ) elementwise-constant. The array is made
// once, here; every execution of the Load pushes the same array.
void CCompiler::CompileArrayConstant(int width) {
    Next();
    if (Token() != TokenKind::ElementwiseConstant)
        throw EGrammar(grammar::kElementwiseExpected);
    const CValue array(new CVMArray(scanner.TokenText(), width));
    EmitHere(Opcode::Load, array);
    Next();
}

void CCompiler::CompileCall() {
    // call = identifier "(" [ argument { "," argument } ] ")" .
    CRuleActivation rule(*this);
    const CValue callee = LookUpCurrent(grammar::kUnknownIdentifierLower);
    if (callee.GetType() != ValueType::SystemFunction && callee.GetType() != ValueType::Function)
        throw EGrammar(grammar::kNotAFunction);
    Next(); // the "(" seen by the caller's look-ahead
    Next();
    int32_t count = 0;
    if (Token() != TokenKind::RightParen) {
        for (;;) {
            // argument = expression | "имя" identifier .
            if (Token() == TokenKind::Name) {
                // By name: the symbol value itself, a variable's Reference, a label's Label.
                Next();
                ExpectIdentifier();
                EmitHere(Opcode::Push, LookUpCurrent(grammar::kUnknownIdentifier));
                Next();
            } else {
                CompileExpression();
            }
            ++count;
            if (Token() != TokenKind::Comma)
                break;
            Next();
        }
    }
    Emit(Opcode::Load, CValue::Integer(count));
    Emit(Opcode::Call, callee);
    scanner.Expect(TokenKind::RightParen, grammar::kRightParenExpected);
}

void CCompiler::CompileArrayCreation() {
    // clang-format off
    // array-creation = ( "лок" | "глоб" ) ( "вект" "[" expression { ":" expression } "]" | "[" expression "]" ) format .
    // clang-format on
    CRuleActivation rule(*this);
    Next();
    int32_t dimensions = 1;
    if (Token() == TokenKind::Vector) {
        Next();
        if (Token() != TokenKind::LeftBracket)
            throw EGrammar(grammar::kLeftSquareExpected);
        dimensions = CompileExpressionList(TokenKind::Colon);
    } else {
        scanner.Expect(TokenKind::LeftBracket, grammar::kLeftSquareExpected);
        CompileExpression();
    }
    Emit(Opcode::Load, CValue::Integer(dimensions));
    Emit(Opcode::Call, CValue(&SysNewArray));
    scanner.Expect(TokenKind::RightBracket, grammar::kRightSquareExpected);
    // format = "ф32" | "ф64" | "ф128" . Required, and without effect.
    if (!IsFormat(Token()))
        throw EGrammar(grammar::kSimpleFormatExpected);
    Next();
}
