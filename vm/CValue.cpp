#include "CValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "ESituation.h"

namespace {

// Expanded from the same list as ValueType, so a tag's number is its index here and in kKind.
const char* const kDisplay[kValueTypeCount] = {
#define KAVRO_VALUE_TYPE(name, display, kind) display##_cp,
#include "ValueTypes.def"
#undef KAVRO_VALUE_TYPE
};

const char* const kKind[kValueTypeCount] = {
#define KAVRO_VALUE_TYPE(name, display, kind) kind##_cp,
#include "ValueTypes.def"
#undef KAVRO_VALUE_TYPE
};

bool IsNumeric(ValueType t) {
    return t == ValueType::Real64 || t == ValueType::Real32 || t == ValueType::Integer;
}

void AppendReal(std::string& text, double x) {
    if (std::isnan(x)) {
        text += "nan"; // the sign of a NaN carries no meaning for the user
        return;
    }
    char buffer[400];
#if defined(__cpp_lib_to_chars)
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
#else
    // A library without to_chars for reals (the browser's) converts as exactly with printf; there
    // the locale is always "C", so the point is a point.
    const int length = std::snprintf(buffer, sizeof buffer, "%.6f", x);
    text.append(buffer, static_cast<size_t>(length));
#endif
}

void AppendNumber(std::string& text, const char* format, int32_t n) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, n);
    text.append(buffer, static_cast<size_t>(length));
}

} // namespace

const char* ValueTypeDisplay(int32_t tag) {
    return tag >= 0 && tag < kValueTypeCount ? kDisplay[tag] : "неизвестное"_cp;
}

const char* ValueTypeKind(int32_t tag) {
    return tag >= 0 && tag < kValueTypeCount ? kKind[tag] : "неизвестное"_cp;
}

// A double holds each int32_t and each float exactly, so widening loses nothing.
double CValue::AsNumber() const {
    switch (type) {
    case ValueType::Real64: return payload.real64;
    case ValueType::Real32: return payload.real32;
    case ValueType::Integer: return payload.integer;
    default: ThrowRunTime(msg::kNumberExpected);
    }
}

void CValue::Format(std::string& text) const {
    const auto tag = static_cast<int32_t>(type);
    switch (type) {
    case ValueType::Set64: {
        // Sixteen hexadecimal digits and the terminator, high half first: bits 0x1F give
        // 000000000000001F.
        char buffer[17];
        std::snprintf(buffer, sizeof buffer, "%08X%08X", static_cast<unsigned>(payload.bits >> 32),
                      static_cast<unsigned>(payload.bits & 0xFFFFFFFFu));
        text.append(buffer, 16);
        return;
    }
    case ValueType::Real64: AppendReal(text, payload.real64); return;
    case ValueType::Real32: AppendReal(text, payload.real32); return;
    case ValueType::Integer: { // the commonest text of all: no format string to interpret
        // The longest text, -2147483648, takes 11 characters; to_chars writes no terminator, so
        // result.ptr marks the end.
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, payload.integer);
        text.append(buffer, result.ptr);
        return;
    }
    case ValueType::Function:
    case ValueType::Label:
    case ValueType::Reference:
    case ValueType::Parameter:
    case ValueType::Situation:
    case ValueType::Type: AppendNumber(text, kDisplay[tag], payload.integer); return;
    default: text += ValueTypeDisplay(tag); return;
    }
}

// Nothing is converted to make tags agree: Integer 1 with Real64 1.0 is a type mismatch.
void CValue::CheckSameTag(const CValue& right) const {
    if (type != right.type)
        ThrowRunTime(msg::kTypeMismatch);
}

void CValue::Arithmetic(const CValue& right, ArithmeticOp op) {
    CheckSameTag(right);
    const auto apply = [op](auto a, auto b) {
        switch (op) {
        case kAdd: return a + b;
        case kSub: return a - b;
        default: return a * b;
        }
    };
    switch (type) {
    // Computed on unsigned numbers, where overflow wraps instead of being undefined: 2147483647 +
    // 1 gives -2147483648.
    case ValueType::Integer: payload.integer = Wrap(apply(Unsigned(), right.Unsigned())); return;
    case ValueType::Real64: payload.real64 = apply(payload.real64, right.payload.real64); return;
    case ValueType::Real32: payload.real32 = apply(payload.real32, right.payload.real32); return;
    default: ThrowRunTime(msg::kWrongType);
    }
}

