/*
 * Chains scopes through the compiler's currentScope: construction links a scope in, destruction
 * closes its debug entries and unlinks it, so scopes must end in reverse order of opening.
 */
#include "CScope.h"

#include "CCompiler.h"

CScope::CScope(CCompiler& compiler, bool isTransparent)
    : owner(&compiler), enclosing(compiler.currentScope), transparent(isTransparent) {
    compiler.currentScope = this;
}

CScope::~CScope() {
    if (owner != nullptr) {
        Close(owner->debugInfo, owner->commandCount);
        owner->currentScope = enclosing;
    }
}

void CScope::Close(CDebugInfo& info, int32_t end) const {
    for (const std::size_t index : debugNames)
        info.names[index].end = end;
}

const CValue* CScope::Lookup(std::string_view name) const {
    if (const auto found = names.find(name); found != names.end())
        return &found->second;
    // Asked before the enclosing scopes, so inside a nested block a global x hides an outer
    // block's x.
    if (owner != nullptr)
        if (const CValue* global = owner->globalScope.Lookup(name))
            return global;
    if (transparent && enclosing != nullptr)
        return enclosing->Lookup(name);
    return nullptr;
}
