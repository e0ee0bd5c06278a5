#pragma once
// Bit-for-bit equality of doubles, where == would let -0 pass for +0:
//   sameBits(0.0, -0.0) -> false    sameBits(1e-18, 1e-18) -> true

#include <cstring>

namespace tsc::testing {

inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace tsc::testing
