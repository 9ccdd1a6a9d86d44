// A machine that keeps its history and records its values, driven as the IDE drives it: a step,
// a wait until it rests, a step back. For the tests of stepping back and of the value record.
#pragma once

#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "CompilerTestSupport.h"
#include "support/CRecordingTerminal.h"
#include "support/MachineState.h"
#include "text/CLineBuffer.h"
#include "text/SourceEncoding.h"

namespace stepback {

using Engine = CVirtualMachine::Engine;

inline constexpr Engine kEngines[] = {Engine::Step, Engine::Loop, Engine::Native};

inline std::string EngineName(Engine engine) {
    return engine == Engine::Step ? "step" : engine == Engine::Loop ? "loop" : "native";
}

class CDriven {
public:
    explicit CDriven(Engine engine, std::deque<std::string> input = {}) {
        terminal.Take(std::move(input));
        machine.SetEngine(engine);
        machine.KeepHistory(true);
        machine.RecordValues(true);
    }

    // A Windows-1251 text; false when it does not compile.
    bool Load(const std::string& text) {
        CCompileOutcome outcome = CompileText(text);
        if (!outcome.Succeeded())
            return false;
        machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
        return true;
    }
    bool LoadUtf8(std::string_view source) { return Load(support::Cp(source)); }

    VMState Go(StepMode mode, int32_t line = -1) {
        machine.Start(mode, line);
        return Settle();
    }
    VMState Settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (machine.GetState() == VMState::Running &&
               std::chrono::steady_clock::now() < deadline)
            machine.WaitWhileRunning(std::chrono::milliseconds(100));
        // The worker comes to rest a moment after the state says so.
        while (!machine.IsAtRest() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return machine.GetState();
    }
    bool Back() {
        if (!machine.StepBack())
            return false;
        Settle();
        return true;
    }
    bool BackOneCommand() {
        if (!machine.StepBackCommand())
            return false;
        Settle();
        return true;
    }
    std::string State() const { return state::Of(machine); }
    std::string Output() { return terminal.Take(); }

    CRecordingTerminal terminal;
    CVirtualMachine machine{terminal};
};

// A program file as kavro-run compiles it, and its input lines, Windows-1251.
struct CProgramFile {
    std::string text;
    std::deque<std::string> input;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline CProgramFile ReadProgram(const std::string& path) {
    CProgramFile program;
    CLineBuffer lines;
    lines.ReadFrom(DecodeSource(ReadBytes(path)).text);
    program.text = lines.GetText();
    const std::string inputPath = path.substr(0, path.size() - 4) + ".in";
    std::istringstream input(ReadBytes(inputPath));
    for (std::string line; std::getline(input, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        program.input.push_back(cp1251::FromUtf8(line));
    }
    return program;
}

} // namespace stepback
