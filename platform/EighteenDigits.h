#pragma once
// A positive finite double rounded to 18 significant decimal digits, exactly (ties to
// even), as an integer and the decimal exponent of its first digit:
//   eighteenDigits(212.8975329567985) -> {212897532956798500, 2}
//   eighteenDigits(0.30000000000000004) -> {300000000000000044, -1}
//   eighteenDigits(4.9e-324)          -> {494065645841246544, -324}
//   eighteenDigits(1e23)              -> {999999999999999916, 22}   (1e23 is 99999999999999991611392)
// The value is significand · 10^(exponent − 17) to within half a unit of the last digit.
// No allocation; under 20 ns (bench/text). The significand is multiplied by a 128-bit power of ten;
// the few values whose 19th digit onwards lie too close to a half to decide from that
// product go through std::to_chars.

#include <cstdint>

namespace tsc {

struct EighteenDigits {
    std::uint64_t significand; // 10^17 <= significand < 10^18
    int exponent;              // 10^exponent <= value rounded < 10^(exponent + 1)
};

EighteenDigits eighteenDigits(double magnitude);

// floor(e · log10 2) for -1200 <= e <= 1200: the decimal exponent of 2^e.
constexpr int floorLog10Pow2(int e) { return (e * 315653) >> 20; }

} // namespace tsc
