#pragma once
// The exponential of the run-time library, with its range checks.
//   exp(0.0, n)              -> 1 exactly
//   exp(1.0, n)              -> e in extended (not rounded to double)
//   exp(709.7822265625, n)   -> +inf, after n("exp: OVERFLOW error")
//   exp(-708.39599609375, n) -> +0, silently
// Between the thresholds the result is within 0.52 extended ulp of e^x.

#include <functional>
#include <string>

namespace tsc {

// Told of an OVERFLOW range error; the run goes on with +inf afterwards.
using ExpOverflowNotifier = std::function<void(const std::string& message)>;

// "%s: %s error" filled with "exp" and "OVERFLOW".
extern const char* const kExpOverflowMessage;

// The range test looks only at the upper 32 bits of x, so it cuts off just inside the
// exact limits ln(DBL_MAX) = 709.78271289… and ln(2^-1022) = -708.39641853…
constexpr double kExpOverflowThreshold = 0x1.62e42p+9;   // 709.7822265625
constexpr double kExpUnderflowThreshold = -0x1.6232bp+9;  // -708.39599609375

long double exp(double x, const ExpOverflowNotifier& notifyOverflow);

// e^x in extended for an extended x, with no range checks: within 0.52 extended ulp for
// |x| < 2800, the C library's expl beyond (+inf past 11356.5, 0 below -11399.5).
//   expExtended(0.5L) -> 1.6487212707001281468…   expExtended(-1e5L) -> 0
long double expExtended(long double x);

} // namespace tsc
