// One level of the symbol table: names bound to symbol values, whose tag says what kind of name
// each is (variable, parameter, constant, routine, label, situation, system function).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vm/CDebugInfo.h"
#include "vm/CValue.h"

class CCompiler;

class CScope {
public:
    // The global scope: no owner, no enclosing scope, opaque.
    CScope() = default;
    // Opens a scope inside the compiler's current one and makes it current, for as long as it
    // lives. Blocks open transparent scopes, routines an opaque one.
    CScope(CCompiler& compiler, bool transparent);
    // Makes the enclosing scope current again, also when an error passes through the rule.
    ~CScope();

    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;

    bool DeclaredHere(std::string_view name) const { return names.find(name) != names.end(); }
    // The name must not be declared here yet.
    void Bind(std::string_view name, const CValue& value) { names.emplace(name, value); }
    // This scope, then the global scope, then (when transparent) the enclosing scopes; none gives
    // nullptr.
    const CValue* Lookup(std::string_view name) const;

    // The debugger's entries of the names declared here, whose visibility ends with the scope.
    void Declared(std::size_t debugName) { debugNames.push_back(debugName); }
    // Sets the end of their visibility.
    void Close(CDebugInfo& info, int32_t end) const;

private:
    struct CNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    CCompiler* owner = nullptr;
    CScope* enclosing = nullptr;
    std::unordered_map<std::string, CValue, CNameHash, std::equal_to<>> names;
    std::vector<std::size_t> debugNames;
    bool transparent = false;
};
