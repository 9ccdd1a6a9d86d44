// A small x86-64 instruction encoder for the native code of the run loop: just the moves,
// compares, arithmetic and jumps its command templates need, on 64- and 32-bit registers and
// [base + disp32] or [base + index * scale + disp32] memory operands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class Reg : uint8_t {
    rax,
    rcx,
    rdx,
    rbx,
    rsp,
    rbp,
    rsi,
    rdi,
    r8,
    r9,
    r10,
    r11,
    r12,
    r13,
    r14,
    r15
};
// The SSE registers, for reals.
enum class Xmm : uint8_t { xmm0, xmm1, xmm2, xmm3, xmm4, xmm5, xmm6, xmm7, xmm14 = 14, xmm15 };
// The scalar SSE operations by their opcode byte; a width's prefix makes them double (F2) or
// single (F3).
enum class SseOp : uint8_t { Sqrt = 0x51, Add = 0x58, Mul = 0x59, Sub = 0x5C, Div = 0x5E };
enum class SseWidth : uint8_t { Double = 0xF2, Single = 0xF3 };
enum class Cond : uint8_t { o, no, b, ae, e, ne, be, a, s, ns, p, np, l, ge, le, g };

struct Mem {
    Reg base;
    int32_t disp = 0;
    bool indexed = false;
    Reg index = Reg::rax;
    uint8_t scale = 1;
};
inline Mem At(Reg base, int32_t disp = 0) {
    return Mem{base, disp};
}
inline Mem At(Reg base, Reg index, uint8_t scale, int32_t disp = 0) {
    return Mem{base, disp, true, index, scale};
}

class CX64Emitter {
public:
    std::vector<uint8_t>& Bytes() { return code; }
    size_t Size() const { return code.size(); }

    // --- moves ---
    void Mov(Reg dst, Reg src) { Rex(true, src, dst), Byte(0x89), ModRegReg(src, dst); }
    void Mov32(Reg dst, Reg src) { Rex(false, src, dst), Byte(0x89), ModRegReg(src, dst); }
    void Mov(Reg dst, Mem src) { Op(true, 0x8B, dst, src); }
    void Mov32(Reg dst, Mem src) { Op(false, 0x8B, dst, src); }
    void Mov(Mem dst, Reg src) { Op(true, 0x89, src, dst); }
    void Mov32(Mem dst, Reg src) { Op(false, 0x89, src, dst); }
    void MovImm64(Reg dst, uint64_t imm) {
        Byte(0x48 | (High(dst) ? 1 : 0)), Byte(0xB8 + Low(dst)), Imm64(imm);
    }
    void MovImm32(Reg dst, uint32_t imm) {
        if (High(dst))
            Byte(0x41);
        Byte(0xB8 + Low(dst)), Imm32(imm);
    }
    void Mov32Imm(Mem dst, int32_t imm) {
        Op(false, 0xC7, 0, dst), Imm32(static_cast<uint32_t>(imm));
    }
    void Mov64Imm(Mem dst, int32_t imm) {
        Op(true, 0xC7, 0, dst), Imm32(static_cast<uint32_t>(imm));
    }
    void Movsxd(Reg dst, Mem src) { Op(true, 0x63, dst, src); }
    void Movsxd(Reg dst, Reg src) { Rex(true, dst, src), Byte(0x63), ModRegReg(dst, src); }
    void Lea(Reg dst, Mem src) { Op(true, 0x8D, dst, src); }

