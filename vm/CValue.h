// The machine's one data type: a tag and a payload.
#pragma once

#include <cstdint>
#include <string>

#include "ERunTime.h"
#include "RunTimeMessages.h"

class CVMArray;

// Reference counting of arrays; defined inline in CVMArray.h, which this header includes last.
inline void RetainArray(CVMArray* array) noexcept;
inline void ReleaseArray(CVMArray* array) noexcept;

struct CSystemFunction;

enum class ValueType : int32_t {
#define KAVRO_VALUE_TYPE(name, display, kind) name,
#include "ValueTypes.def"
#undef KAVRO_VALUE_TYPE
};

inline constexpr int32_t kValueTypeCount = 14;

// Arrays are shared: every copy of an Array value holds a reference to the same CVMArray, which
// goes when its last reference goes (see CVMArray).
class CValue {
public:
    CValue() noexcept : type(ValueType::Empty32) { Clear(); }
    explicit CValue(ValueType tag) noexcept : type(tag) { Clear(); }
    // The tags whose payload is a 32-bit number: Integer, Function, Label, Reference,
    // Parameter, Situation, Type.
    CValue(ValueType tag, int32_t number) noexcept : type(tag) {
        Clear();
        payload.integer = number;
    }
    explicit CValue(const CSystemFunction* function) noexcept : type(ValueType::SystemFunction) {
        Clear();
        payload.function = function;
    }
    explicit CValue(CVMArray* array) noexcept : type(ValueType::Array) {
        Clear();
        payload.array = array;
        RetainArray(array);
    }

    static CValue Integer(int32_t n) noexcept { return CValue(ValueType::Integer, n); }
    static CValue Real64(double x) noexcept {
        CValue v(ValueType::Real64);
        v.payload.real64 = x;
        return v;
    }
    static CValue Real32(float x) noexcept {
        CValue v(ValueType::Real32);
        v.payload.real32 = x;
        return v;
    }
    static CValue Set64(uint64_t bits) noexcept {
        CValue v(ValueType::Set64);
        v.payload.bits = bits;
        return v;
    }

    CValue(const CValue& other) noexcept : type(other.type), payload(other.payload) { Retain(); }
    CValue(CValue&& other) noexcept : type(other.type), payload(other.payload) {
        other.type = ValueType::Empty32;
    }
    CValue& operator=(const CValue& other) noexcept {
        if (other.type == ValueType::Array || type == ValueType::Array)
            return AssignShared(other);
        type = other.type;
        payload = other.payload;
        return *this;
    }
    CValue& operator=(CValue&& other) noexcept {
        if (this != &other) {
            Release();
            type = other.type;
            payload = other.payload;
            other.type = ValueType::Empty32;
        }
        return *this;
    }
    ~CValue() { Release(); }

    ValueType GetType() const noexcept { return type; }

    // Typed accessors: the payload when the tag fits, otherwise ERunTime.
    int32_t AsInteger() const { return Expect(ValueType::Integer, msg::kIntegerExpected); }
    int32_t AsLabel() const { return Expect(ValueType::Label, msg::kLabelExpected); }
    int32_t AsFunction() const { return Expect(ValueType::Function, msg::kFunctionExpected); }
    CVMArray* AsArray() const {
        if (type != ValueType::Array)
            ThrowRunTime(msg::kArrayExpected);
        return payload.array;
    }
    const CSystemFunction* AsSystemFunction() const {
        if (type != ValueType::SystemFunction)
            ThrowRunTime(msg::kWrongType);
        return payload.function;
    }
    double AsNumber() const;

    // Raw payload, for code that has tested the tag itself.
    int32_t Number() const noexcept { return payload.integer; }
    double Real64Value() const noexcept { return payload.real64; }
    float Real32Value() const noexcept { return payload.real32; }
    uint64_t Bits() const noexcept { return payload.bits; }
    CVMArray* ArrayPointer() const noexcept { return payload.array; }
    const CSystemFunction* SystemFunction() const noexcept { return payload.function; }
    // Sets the number of a number-payload value in place; the compiler patches jumps with it.
    void SetNumber(int32_t n) noexcept { payload.integer = n; }

