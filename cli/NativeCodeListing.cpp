#include "NativeCodeListing.h"

#include <algorithm>
#include <capstone/capstone.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#include "CConsoleTerminal.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

namespace {

const char* const kNoNativeCode = "на этой машине программа в машинный код не переводится"_cp;
#if KAVRO_NATIVE
const char* const kNoDisassembler =
    "не удалось загрузить дизассемблер Capstone (libcapstone.so.4 из пакета libcapstone4)"_cp;

// Capstone, loaded when the listing is asked for: linked into kavro-run, its tables' relocations
// would cost every run a millisecond at its start.
class CCapstone {
public:
    CCapstone() : library(dlopen("libcapstone.so.4", RTLD_NOW | RTLD_LOCAL)) {
        if (library == nullptr)
            return;
        open = reinterpret_cast<decltype(&cs_open)>(dlsym(library, "cs_open"));
        disasm = reinterpret_cast<decltype(&cs_disasm)>(dlsym(library, "cs_disasm"));
        free = reinterpret_cast<decltype(&cs_free)>(dlsym(library, "cs_free"));
        close = reinterpret_cast<decltype(&cs_close)>(dlsym(library, "cs_close"));
        if (open == nullptr || disasm == nullptr || free == nullptr || close == nullptr ||
            open(CS_ARCH_X86, CS_MODE_64, &handle) != CS_ERR_OK)
            open = nullptr;
    }
    ~CCapstone() {
        if (open != nullptr)
            close(&handle);
        if (library != nullptr)
            dlclose(library);
    }
    CCapstone(const CCapstone&) = delete;
    CCapstone& operator=(const CCapstone&) = delete;

    bool Ready() const { return open != nullptr; }
    // The instructions of `size` bytes at `code`, the first at `address`; freed by Free.
    size_t Disassemble(const uint8_t* code, size_t size, uint64_t address, cs_insn** out) const {
        return disasm(handle, code, size, address, 0, out);
    }
    void Free(cs_insn* instructions, size_t count) const { free(instructions, count); }

private:
    void* library;
    csh handle = 0;
    decltype(&cs_open) open = nullptr;
    decltype(&cs_disasm) disasm = nullptr;
    decltype(&cs_free) free = nullptr;
    decltype(&cs_close) close = nullptr;
};

using native::CCodeMark;

// A command's header: the line --listing prints for it.
std::string CommandLine(const std::vector<CVMCommand>& commands, int32_t i) {
    std::string line = std::to_string(i);
    line += '\t';
    line += std::to_string(commands[size_t(i)].line);
    line += '\t';
    line += commands[size_t(i)].GetName();
    line += '\t';
    commands[size_t(i)].operand.Format(line);
    return line;
}

std::string Header(const CCodeMark& mark, const std::vector<CVMCommand>& commands,
                   const CDebugInfo& debug) {
    std::string header = "; ";
    header += native::MarkName(mark, commands.data(), &debug);
    if (mark.kind == CCodeMark::Kind::Command) {
        header += "\t\t";
        header += CommandLine(commands, mark.command);
    }
    return header;
}

// The name of the stretch a jump or a call lands at the start of, or "".
std::string Landing(const cs_insn& instruction, const std::vector<CCodeMark>& marks,
                    const std::vector<CVMCommand>& commands, const CDebugInfo& debug) {
    const bool transfer =
        instruction.mnemonic[0] == 'j' || std::string_view(instruction.mnemonic) == "call";
    if (!transfer || std::string_view(instruction.op_str).substr(0, 2) != "0x")
        return "";
    const size_t target = std::strtoull(instruction.op_str, nullptr, 16);
    const auto at = std::lower_bound(marks.begin(), marks.end(), target,
                                     [](const CCodeMark& m, size_t t) { return m.offset < t; });
    if (at == marks.end() || at->offset != target)
        return "";
    return "\t; -> " + native::MarkName(*at, commands.data(), &debug);
}

#endif

} // namespace

#if !KAVRO_NATIVE
bool FormatNativeCode(std::vector<CVMCommand>, CDebugInfo, std::string& text) {
    text = kNoNativeCode; // a build without the native engine
    return false;
}
#else
bool FormatNativeCode(std::vector<CVMCommand> commands, CDebugInfo debugInfo, std::string& text) {
    CConsoleTerminal terminal(stdout, -1, true); // nothing runs
    CVirtualMachine machine(terminal);
    machine.InstallCode(commands, std::move(debugInfo));
    const CVirtualMachine::CViewLock lock(machine);
    const CNativeCode* code = machine.TranslatedCode();
    if (code == nullptr) {
        text = kNoNativeCode;
        return false;
    }
    const CCapstone disassembler;
    if (!disassembler.Ready()) {
        text = kNoDisassembler;
        return false;
    }
    const std::vector<CCodeMark>& marks = code->Marks();
    const CDebugInfo& debug = machine.GetDebugInfo();
    text.clear();
    for (size_t m = 0; m < marks.size(); ++m) {
        const size_t begin = marks[m].offset;
        const size_t end = m + 1 < marks.size() ? marks[m + 1].offset : code->Size();
        text += Header(marks[m], commands, debug);
        text += '\n';
        cs_insn* instructions = nullptr;
        const size_t count =
            disassembler.Disassemble(code->Code() + begin, end - begin, begin, &instructions);
        for (size_t k = 0; k < count; ++k) {
            char address[24];
            std::snprintf(address, sizeof address, "  %06zx  ", size_t(instructions[k].address));
            text += address;
            text += instructions[k].mnemonic;
            text.append(std::max<size_t>(1, 9 - std::strlen(instructions[k].mnemonic)), ' ');
            text += instructions[k].op_str;
            text += Landing(instructions[k], marks, commands, debug);
            text += '\n';
        }
        disassembler.Free(instructions, count);
    }
    return true;
}
#endif
