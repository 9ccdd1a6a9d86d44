// The run loop of the Run mode: the commands prepared once per install, dispatched through a table
// of handlers, with pc and the stack's state in locals. The semantics are those of Interpreter.h;
// what the loop adds is resolving operands in advance and looking at the machine's state only at
// control transfers, which every loop of a program passes through.
#include <algorithm>
#include <utility>

#include "ESituation.h"
#include "Interpreter.h"
#include "Recording.h"

namespace {

// The handlers of the run loop, each an enumerator and the label of its code: one list makes the
// enumeration and the table of labels, in one order. After them come the binary operations, one
// each, made from the rows of Opcodes.def.
#define KAVRO_RUN_LOOP_HANDLERS(X)                                                                 \
    X(kEnd, end)                                                                                   \
    X(kPush, push)                                                                                 \
    X(kLoadCell, loadCell)                                                                         \
    X(kLoadParameter, loadParameter)                                                               \
    X(kStoreCell, storeCell)                                                                       \
    X(kStoreParameter, storeParameter)                                                             \
    X(kDrop, drop)                                                                                 \
    X(kCallSystem, callSystem)                                                                     \
    X(kCallFunction, callFunction)                                                                 \
    X(kJump, jump)                                                                                 \
    X(kCond, cond)                                                                                 \
    /* the rest: operands the compiler never makes, and the commands without a fast path */        \
    X(kGeneric, generic)                                                                           \
    X(kLoadArr, loadArr)                                                                           \
    X(kStoreArr, storeArr)                                                                         \
    X(kFellOff, fellOff)                                                                           \
    /* Where control may enter a line the run stops at: the first command after a command of */    \
    /* another line, and the transfers into such a line from another one. */                       \
    X(kBreakHere, breakHere)                                                                       \
    X(kJumpBreak, jumpBreak)                                                                       \
    X(kCondBreak, condBreak)                                                                       \
    X(kCallBreak, callBreak)                                                                       \
    /* A transfer within such a line, which does not enter it. */                                  \
    X(kJumpPlain, jumpPlain)                                                                       \
    X(kCondPlain, condPlain)                                                                       \
    /* While the values are recorded: the stores that keep what they stored, and the look at */    \
    /* the top before a test or a return, which then goes on to its own handler. */                \
    X(kStoreCellRecorded, storeCellRecorded)                                                       \
    X(kStoreParameterRecorded, storeParameterRecorded)                                             \
    X(kStoreArrRecorded, storeArrRecorded)                                                         \
    X(kRecordFirst, recordFirst)

enum Handler {
#define KAVRO_HANDLER(enumerator, label) enumerator,
    KAVRO_RUN_LOOP_HANDLERS(KAVRO_HANDLER)
#undef KAVRO_HANDLER
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...) kBinary##name,
#include "Opcodes.def"
#undef KAVRO_OPCODE
};

// The handler of command `i` for its control transfer, where it enters or stays in a line the run
// stops at (`stopsAt`).
template <typename StopsAt>
Handler TransferHandler(Handler plain, const CVMCommand* code, int32_t count, int32_t i,
                        const StopsAt& stopsAt) {
    const CVMCommand& c = code[i];
    switch (plain) {
    case kJump:
    case kCond: {
        const int32_t line = code[c.operand.Number()].line;
        if (!stopsAt(line))
            return plain;
        if (line == c.line)
            return plain == kJump ? kJumpPlain : kCondPlain;
        return plain == kJump ? kJumpBreak : kCondBreak;
    }
    case kCallFunction: {
        const int32_t entry = c.operand.Number();
        if (InBounds(entry, count) && code[entry].line != c.line && stopsAt(code[entry].line))
            return kCallBreak;
        return plain;
    }
    default: return plain;
    }
}

// Whether command `i` is entered from another line when control goes on to it from the one
// before (directly, or when the call before it returns).
bool EnteredInOrder(const CVMCommand* code, int32_t i) {
    return i > 0 && code[i - 1].line != code[i].line && FallsThrough(code[i - 1].opcode);
}

} // namespace