    // The display text: the one text by which the system shows a value.
    void Format(std::string& text) const;
    std::string ToString() const {
        std::string s;
        Format(s);
        return s;
    }

    // Arithmetic, comparison and logic: this value is the left operand and is changed in place
    // (or replaced by Integer 1 or 0). Two integers take the inline path.
    void Add(const CValue& right) {
        if (BothIntegers(right))
            payload.integer = Wrap(Unsigned() + right.Unsigned());
        else
            Arithmetic(right, kAdd);
    }
    void Sub(const CValue& right) {
        if (BothIntegers(right))
            payload.integer = Wrap(Unsigned() - right.Unsigned());
        else
            Arithmetic(right, kSub);
    }
    void Mul(const CValue& right) {
        if (BothIntegers(right))
            payload.integer = Wrap(Unsigned() * right.Unsigned());
        else
            Arithmetic(right, kMul);
    }
    void Div(const CValue& right); // a zero divisor raises ESituation(situation 0)
    void Neg();
    void Le(const CValue& right) { Compare(right, kLe); }
    void Ge(const CValue& right) { Compare(right, kGe); }
    void Less(const CValue& right) { Compare(right, kLess); }
    void Greater(const CValue& right) { Compare(right, kGreater); }
    void Equal(const CValue& right) { Compare(right, kEqual); }
    void Ne(const CValue& right) { Compare(right, kNe); }
    void And(const CValue& right);
    void Or(const CValue& right);
    void Not();

private:
    union Payload {
        uint64_t bits;
        double real64;
        float real32;
        int32_t integer;
        const CSystemFunction* function;
        CVMArray* array;
    };

    void Clear() noexcept { payload.bits = 0; }
    int32_t Expect(ValueType tag, const char* message) const {
        if (type != tag)
            ThrowRunTime(message);
        return payload.integer;
    }
    void Retain() const noexcept {
        if (type == ValueType::Array)
            RetainArray(payload.array);
    }
    void Release() noexcept {
        if (type == ValueType::Array)
            ::ReleaseArray(payload.array);
    }
    CValue& AssignShared(const CValue& other) noexcept {
        other.Retain(); // first, so that assigning a value to itself keeps its array
        Release();
        type = other.type;
        payload = other.payload;
        return *this;
    }
    void SetTruth(bool truth) noexcept {
        Release();
        type = ValueType::Integer;
        Clear();
        payload.integer = truth ? 1 : 0;
    }
    enum ArithmeticOp { kAdd, kSub, kMul };
    enum Relation { kLe, kGe, kLess, kGreater, kEqual, kNe };
    bool BothIntegers(const CValue& right) const noexcept {
        return type == ValueType::Integer && right.type == ValueType::Integer;
    }
    uint32_t Unsigned() const noexcept { return static_cast<uint32_t>(payload.integer); }
    static int32_t Wrap(uint32_t n) noexcept { return static_cast<int32_t>(n); }
    void Compare(const CValue& right, Relation relation) {
        if (BothIntegers(right)) {
            const int32_t a = payload.integer, b = right.payload.integer;
            bool truth = false;
            switch (relation) {
            case kLe: truth = a <= b; break;
            case kGe: truth = a >= b; break;
            case kLess: truth = a < b; break;
            case kGreater: truth = a > b; break;
            case kEqual: truth = a == b; break;
            case kNe: truth = a != b; break;
            }
            payload.integer = truth ? 1 : 0;
        } else {
            CompareSlow(right, relation);
        }
    }
    void Arithmetic(const CValue& right, ArithmeticOp op);
    void CompareSlow(const CValue& right, Relation relation);
    void CheckSameTag(const CValue& right) const;
    bool NonZero() const noexcept; // of a numeric value

    ValueType type;
    Payload payload;
};

static_assert(sizeof(CValue) == 16);

// The display text of a tag number, "неизвестное" outside 0-13 (as the Type command's payload
// may be shown).
const char* ValueTypeDisplay(int32_t tag);
// The name of a tag's kind of value ("целое", "массив"), for the debugger's type column.
const char* ValueTypeKind(int32_t tag);

#include "CVMArray.h"
