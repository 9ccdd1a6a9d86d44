// The single-pass recursive-descent compiler: one routine per grammar rule, each emitting machine
// commands as it recognises its text, with forward jumps patched once their target is known.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "CScanner.h"
#include "CScope.h"
#include "vm/CDebugInfo.h"
#include "vm/CVMCommand.h"
#include "vm/ESituation.h"

class CCompiler {
public:
    static constexpr int32_t kBufferSize = 4096;
    // Grammar rule activations open at once; deeper nesting is "Переполнение стека компилятора".
    static constexpr int32_t kDepthLimit = 64;
    static constexpr int32_t kFirstSituation = kFirstDeclaredSituation;

    explicit CCompiler(CScanner& scanner);

    CCompiler(const CCompiler&) = delete;
    CCompiler& operator=(const CCompiler&) = delete;

    // Binds the eighteen system functions in table order, then "делнаноль" as situation 0.
    void RegisterPredefined();
    // Compiles the program on the scanner's current token; the text must end after it.
    void CompileSource();

    // The commands emitted so far.
    std::span<const CVMCommand> GetCommands() const noexcept {
        return {buffer.get(), static_cast<std::size_t>(commandCount)};
    }
    int32_t GetCommandCount() const noexcept { return commandCount; }
    // The routines and names of the program compiled, for the debugger.
    const CDebugInfo& GetDebugInfo() const noexcept { return debugInfo; }

    // An entry of a binary level's operator table (Expressions.cpp).
    struct CBinaryOperator;

private:
    friend class CScope;

    // Every grammar routine holds one for its whole activation, errors included.
    class CRuleActivation {
    public:
        explicit CRuleActivation(CCompiler& compiler) : compiler(compiler) { compiler.EnterRule(); }
        ~CRuleActivation() { compiler.LeaveRule(); }
        CRuleActivation(const CRuleActivation&) = delete;
        CRuleActivation& operator=(const CRuleActivation&) = delete;

    private:
        CCompiler& compiler;
    };

    // A jump's or handler's target: a command index.
    static CValue LabelAt(int32_t index) { return CValue(ValueType::Label, index); }
    // A forward jump's target until it is patched.
    static inline const CValue kOpenLabel{ValueType::Label, 0};

    // Appends a command carrying the line of the last token consumed: the current token is only
    // looked at, to see where the construct ends. The 4097th is "Слишком длинная программа".
    void Emit(Opcode opcode, const CValue& operand = CValue());
    // Appends the command of the current token itself (a name or constant loaded, a closing
    // keyword's jump), carrying that token's line.
    void EmitHere(Opcode opcode, const CValue& operand = CValue());
    // Appends a jump (or handler) whose target is still open and returns its index for Patch.
    int32_t EmitForward(Opcode opcode);
    // Sets the target of the jump (or handler) emitted at `index`.
    void Patch(int32_t index, int32_t target) noexcept;
    // A jump emitted before the keyword that closes its construct takes that keyword's line.
    void SetLine(int32_t index, int32_t line) noexcept { buffer[index].line = line; }
    // Beyond kDepthLimit open activations, "Переполнение стека компилятора"; a refused entry
    // is not counted.
    void EnterRule();
    void LeaveRule() noexcept { --depth; }

    // --- program, body and declarations (Declarations.cpp) ----------------------------------
    void CompileProgram();
    void CompileBody();
    void CompileVariables();
    void CompileConstants();
    void CompileLabels();
    void CompileProcedure();
    // `name` is the procedure's, for the debugger's table.
    void CompileRoutine(std::string_view name);
    void CompileSituations();

    // --- expressions (Expressions.cpp) --------------------------------------------------------
    void CompileExpression();
    void CompileDisjunction();
    void CompileConjunction();
    void CompileRelation();
    void CompileSum();
    void CompileProduct();
    void CompileUnary();
    void CompilePrimary();
    void CompileCall();
    void CompileArrayCreation();
    void CompileArrayConstant(int width);
    void CompileIndexedElement(const CValue& array);
    void CompileBitField(const CValue& value);
    // One binary level: operands by `operand`, joined by the level's operators, left to right.
    void CompileOperatorChain(std::span<const CBinaryOperator> operators,
                              void (CCompiler::*operand)());

    // --- statements (Statements.cpp) ----------------------------------------------------------
    void CompileStatement();
    void CompileAssignment();
    void CompileRaise();
    void CompileBlock();
    void CompileJump();
    void CompileConditional();
    void CompileLoop();
    void CompileChoice();
    void CompileHandler();

    // --- helpers ------------------------------------------------------------------------------
    TokenKind Token() const noexcept { return scanner.GetToken(); }
    void Next() { scanner.NextToken(); }
    // The kind of the token after the current one; the scanner stays where it is.
    TokenKind PeekNext();
    // The symbol value of the current token's name, or EGrammar with `unknownMessage`.
    CValue LookUpCurrent(const char* unknownMessage) const;
    // Raises `message` when the current token's name is declared in the current scope.
    void CheckNotDeclaredHere(const char* message) const;
    // Requires an identifier as the current token.
    void ExpectIdentifier() const;
    // Requires an identifier not yet declared in the current scope, else raises `inUseMessage`.
    void ExpectNewIdentifier(const char* inUseMessage) const;
    // "ф32", "ф64" or "ф128".
    static bool IsFormat(TokenKind kind) noexcept {
        return kind == TokenKind::F32 || kind == TokenKind::F64 || kind == TokenKind::F128;
    }
    // Binds a variable or a parameter in the current scope and enters it in the debugger's table,
    // visible from the next command to the end of the scope.
    void Declare(std::string_view name, const CValue& place);
    // The next command is one a step may pause before (CDebugInfo::statementStarts).
    void MarkStatementStart();
    // Compiles expressions separated by `separator` after the current token; returns how many.
    int32_t CompileExpressionList(TokenKind separator);
    // The indices of an element, "[" current, up to and past the "]", then their count.
    void CompileIndices();

    void EmitAt(int32_t line, Opcode opcode, const CValue& operand);

    CScanner& scanner;
    int32_t depth = 0;
    CScope globalScope;
    CScope* currentScope = &globalScope;
    std::unique_ptr<CVMCommand[]> buffer;
    int32_t commandCount = 0;
    int32_t nextSituation = kFirstSituation;
    int32_t nextCell = 0;
    CDebugInfo debugInfo;
    int32_t currentRoutine = -1; // the routine being compiled, in debugInfo.routines
};
