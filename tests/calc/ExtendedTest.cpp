#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "calc/Extended.h"

namespace tsc {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kMaxExtended = std::numeric_limits<long double>::max();

enum class Fault { None, ZeroDivide, InvalidOp, Overflow };

// Runs f and maps the exception it throws to a Fault, or gives None if it returns. An exception
// outside these three types passes through and fails the test.
Fault faultOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EZeroDivide&) {
        return Fault::ZeroDivide;
    } catch (const EInvalidOp&) {
        return Fault::InvalidOp;
    } catch (const EOverflow&) {
        return Fault::Overflow;
    }
    return Fault::None;
}

struct Case {
    const char* name;
    // The result of the operation is dropped; what counts is whether it throws.
    std::function<void()> op;
    Fault fault;
};

TEST(Extended, FaultsAsTheFloatingPointUnitTrapsThem)
{
    const Extended zero(0.0L), one(1.0L), inf(kInf), big(kMaxExtended);
    // Dividing by zero is ZeroDivide for a finite nonzero dividend, InvalidOp for 0/0, and no
    // fault for infinity. The two cases near 2^1024 lie beyond the largest double by 3/4 and 7/16
    // of its last place: the first rounds up out of range, the second rounds back.
    const Case cases[] = {
        {"1/0", [&] { one / zero; }, Fault::ZeroDivide},
        {"-1/0", [&] { -one / zero; }, Fault::ZeroDivide},
        {"0/0", [&] { zero / zero; }, Fault::InvalidOp},
        {"inf/0", [&] { inf / zero; }, Fault::None},
        {"inf/inf", [&] { inf / inf; }, Fault::InvalidOp},
        {"inf-inf", [&] { inf - inf; }, Fault::InvalidOp},
        {"inf+(-inf)", [&] { inf + -inf; }, Fault::InvalidOp},
        {"0*inf", [&] { zero * inf; }, Fault::InvalidOp},
        {"inf+1", [&] { inf + one; }, Fault::None},
        {"inf*-1", [&] { inf * -one; }, Fault::None},
        {"max*2", [&] { big * Extended(2.0L); }, Fault::Overflow},
        {"max+max", [&] { big + big; }, Fault::Overflow},
        {"max/0.5", [&] { big / Extended(0.5L); }, Fault::Overflow},
        {"tiny*tiny underflows silently", [&] { Extended(0x1p-16000L) * Extended(0x1p-16000L); },
         Fault::None},
        {"double beyond range", [&] { toDouble(Extended(0x1p1024L)); }, Fault::Overflow},
        {"double rounding up to 2^1024",
         [&] { toDouble(Extended(0x1.fffffffffffffcp1023L)); }, Fault::Overflow},
        {"largest double stays", [&] { toDouble(Extended(0x1.fffffffffffff7p1023L)); },
         Fault::None},
        {"infinity stays infinity", [&] { toDouble(inf); }, Fault::None},
        {"too small for double", [&] { toDouble(Extended(0x1p-2000L)); }, Fault::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(faultOf(c.op), c.fault) << c.name;
}

TEST(Extended, RoundsToExtendedFirstThenToDouble)
{
    // 1 + (2^-53 + 2^-70): in double arithmetic just above the tie, rounded up; in
    // extended the 2^-70 is lost first, leaving a tie that goes to the even 1.
    const double b = 0x1p-53 + 0x1p-70;
    // volatile makes the program read the value at run time, so the addition is not folded into a
    // constant by the compiler.
    const volatile double one = 1.0;
    EXPECT_EQ(one + b, 1.0 + 0x1p-52);
    EXPECT_EQ(toDouble(Extended(1.0) + Extended(b)), 1.0);
    // Results below the double range become subnormal or 0 without a fault.
    EXPECT_EQ(toDouble(Extended(0x1p-1074L) / Extended(3.0L)), 0.0);
    // Counted in units of 2^-1074, the smallest positive double, a third rounds down to 0 while
    // three quarters round up to 1.
    EXPECT_EQ(toDouble(Extended(0x1p-1074L) * Extended(0.75L)), 0x1p-1074);
}

} // namespace
} // namespace tsc