template <bool kBounded>
void CVirtualMachine::RunFast() {
    // GCC's labels as values: one indirect jump per command from the end of the one before.
    static const void* const kHandlers[] = {
#define KAVRO_HANDLER(enumerator, label) &&label,
        KAVRO_RUN_LOOP_HANDLERS(KAVRO_HANDLER)
#undef KAVRO_HANDLER
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...) &&binary##name,
#include "Opcodes.def"
#undef KAVRO_OPCODE
    };

    // The lines this run stops at when control enters them: the breakpoints, and the line a run
    // to the cursor goes to; a replay goes past them all.
    const int32_t runToLine = GetStepMode() == StepMode::RunToLine ? targetLine : -1;
    const bool stops = GetStepMode() != StepMode::Replay;
    const bool recording = recordValues.load(std::memory_order_relaxed);
    const auto stopsAt = [&](int32_t line) {
        return stops && (line == runToLine || IsBreakpoint(line));
    };
    // Each instantiation of the loop has labels of its own: the decoded commands belong to one.
    if (decodedVersion != codeVersion || decodedBreakpoints != breakpointVersion ||
        decodedTarget != runToLine || decodedStops != stops || decodedRecording != recording ||
        decodedHandlers != kHandlers) {
        decoded.assign(static_cast<size_t>(codeCount) + 1, CDecodedCommand{});
        for (int32_t i = 0; i < codeCount; ++i) {
            const CVMCommand& c = code[i];
            const ValueType tag = c.operand.GetType();
            CDecodedCommand& d = decoded[i];
            d.command = &c;
            d.event = recording ? record.EventOf(i) : nullptr;
            Handler h = kGeneric;
            switch (c.opcode) {
            case Opcode::End: h = kEnd; break;
            case Opcode::Push: h = kPush, d.argument.value = &c.operand; break;
            case Opcode::Load:
                if (tag == ValueType::Reference && InBounds(c.operand.Number(), kCells))
                    h = kLoadCell, d.argument.cell = &memory.At(c.operand.Number());
                else if (tag == ValueType::Parameter)
                    h = kLoadParameter, d.argument.index = c.operand.Number();
                else if (tag != ValueType::Reference)
                    h = kPush, d.argument.value = &c.operand;
                break;
            case Opcode::Store:
                if (tag == ValueType::Reference && InBounds(c.operand.Number(), kCells))
                    h = kStoreCell, d.argument.cell = &memory.At(c.operand.Number());
                else if (tag == ValueType::Parameter)
                    h = kStoreParameter, d.argument.index = c.operand.Number();
                else if (tag != ValueType::Reference)
                    h = kDrop;
                break;
            case Opcode::Call:
                if (tag == ValueType::SystemFunction)
                    h = kCallSystem;
                else if (tag == ValueType::Function)
                    h = kCallFunction;
                break;
            case Opcode::Jump:
                if (tag == ValueType::Label && InBounds(c.operand.Number(), codeCount))
                    h = kJump, d.argument.target = &decoded[c.operand.Number()];
                break;
            case Opcode::Cond:
                if (tag == ValueType::Label && InBounds(c.operand.Number(), codeCount))
                    h = kCond, d.argument.target = &decoded[c.operand.Number()];
                break;
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...)                                                                    \
    case Opcode::name:                                                                             \
        h = kBinary##name;                                                                         \
        break;
#include "Opcodes.def"
#undef KAVRO_OPCODE
            case Opcode::LoadArr: h = kLoadArr; break;
            case Opcode::StoreArr: h = kStoreArr; break;
            default: break;
            }
            if (d.event != nullptr && d.event->kind == CValueEvent::Kind::Store)
                h = h == kStoreCell        ? kStoreCellRecorded
                    : h == kStoreParameter ? kStoreParameterRecorded
                                           : h;
            if (d.event != nullptr && d.event->kind == CValueEvent::Kind::StoreElement)
                h = kStoreArrRecorded;
            d.plain = kHandlers[TransferHandler(h, code.get(), codeCount, i, stopsAt)];
            d.handler =
                stopsAt(c.line) && EnteredInOrder(code.get(), i) ? kHandlers[kBreakHere] : d.plain;
            d.recorded = d.plain;
            // A test or a return is looked at first, then goes on to its own handler.
            if (d.event != nullptr && (d.event->kind == CValueEvent::Kind::Condition ||
                                       d.event->kind == CValueEvent::Kind::Return)) {
                if (d.handler == d.plain)
                    d.handler = kHandlers[kRecordFirst];
                d.plain = kHandlers[kRecordFirst];
            }
        }
        decoded[codeCount].handler = decoded[codeCount].plain = kHandlers[kFellOff];
        decodedVersion = codeVersion;
        decodedBreakpoints = breakpointVersion;
        decodedTarget = runToLine;
        decodedStops = stops;
        decodedRecording = recording;
        decodedHandlers = kHandlers;
    }

    if (!InBounds(pc, codeCount))
        ThrowRunTime(msg::kOutsideProgram);

    CRegisters r(*this);
    const CDecodedCommand* const base = decoded.data();
    const CDecodedCommand* op = base;
    // Whether r.pc holds the pc already; otherwise it is the one after the executing command.
    bool pcLive = false;
    const auto index = [base](const CDecodedCommand* c) { return static_cast<int32_t>(c - base); };
    // The commands executed are counted a straight stretch at a time: `counted` before the
    // stretch that began at `stretch`. The state is looked at, and the count, at transfers: the
    // run leaves for a checkpoint, the end of a replay or the end of the slice's budget.
    const uint64_t began = position;
    uint64_t counted = position;
    const CDecodedCommand* stretch = base;
    uint64_t limit = CountLimit();
    if constexpr (kBounded)
        limit = std::min(limit, position + uint64_t(std::max<int64_t>(sliceLeft, 0)));
    const auto executedTo = [&](const CDecodedCommand* last) {
        return counted + uint64_t(last - stretch) + 1;
    };
    const auto transferred = [&](const CDecodedCommand* from, const CDecodedCommand* to) {
        counted = executedTo(from);
        stretch = to;
    };
    const auto leaves = [&] {
        return counted >= limit ||
               state.load(std::memory_order_relaxed) != static_cast<int32_t>(VMState::Running) ||
               readersWaiting.load(std::memory_order_relaxed) != 0;
    };
    // Whether the run leaves at a transfer from `from` to `to`; the stretch is counted whatever
    // else holds.
    const auto attention = [&](const CDecodedCommand* from, const CDecodedCommand* to) {
        transferred(from, to);
        return leaves();
    };
    // The run leaves having executed up to `at`: the slice's budget is spent by as many.
    const auto leaveAt = [&](uint64_t at) {
        position = at;
        sliceLeft -= int64_t(at - began);
    };

