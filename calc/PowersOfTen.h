#pragma once
// The extended values nearest to powers of ten that the number conversions scale with.
// A power 10^n with 0 <= n < 5120 is taken as the product of three factors:
//   10^(n mod 32) · 10^(32·((n div 32) mod 16)) · 10^(512·(n div 512))
//   powerOfTenSmall(3)  -> 1000 (exact)
//   powerOfTenMiddle(1) -> 10^32 rounded to a 64-bit significand
//   powerOfTenLarge(9)  -> 10^4608 rounded to a 64-bit significand

namespace tsc {

long double powerOfTenSmall(int k);  // 10^k,       0 <= k < 32
long double powerOfTenMiddle(int k); // 10^(32·k),  0 <= k < 16
long double powerOfTenLarge(int k);  // 10^(512·k), 0 <= k < 10

} // namespace tsc