void CValue::Div(const CValue& right) {
    CheckSameTag(right);
    switch (type) {
    case ValueType::Integer: {
        // Zero must be ruled out before the division, which is undefined for it. Quotients
        // truncate toward zero: -7 / 2 is -3.
        const int32_t a = payload.integer, b = right.payload.integer;
        if (b == 0)
            ThrowDivisionByZero();
        // The one quotient outside 32 bits wraps to itself.
        payload.integer = (b == -1) ? Wrap(0u - static_cast<uint32_t>(a)) : a / b;
        return;
    }
    case ValueType::Real64:
        // Negative zero compares equal to 0.0 and so raises too; a NaN divisor passes and gives
        // NaN.
        if (right.payload.real64 == 0.0)
            ThrowDivisionByZero();
        payload.real64 /= right.payload.real64;
        return;
    case ValueType::Real32:
        if (right.payload.real32 == 0.0f)
            ThrowDivisionByZero();
        payload.real32 /= right.payload.real32;
        return;
    default: ThrowRunTime(msg::kWrongType);
    }
}

void CValue::Neg() {
    switch (type) {
    case ValueType::Integer:
        // Subtracting from unsigned zero keeps -2147483648 defined: it stays itself.
        payload.integer = Wrap(0u - static_cast<uint32_t>(payload.integer));
        return;
    case ValueType::Real64: payload.real64 = -payload.real64; return;
    case ValueType::Real32: payload.real32 = -payload.real32; return;
    default: ThrowRunTime(msg::kWrongType);
    }
}

void CValue::CompareSlow(const CValue& right, Relation relation) {
    CheckSameTag(right);
    const auto holds = [relation](auto a, auto b) {
        switch (relation) {
        case kLe: return a <= b;
        case kGe: return a >= b;
        case kLess: return a < b;
        case kGreater: return a > b;
        case kEqual: return a == b;
        default: return a != b;
        }
    };
    switch (type) {
    case ValueType::Integer:
    case ValueType::Situation:
    case ValueType::Type:
        // situations and types may only be tested for equality
        if (type != ValueType::Integer && relation != kEqual && relation != kNe)
            ThrowRunTime(msg::kWrongType);
        // The relation is worked out before SetTruth changes this value's tag and clears its
        // payload.
        SetTruth(holds(payload.integer, right.payload.integer));
        return;
    // With a NaN on either side every relation is false except kNe.
    case ValueType::Real64: SetTruth(holds(payload.real64, right.payload.real64)); return;
    case ValueType::Real32: SetTruth(holds(payload.real32, right.payload.real32)); return;
    default: ThrowRunTime(msg::kWrongType);
    }
}

bool CValue::NonZero() const noexcept {
    switch (type) {
    case ValueType::Integer: return payload.integer != 0;
    case ValueType::Real64: return payload.real64 != 0.0; // so a NaN counts as true
    // Takes any other tag for Real32, so callers test IsNumeric first.
    default: return payload.real32 != 0.0f;
    }
}

// Tags are checked before the short circuit, so Integer 0 And Real64 1.0 still raises. The test is
// logical, not bitwise: 1 And 2 gives 1.
void CValue::And(const CValue& right) {
    CheckSameTag(right);
    if (!IsNumeric(type))
        ThrowRunTime(msg::kWrongType);
    SetTruth(NonZero() && right.NonZero());
}

void CValue::Or(const CValue& right) {
    CheckSameTag(right);
    if (!IsNumeric(type))
        ThrowRunTime(msg::kWrongType);
    SetTruth(NonZero() || right.NonZero());
}

// Unlike And and Or, refuses reals. The tag is Integer already, so only the number changes: 5
// becomes 0, and 0 becomes 1.
void CValue::Not() {
    if (type != ValueType::Integer)
        ThrowRunTime(msg::kWrongType);
    payload.integer = payload.integer == 0 ? 1 : 0;
}