#define NEXT()                                                                                     \
    do {                                                                                           \
        ++op;                                                                                      \
        goto * op->handler;                                                                        \
    } while (0)
    // A jump to a command known to lie in the code, landing on its `handler` (or, within a line the
    // run stops at, its `plain` one); the state is looked at here.
#define JUMP_TO(to, handler)                                                                       \
    do {                                                                                           \
        const CDecodedCommand* destination = (to);                                                 \
        if (attention(op, destination)) {                                                          \
            r.pc = index(destination);                                                             \
            goto leave;                                                                            \
        }                                                                                          \
        op = destination;                                                                          \
        goto * op->handler;                                                                        \
    } while (0)
#define JUMP(to) JUMP_TO(to, handler)
#define JUMP_PLAIN(to) JUMP_TO(to, plain)
    // After a command that set r.pc itself (a call, a return, a situation).
#define TRANSFER()                                                                                 \
    do {                                                                                           \
        if (!InBounds(r.pc, codeCount))                                                            \
            ThrowRunTime(msg::kOutsideProgram);                                                    \
        pcLive = false;                                                                            \
        if (attention(op, base + r.pc)) {                                                          \
            landingUnchecked = true;                                                               \
            goto leave;                                                                            \
        }                                                                                          \
        op = base + r.pc;                                                                          \
        goto * op->handler;                                                                        \
    } while (0)
    // A transfer that enters a line the run stops at: the run pauses before `to`.
#define PAUSE_AT(to)                                                                               \
    do {                                                                                           \
        r.pc = (to);                                                                               \
        transferred(op, base + r.pc);                                                              \
        goto pauseAfter;                                                                           \
    } while (0)
