#pragma once
// Checked arithmetic in the x87 extended format (64-bit significand, round to nearest
// even), the one mechanism every step of a calculation uses.
//
// Each operation is carried out in extended and then checked by value, the same
// conditions the floating-point unit would trap on with invalid operation, division by
// zero and overflow unmasked:
//   Extended(1) / Extended(0)          -> throws EZeroDivide
//   Extended(0) / Extended(0)          -> throws EInvalidOp
//   Extended(inf) - Extended(inf)      -> throws EInvalidOp
//   Extended(0x1p16383L) * Extended(2) -> throws EOverflow
//   Extended(inf) + Extended(1)        -> inf (an infinite operand is no fault)
// Underflow, denormal operands and inexact results pass silently.
// toDouble() rounds to double once and throws EOverflow when the rounded value leaves the
// double range: toDouble(Extended(0x1.fffffffffffffcp1023L)) throws, 0x1p-1074L/3 -> 0.

#include <cmath>
#include <limits>

#include "Exceptions.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "tsccalc computes in the 80-bit x87 extended format: long double must have a "
              "64-bit significand (build for x86 or x86-64 with g++ or clang)");

namespace tsc {

class Extended {
public:
    constexpr Extended() = default;
    constexpr explicit Extended(long double value) : value_(value) {}
    constexpr Extended(double value) : value_(value) {} // exact

    constexpr long double value() const { return value_; }

    friend Extended operator+(Extended a, Extended b) { return checked(a.value_ + b.value_, a, b); }
    friend Extended operator-(Extended a, Extended b) { return checked(a.value_ - b.value_, a, b); }
    friend Extended operator*(Extended a, Extended b) { return checked(a.value_ * b.value_, a, b); }
    friend Extended operator/(Extended a, Extended b)
    {
        const long double r = a.value_ / b.value_;
        if (std::isinf(r) && std::isfinite(a.value_) && b.value_ == 0)
            throw EZeroDivide();
        return checked(r, a, b);
    }
    friend constexpr Extended operator-(Extended a) { return Extended(-a.value_); }

private:
    static Extended checked(long double r, Extended a, Extended b)
    {
        if (std::isnan(r))
            throw EInvalidOp();
        if (std::isinf(r) && std::isfinite(a.value_) && std::isfinite(b.value_))
            throw EOverflow();
        return Extended(r);
    }

    long double value_ = 0;
};

// Rounds to the nearest double, as storing into a double member does.
inline double toDouble(Extended x)
{
    const double d = static_cast<double>(x.value());
    if (std::isinf(d) && !std::isinf(x.value()))
        throw EOverflow();
    return d;
}

} // namespace tsc