    // --- arithmetic and compares ---
    void Add(Reg dst, int32_t imm) { Group1(true, 0, dst, imm); }
    void Sub(Reg dst, int32_t imm) { Group1(true, 5, dst, imm); }
    void Cmp(Reg dst, int32_t imm) { Group1(true, 7, dst, imm); }
    void Cmp32(Reg dst, int32_t imm) { Group1(false, 7, dst, imm); }
    void Add32(Reg dst, int32_t imm) { Group1(false, 0, dst, imm); }
    void Sub32(Reg dst, int32_t imm) { Group1(false, 5, dst, imm); }
    void Add(Reg dst, Reg src) { Rex(true, src, dst), Byte(0x01), ModRegReg(src, dst); }
    void Add(Reg dst, Mem src) { Op(true, 0x03, dst, src); }
    void Sub(Reg dst, Reg src) { Rex(true, src, dst), Byte(0x29), ModRegReg(src, dst); }
    void Cmp(Reg a, Reg b) { Rex(true, b, a), Byte(0x39), ModRegReg(b, a); }
    void Cmp32(Reg a, Reg b) { Rex(false, b, a), Byte(0x39), ModRegReg(b, a); }
    void Cmp32(Mem a, int32_t imm) {
        if (imm >= -128 && imm <= 127)
            Op(false, 0x83, 7, a), Byte(static_cast<uint8_t>(imm));
        else
            Op(false, 0x81, 7, a), Imm32(static_cast<uint32_t>(imm));
    }
    void Cmp32(Reg a, Mem b) { Op(false, 0x3B, a, b); }
    void Cmp(Reg a, Mem b) { Op(true, 0x3B, a, b); }
    void Test32(Reg a, Reg b) { Rex(false, b, a), Byte(0x85), ModRegReg(b, a); }
    void Test(Reg a, Reg b) { Rex(true, b, a), Byte(0x85), ModRegReg(b, a); }
    void And32(Reg dst, Reg src) { Rex(false, src, dst), Byte(0x21), ModRegReg(src, dst); }
    void Or32(Reg dst, Reg src) { Rex(false, src, dst), Byte(0x09), ModRegReg(src, dst); }
    void Neg32(Reg dst) { Rex(false, Reg::rax, dst), Byte(0xF7), ModRegReg(3, dst); }
    void Cdq() { Byte(0x99); }
    void Idiv32(Reg divisor) { Rex(false, Reg::rax, divisor), Byte(0xF7), ModRegReg(7, divisor); }
    void Cmp64(Mem a, int8_t imm) { Op(true, 0x83, 7, a), Byte(static_cast<uint8_t>(imm)); }
    void Add32(Mem dst, Reg src) { Op(false, 0x01, src, dst); }
    void Sub32(Mem dst, Reg src) { Op(false, 0x29, src, dst); }
    void Add32(Reg dst, Reg src) { Rex(false, src, dst), Byte(0x01), ModRegReg(src, dst); }
    void Sub32(Reg dst, Reg src) { Rex(false, src, dst), Byte(0x29), ModRegReg(src, dst); }
    void Imul32(Reg dst, Mem src) { Op(false, 0x0FAF, dst, src, true); }
    void Imul32(Reg dst, Reg src) {
        Rex(false, dst, src), Byte(0x0F), Byte(0xAF), ModRegReg(dst, src);
    }
    void Shl(Reg dst, uint8_t count) {
        Rex(true, Reg::rax, dst), Byte(0xC1), ModRegReg(4, dst), Byte(count);
    }
    void Sar(Reg dst, uint8_t count) {
        Rex(true, Reg::rax, dst), Byte(0xC1), ModRegReg(7, dst), Byte(count);
    }
    void Dec64(Mem dst) { Op(true, 0xFF, 1, dst); }
    void Inc64(Mem dst) { Op(true, 0xFF, 0, dst); }
    void Setcc(Cond c, Reg dst) {
        Rex(false, Reg::rax, dst, true), Byte(0x0F), Byte(0x90 + uint8_t(c)), ModRegReg(0, dst);
    }
    void Movzx8(Reg dst, Reg src) {
        Rex(false, dst, src, true), Byte(0x0F), Byte(0xB6), ModRegReg(dst, src);
    }

    // --- reals: scalar SSE, a double or a single in the low lane ---
    void Movs(SseWidth w, Xmm dst, Mem src) { Sse(uint8_t(w), 0x10, dst, src); }
    void Movs(SseWidth w, Mem dst, Xmm src) { Sse(uint8_t(w), 0x11, src, dst); }
    void Arith(SseWidth w, SseOp op, Xmm dst, Mem src) { Sse(uint8_t(w), uint8_t(op), dst, src); }
    void Arith(SseWidth w, SseOp op, Xmm dst, Xmm src) { Sse(uint8_t(w), uint8_t(op), dst, src); }
    // Unordered compares: a NaN sets ZF, PF and CF.
    void Ucomis(SseWidth w, Xmm a, Mem b) { Sse(w == SseWidth::Double ? 0x66 : 0, 0x2E, a, b); }
    void Ucomis(SseWidth w, Xmm a, Xmm b) { Sse(w == SseWidth::Double ? 0x66 : 0, 0x2E, a, b); }
    void Movapd(Xmm dst, Xmm src) { Sse(0x66, 0x28, dst, src); }
    void Xorpd(Xmm dst, Xmm src) { Sse(0x66, 0x57, dst, src); }
    // The 64 bits of a general register into an SSE register and back.
    void Movq(Xmm dst, Reg src) { Byte(0x66), Rex(true, Reg(dst), src), Op0F(0x6E, Reg(dst), src); }
    void Movq(Reg dst, Xmm src) { Byte(0x66), Rex(true, Reg(src), dst), Op0F(0x7E, Reg(src), dst); }
    // A 32-bit integer converted to a double.
    void Cvtsi2sd(Xmm dst, Reg src) {
        Byte(0xF2), Rex(false, Reg(dst), src), Op0F(0x2A, Reg(dst), src);
    }
    void Btc64(Mem dst, uint8_t bit) { Op(true, 0x0FBA, 7, dst, true), Byte(bit); }
    void Xor32(Mem dst, int32_t imm) { Op(false, 0x81, 6, dst), Imm32(static_cast<uint32_t>(imm)); }

