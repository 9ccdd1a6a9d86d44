#include "CX64Emitter.h"

#include <cstring>

void CX64Emitter::Patch(size_t position, size_t target) {
    const auto rel = static_cast<int32_t>(static_cast<int64_t>(target) - int64_t(position + 4));
    std::memcpy(&code[position], &rel, 4);
}

void CX64Emitter::Byte(uint8_t b) {
    code.push_back(b);
}

void CX64Emitter::Imm32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<uint8_t>(v >> (8 * i)));
}

void CX64Emitter::Imm64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
        Byte(static_cast<uint8_t>(v >> (8 * i)));
}

size_t CX64Emitter::Rel32() {
    const size_t at = code.size();
    Imm32(0);
    return at;
}

void CX64Emitter::Rex(bool wide, Reg reg, Reg rm, bool byteRm) {
    uint8_t rex = 0x40 | (wide ? 8 : 0) | (High(reg) ? 4 : 0) | (High(rm) ? 1 : 0);
    if (rex != 0x40 || (byteRm && uint8_t(rm) >= 4))
        Byte(rex);
}

void CX64Emitter::OpRaw(bool wide, uint32_t opcode, uint8_t reg, bool regHigh, const Mem& m,
                        bool twoByte) {
    const uint8_t rex = 0x40 | (wide ? 8 : 0) | (regHigh ? 4 : 0) |
                        (m.indexed && High(m.index) ? 2 : 0) | (High(m.base) ? 1 : 0);
    if (rex != 0x40)
        Byte(rex);
    if (twoByte)
        Byte(static_cast<uint8_t>(opcode >> 8)), Byte(static_cast<uint8_t>(opcode));
    else
        Byte(static_cast<uint8_t>(opcode));
    // Always a 32-bit displacement: simple, and [r13]/[rbp] need one anyway.
    const bool sib = m.indexed || Low(m.base) == 4;
    Byte(0x80 | (reg << 3) | (sib ? 4 : Low(m.base)));
    if (sib) {
        const uint8_t scaleBits = m.scale == 8 ? 3 : m.scale == 4 ? 2 : m.scale == 2 ? 1 : 0;
        Byte((scaleBits << 6) | ((m.indexed ? Low(m.index) : 4) << 3) | Low(m.base));
    }
    Imm32(static_cast<uint32_t>(m.disp));
}

void CX64Emitter::Group1(bool wide, uint8_t ext, Reg dst, int32_t imm) {
    Rex(wide, Reg::rax, dst);
    if (imm >= -128 && imm <= 127)
        Byte(0x83), ModRegReg(ext, dst), Byte(static_cast<uint8_t>(imm));
    else
        Byte(0x81), ModRegReg(ext, dst), Imm32(static_cast<uint32_t>(imm));
}
