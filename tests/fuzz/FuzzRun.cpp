// Compile and run: a program that compiles runs for at most a budget of commands, one step at a
// time, with a terminal that hands out a few lines and then reports the end of the input. When it
// ends within the budget, it runs again on a worker thread with the run loop, which must end it
// exactly alike, interpreted and as native code: the same output, error, stack, pc and current
// command.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "compiler/CompileText.h"
#include "vm/CVMArray.h"
#include "vm/CVirtualMachine.h"

namespace {

constexpr long kBudget = 20000;

class CFuzzTerminal : public CTerminalInterface {
public:
    void AppendOutput(std::string_view text) override {
        std::lock_guard guard(mutex);
        output += text;
    }
    void NewOutputLine() override {
        std::lock_guard guard(mutex);
        output += '\n';
    }
    std::string WaitForInputLine(std::stop_token) override {
        std::lock_guard guard(mutex);
        if (input.empty())
            ThrowRunTime(msg::kInputExhausted);
        std::string line = input.front();
        input.pop_front();
        return line;
    }
    std::string Output() {
        std::lock_guard guard(mutex);
        return output;
    }

private:
    std::mutex mutex;
    std::string output;
    std::deque<std::string> input{"1", "-7", "", "абв", "2147483648"};
};

struct COutcome {
    std::string error, output, stack, current;
    int32_t pc = 0;
    bool operator==(const COutcome&) const = default;
};

COutcome Describe(const CVirtualMachine& machine, CFuzzTerminal& terminal, std::string error) {
    COutcome o{std::move(error), terminal.Output(), {}, {}, machine.GetPc()};
    const CVMStack& stack = machine.GetStack();
    for (int32_t i = 0; i < stack.GetCount(); ++i)
        o.stack += stack.Peek(i).ToString() + "|";
    o.current =
        std::string(machine.GetCurrent().GetName()) + " " + machine.GetCurrent().operand.ToString();
    return o;
}

void Print(const char* engine, const COutcome& o) {
    std::fprintf(stderr, "%s: error \"%s\" pc %d current %s\n  stack %s\n  output %zu bytes: %s\n",
                 engine, o.error.c_str(), o.pc, o.current.c_str(), o.stack.c_str(), o.output.size(),
                 o.output.substr(0, 400).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CVMArray::SetElementCap(1 << 16); // a program runs thousands of times a second here
    CCompileOutcome compiled =
        CompileText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!compiled.Succeeded())
        return 0;
    // "случ" continues one sequence for the process, so two runs of it cannot agree.
    for (const CVMCommand& c : compiled.commands)
        if (c.operand.GetType() == ValueType::SystemFunction &&
            c.operand.Handler() == &CVirtualMachine::SysRandom)
            return 0;

    CFuzzTerminal stepTerminal;
    COutcome stepped;
    {
        CVirtualMachine machine(stepTerminal);
        machine.InstallCode(compiled.commands);
        std::string error;
        bool ended = false;
        try {
            for (long i = 0; i < kBudget && !ended; ++i) {
                machine.Step();
                ended = machine.GetCurrent().opcode == Opcode::End;
            }
        } catch (const ERunTime& e) {
            error = e.message;
            ended = true;
        }
        if (!ended)
            return 0; // an endless or long program: nothing to compare
        stepped = Describe(machine, stepTerminal, error);
    }

    // The run loop, as interpreter and as native code.
    for (const bool native : {false, true}) {
        CFuzzTerminal runTerminal;
        CVirtualMachine machine(runTerminal);
        machine.SetEngine(native ? CVirtualMachine::Engine::Native : CVirtualMachine::Engine::Loop);
        machine.InstallCode(compiled.commands);
        machine.Start(StepMode::Run, -1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (machine.GetState() == VMState::Running) {
            if (std::chrono::steady_clock::now() > deadline)
                std::abort(); // the run loop goes on where single steps ended
            machine.WaitWhileRunning(std::chrono::milliseconds(100));
        }
        std::string error;
        try {
            machine.Poll();
        } catch (const ERunTime& e) {
            error = e.message;
        }
        const COutcome ran = Describe(machine, runTerminal, error);
        if (!(ran == stepped)) {
            std::fprintf(stderr, "single steps and the %s differ:\n",
                         native ? "native code" : "run loop");
            Print("steps", stepped);
            Print(native ? "native" : "loop", ran);
            std::abort();
        }
    }
    return 0;
}