    // --- control ---
    // A jump whose rel32 is patched later; returns the position of the rel32.
    size_t Jcc(Cond c) {
        Byte(0x0F), Byte(0x80 + uint8_t(c));
        return Rel32();
    }
    size_t Jmp() {
        Byte(0xE9);
        return Rel32();
    }
    void JmpTo(size_t target) { Patch(Jmp(), target); }
    void JccTo(Cond c, size_t target) { Patch(Jcc(c), target); }
    void Jmp(Mem target) { Op(false, 0xFF, 4, target); }
    void Jmp(Reg target) { Rex(false, Reg::rax, target), Byte(0xFF), ModRegReg(4, target); }
    // A call of code in this buffer whose rel32 is patched later; returns its position.
    size_t Call() {
        Byte(0xE8);
        return Rel32();
    }
    void CallTo(size_t target) { Patch(Call(), target); }
    void Call(Reg target) { Rex(false, Reg::rax, target), Byte(0xFF), ModRegReg(2, target); }
    void Push(Reg r) { Rex(false, Reg::rax, r), Byte(0x50 + Low(r)); }
    void Pop(Reg r) { Rex(false, Reg::rax, r), Byte(0x58 + Low(r)); }
    void Ret() { Byte(0xC3); }
    // Points the rel32 at `position` to `target`.
    void Patch(size_t position, size_t target);

private:
    static bool High(Reg r) { return uint8_t(r) >= 8; }
    static uint8_t Low(Reg r) { return uint8_t(r) & 7; }
    // Out of line: the templates emit thousands of instructions, each would inline its bytes.
    void Byte(uint8_t b);
    void Imm32(uint32_t v);
    void Imm64(uint64_t v);
    size_t Rel32();
    // REX for a register-register form: reg field `reg`, r/m field `rm`. Byte registers
    // (setcc, movzx) other than al, cl, dl, bl need a REX to mean the low byte.
    void Rex(bool wide, Reg reg, Reg rm, bool byteRm = false);
    void ModRegReg(Reg reg, Reg rm) { Byte(0xC0 | (Low(reg) << 3) | Low(rm)); }
    void ModRegReg(uint8_t ext, Reg rm) { Byte(0xC0 | (ext << 3) | Low(rm)); }
    // opcode with a ModRM memory operand; the reg field is a register or an opcode extension.
    void Op(bool wide, uint32_t opcode, Reg reg, const Mem& m, bool twoByte = false) {
        OpRaw(wide, opcode, Low(reg), High(reg), m, twoByte);
    }
    void Op(bool wide, uint32_t opcode, uint8_t ext, const Mem& m, bool twoByte = false) {
        OpRaw(wide, opcode, ext, false, m, twoByte);
    }
    void OpRaw(bool wide, uint32_t opcode, uint8_t reg, bool regHigh, const Mem& m, bool twoByte);
    void Group1(bool wide, uint8_t ext, Reg dst, int32_t imm);
    // 0F op with a register-register ModRM.
    void Op0F(uint8_t op, Reg reg, Reg rm) { Byte(0x0F), Byte(op), ModRegReg(reg, rm); }
    // An SSE instruction: its mandatory prefix (0 for none) before any REX, then 0F op.
    void Sse(uint8_t prefix, uint8_t op, Xmm reg, const Mem& m) {
        if (prefix != 0)
            Byte(prefix);
        Op(false, 0x0F00 | op, Reg(reg), m, true);
    }
    void Sse(uint8_t prefix, uint8_t op, Xmm reg, Xmm rm) {
        if (prefix != 0)
            Byte(prefix);
        Rex(false, Reg(reg), Reg(rm)), Op0F(op, Reg(reg), Reg(rm));
    }

    std::vector<uint8_t> code;
};
