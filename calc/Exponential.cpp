#include "Exponential.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tsc {

namespace {

#include "ExponentialTable.inc"

// 2^m as an extended value, for -16382 <= m <= 16383.
long double powerOfTwo(int m)
{
    // x87 extended: 64-bit significand with explicit integer bit, then sign and a 15-bit
    // exponent biased by 16383.
    const std::uint64_t significand = 0x8000000000000000u;
    const std::uint16_t exponent = static_cast<std::uint16_t>(m + 16383);
    long double result = 0;
    std::memcpy(&result, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + sizeof significand, &exponent,
                sizeof exponent);
    return result;
}

// e^x for the arguments between the thresholds, within 0.52 extended ulp:
// x = (256·m + j)·ln2/256 + r with |r| <= ln2/512, e^x = 2^m · 2^(j/256) · e^r.
// The reduction is exact up to the low part of ln2/256 (N·kLn2By256Hi is exact for
// |N| < 2^20, and so is x - N·kLn2By256Hi for an extended x); e^r - 1 by its Taylor series to r^7/7! (the next term is below
// 2^-69 relative); the table value carries a second extended word. The final addition
// is the one rounding that matters, so the error is 0.5 ulp plus a few hundredths.
// glibc's expl is as accurate but reloads the control word on every call, which costs
// more than all of this and keeps consecutive sum terms from overlapping.
long double reducedExp(long double x)
{
    const long n = std::lrint(static_cast<double>(x) * k256ByLn2);
    const long j = n & 255;
    const int m = static_cast<int>((n - j) / 256);
    const long double nl = static_cast<long double>(n);
    const long double r = (x - nl * kLn2By256Hi) - nl * kLn2By256Lo;
    const long double r2 = r * r;
    // Estrin's scheme: independent halves for the out-of-order core.
    const long double low = r + r2 * (kInvFactorial2 + r * kInvFactorial3);
    const long double high = kInvFactorial4 + r * kInvFactorial5 + r2 * (kInvFactorial6 + r * kInvFactorial7);
    const long double p = low + (r2 * r2) * high; // e^r - 1
    const long double hi = kPow2Hi[j];
    const long double lo = kPow2Lo[j];
    return (hi + (lo + (hi + lo) * p)) * powerOfTwo(m);
}

// |N| = |x|·256/ln2 stays below 2^20.
constexpr long double kReducedExpLimit = 2800;

} // namespace

const char* const kExpOverflowMessage = "exp: OVERFLOW error";

long double exp(double x, const ExpOverflowNotifier& notifyOverflow)
{
    if (x >= kExpOverflowThreshold) {
        if (notifyOverflow)
            notifyOverflow(kExpOverflowMessage);
        return std::numeric_limits<long double>::infinity();
    }
    if (x <= kExpUnderflowThreshold)
        return 0.0L;
    return reducedExp(x);
}

long double expExtended(long double x)
{
    if (std::fabs(x) < kReducedExpLimit)
        return reducedExp(x);
    return std::exp(x);
}

} // namespace tsc
