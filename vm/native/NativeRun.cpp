// The machine's side of its native code: compiling it per install, running it, and the commands
// it hands back to the interpreter.
#include "vm/ESituation.h"
#include "vm/Interpreter.h"

bool CVirtualMachine::RunNative() {
    if (!CNativeCode::Available())
        return false;
    if (nativeVersion != codeVersion) {
        nativeVersion = codeVersion;
        nativeCode = std::make_unique<CNativeCode>();
        native.machine = this;
        const auto offset = [this](const void* field) {
            return reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(&native);
        };
        if (!nativeCode->Compile(code.get(), codeCount, offset(&state), offset(&readersWaiting)))
            nativeCode.reset();
    }
    if (!nativeCode)
        return false;
    if (!InBounds(pc, codeCount))
        ThrowRunTime(msg::kOutsideProgram);

    CRegisters r(*this);
    native.top = r.top;
    native.stack = r.stack;
    native.memory = r.memory;
    native.frame = r.frame;
    native.cancelled = false;
    native.error = nullptr;
    const CNativeCode::Exit exit = nativeCode->Run(native, pc);
    if (native.cancelled)
        std::rethrow_exception(native.error); // the code may be gone: touch nothing
    r.top = native.top;
    r.frame = native.frame;
    r.pc = exit == CNativeCode::kEnd ? native.executing + 1 : native.pc;
    r.Save();
    current = code[native.executing];
    switch (exit) {
    case CNativeCode::kEnd: SetStateFromStep(VMState::Stopped); break;
    case CNativeCode::kOutside: ThrowRunTime(msg::kOutsideProgram);
    case CNativeCode::kError: std::rethrow_exception(native.error);
    default: break;
    }
    return true;
}

void CVirtualMachine::RaiseFromNative(CRegisters& r, const CVMCommand& command,
                                      const CValue& situation) {
    r.SaveAfterError();
    current = command; // the report's command when no handler catches it
    r.CallOut([&] { SearchSituation(situation); });
}

template <typename Body>
int32_t CVirtualMachine::NativeCommand(CNativeContext* context, int32_t index,
                                       Body&& body) noexcept {
    CVirtualMachine& m = *context->machine;
    context->executing = index;
    CRegisters r(m);
    r.top = context->top;
    r.frame = context->frame;
    r.pc = index + 1;
    const auto handBack = [&] {
        r.Load(); // the machine holds the truth now
        context->top = r.top;
        context->frame = r.frame;
        context->pc = r.pc;
    };
    try {
        const int32_t exit = body(r, m.code[index]);
        handBack();
        return exit;
    } catch (const ECancelledStep&) {
        context->cancelled = true;
        context->error = std::current_exception();
        return CNativeCode::kError;
    } catch (...) {
        r.SaveAfterError();
        handBack();
        context->error = std::current_exception();
        return CNativeCode::kError;
    }
}

int32_t CVirtualMachine::NativeExecute(CNativeContext* context, int32_t index) noexcept {
    CVirtualMachine& m = *context->machine;
    return NativeCommand(context, index, [&](CRegisters& r, const CVMCommand& command) {
        bool more = true, transfer = false;
        try {
            more = semantics::Execute(r, command);
            r.Save();
        } catch (const ESituation& raised) {
            m.RaiseFromNative(r, command, raised.situation);
            transfer = true;
        }
        if (!more)
            return CNativeCode::kEnd;
        // After a call (an input wait may have ended with a stop) the state is looked at.
        transfer = transfer || r.pc != index + 1 || command.opcode == Opcode::Call ||
                   command.opcode == Opcode::Throw;
        return transfer ? CNativeCode::kTransfer : CNativeCode::kContinue;
    });
}

int32_t CVirtualMachine::NativeDivisionByZero(CNativeContext* context, int32_t index) noexcept {
    CVirtualMachine& m = *context->machine;
    return NativeCommand(context, index, [&](CRegisters& r, const CVMCommand& command) {
        r.PopOperand(); // the right operand, as the operation pops it before it divides
        m.RaiseFromNative(r, command, CValue(ValueType::Situation, kDivisionByZero));
        return CNativeCode::kTransfer;
    });
}

int32_t CVirtualMachine::NativeCallSystem(CNativeContext* context, int32_t index) noexcept {
    CVirtualMachine& m = *context->machine;
    return NativeCommand(context, index, [&](CRegisters& r, const CVMCommand& command) {
        try {
            semantics::CallSystem(r, command.operand.SystemFunction());
            r.Save();
        } catch (const ESituation& raised) {
            m.RaiseFromNative(r, command, raised.situation);
        }
        return CNativeCode::kTransfer; // an input wait may have ended with a stop
    });
}

CValue* CVirtualMachine::NativeElement(CVMArray* array, const CValue* countCell,
                                       const CValue* stack) noexcept {
    if (countCell < stack || countCell->GetType() != ValueType::Integer)
        return nullptr;
    const int32_t k = countCell->Number();
    if (k != array->GetDimCount() || countCell - k < stack)
        return nullptr;
    int64_t offset = 0, stride = 1;
    for (int32_t i = k - 1; i >= 0; --i) {
        const CValue& index = countCell[i - k];
        if (index.GetType() != ValueType::Integer || index.Number() < 0 ||
            index.Number() >= array->GetDim(i))
            return nullptr;
        offset += stride * index.Number();
        stride *= array->GetDim(i);
    }
    return &array->ElementForStore(offset); // the native code notes an array it stores
}

void CVirtualMachine::NativeReleaseArray(CVMArray* array) noexcept {
    ReleaseArray(array);
}