#define SET_PC()                                                                                   \
    do {                                                                                           \
        r.pc = index(op) + 1;                                                                      \
        pcLive = true;                                                                             \
    } while (0)

    // A run resumed where it paused does not stop there again; one that left on a transfer
    // before its landing was looked at does.
    bool checkLanding = std::exchange(landingUnchecked, false);
    for (;;) {
        try {
            op = base + r.pc;
            stretch = op;
            if (checkLanding)
                goto * op->handler;
            goto * op->plain;

        end:
            current = *op->command;
            r.pc = index(op) + 1;
            r.Save();
            leaveAt(executedTo(op));
            SetStateFromStep(VMState::Stopped);
            return;
        leave:
            current = *op->command;
            r.Save();
            leaveAt(counted);
            return;
        pauseAfter:
            current = *op->command;
            r.Save();
            leaveAt(counted);
            SetStateFromStep(VMState::Paused);
            return;
        breakHere:
            r.pc = index(op); // nothing of this command has run
            r.Save();
            leaveAt(executedTo(op) - 1);
            SetStateFromStep(VMState::Paused);
            return;

        push:
            r.Push(*op->argument.value);
            NEXT();
        loadCell:
            r.Push(*op->argument.cell);
            NEXT();
        loadParameter:
            r.Push(r.FrameAt(op->argument.index));
            NEXT();
        storeCell:
            semantics::StoreInto(*op->argument.cell, r.Pop());
            NEXT();
        storeParameter : {
            // Popped first: the parameter must lie within the stack that is left.
            CValue value = r.Pop();
            semantics::StoreInto(r.FrameAt(op->argument.index), std::move(value));
        } // the value's scope ends before the dispatch jumps out of it
            NEXT();
        storeCellRecorded:
            semantics::StoreInto(*op->argument.cell, r.Pop());
            record.Stored(*op->event, *op->argument.cell);
            NEXT();
        storeParameterRecorded : {
            CValue value = r.Pop();
            CValue& parameter = r.FrameAt(op->argument.index);
            semantics::StoreInto(parameter, std::move(value));
            record.Stored(*op->event, parameter);
        }
            NEXT();
        storeArrRecorded : {
            const recording::CElementStore element(r);
            semantics::StoreArr(r);
            element.Stored(record, *op->event);
        }
            NEXT();
        recordFirst:
            recording::Before(r, record, *op->event);
            goto * op->recorded;
        drop:
            r.Pop();
            NEXT();
        callSystem:
            SET_PC();
            semantics::CallSystem(r, op->command->operand.SystemFunction());
            TRANSFER(); // a stop during the call (an input wait) ends the run here
        callFunction:
            SET_PC();
            semantics::CallFunction(r, op->command->operand);
            TRANSFER();
        jump:
            JUMP(op->argument.target);
        cond:
            if (r.PopOperand().AsInteger() != 0)
                JUMP(op->argument.target);
            NEXT();
        jumpPlain:
            JUMP_PLAIN(op->argument.target);
        condPlain:
            if (r.PopOperand().AsInteger() != 0)
                JUMP_PLAIN(op->argument.target);
            NEXT();
        jumpBreak:
            PAUSE_AT(index(op->argument.target));
        condBreak:
            if (r.PopOperand().AsInteger() != 0)
                PAUSE_AT(index(op->argument.target));
            NEXT();
        callBreak:
            SET_PC();
            semantics::CallFunction(r, op->command->operand);
            pcLive = false;
            PAUSE_AT(r.pc);
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...)                                                                    \
    binary##name : semantics::Binary<&CValue::name>(r);                                            \
    NEXT();
#include "Opcodes.def"
#undef KAVRO_OPCODE
        loadArr:
            semantics::LoadArr(r);
            NEXT();
        storeArr:
            semantics::StoreArr(r);
            NEXT();
        generic : {
            // Out of line, so that the registers stay in locals for the handlers above.
            SET_PC();
            const int32_t after = r.pc;
            r.CallOut([&] { op->command->Execute(*this, stack, memory); });
            if (op->command->opcode == Opcode::Throw) {
                // At the handler, where the search left pc: a landing that enters a line the
                // run stops at is looked at here, so that the handler's command runs plain.
                pcLive = false;
                if (!InBounds(r.pc, codeCount))
                    ThrowRunTime(msg::kOutsideProgram);
                transferred(op, base + r.pc);
                if (stops && BreaksEntering(op->command->line, r.pc))
                    goto pauseAfter;
                if (leaves())
                    goto leave;
                op = base + r.pc;
                goto * op->plain;
            }
            if (r.pc != after)
                TRANSFER();
            pcLive = false;
            NEXT();
        }
        fellOff:
            ThrowRunTime(msg::kOutsideProgram);
        } catch (const ESituation& raised) {
            current = *op->command;
            if (!pcLive)
                r.pc = index(op) + 1;
            pcLive = false;
            r.SaveAfterError();
            // The command that raised it ran; the handler begins a stretch.
            counted = executedTo(op);
            position = counted;
            SearchSituation(raised.situation); // none left: the run-time error leaves from here
            r.Load();
            if (!InBounds(r.pc, codeCount))
                ThrowRunTime(msg::kOutsideProgram);
            if (stops && BreaksEntering(current.line, r.pc))
                SetStateFromStep(VMState::Paused);
            if (leaves()) {
                leaveAt(counted);
                return;
            }
            checkLanding = false;
        } catch (const ECancelledStep&) {
            throw; // the code may be gone: touch nothing
        } catch (const ENoInputYet&) {
            // The input function changed nothing: its call runs again at the next slice, plain,
            // as its line's breakpoint was looked at before it.
            current = *op->command;
            r.SaveAfterError();
            pc = index(op);
            leaveAt(counted + uint64_t(op - stretch));
            throw;
        } catch (...) {
            if (op->command != nullptr) {
                current = *op->command;
                if (!pcLive)
                    r.pc = index(op) + 1;
                position = executedTo(op);
            } else { // ran off the end: reported at the last command, like a step would
                if (codeCount > 0)
                    current = code[codeCount - 1];
                r.pc = codeCount;
                position = counted + uint64_t(op - stretch);
            }
            r.SaveAfterError();
            throw;
        }
    }
#undef NEXT
#undef JUMP
#undef TRANSFER
#undef SET_PC
#undef JUMP_PLAIN
#undef JUMP_TO
#undef PAUSE_AT
}

template void CVirtualMachine::RunFast<false>();
template void CVirtualMachine::RunFast<true>();
#undef KAVRO_RUN_LOOP_HANDLERS
