/*
 * Checks computeExactCurve in two ways: its currents against high-precision values from a fixture,
 * and its output temperatures and faults against the summing computeCurve. Distances between
 * doubles are counted in ulps through ordinal. The fixture holds the parameters it was computed
 * from as well as sampled points, and the members are compared first, so that a stale fixture
 * shows as such and not as wrong currents. outcome turns a run, failed or not, into plain data for
 * the tests of faults, overflow and underflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "ExactRuns.h"
#include "calc/Calculation.h"
#include "calc/Exceptions.h"
#include "calc/ExactCurve.h"
#include "support/CurveRun.h"

namespace {

using tsc::CalculationState;
using tsc::CurvePoint;
using tsc::ParameterTexts;

// Doubles in the order of their bits, so that neighbours differ by 1 (and −0 = +0).
std::int64_t ordinal(double x)
{
    std::int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Negative doubles have the sign bit set and grow in bits as they fall in value, so their
    // magnitude is negated. The smallest positive double maps to 1 and the smallest negative to
    // −1, two steps apart with zero between.
    return bits >= 0 ? bits : -(bits & 0x7fffffffffffffff);
}

std::uint64_t ulpsApart(double a, double b)
{
    const std::int64_t d = ordinal(a) - ordinal(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

struct FixturePoint {
    double Temp;
    double current;
};

struct FixtureRun {
    std::vector<double> members; // Et Boltzmann Nu BetaSec Nt S ElemCharge Ts
    // Keyed by the point's index in the whole run, since the fixture may hold just a sample of the
    // points.
    std::map<std::uint64_t, FixturePoint> points;
};

// strtod reads hex floats without loss: 0x1.9p+7 is 1.5625 × 128 = 200.
double hex(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// A "run" line holds the name and the members, a "point" line the name, index, temperature and
// current; other lines are passed over. A file that can't be opened gives an empty map, which the
// test notices when it looks up its first run.
std::map<std::string, FixtureRun> readFixture()
{
    std::map<std::string, FixtureRun> runs;
    std::ifstream in(TSC_EXACT_CURRENTS);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, name, a, b;
        fields >> kind >> name;
        if (kind == "run") {
            while (fields >> a)
                runs[name].members.push_back(hex(a));
        } else if (kind == "point") {
            std::uint64_t index;
            fields >> index >> a >> b;
            runs[name].points[index] = {hex(a), hex(b)};
        }
    }
    return runs;
}

// The points of a run that ends normally.
std::vector<CurvePoint> curve(const ParameterTexts& parameters, bool exact)
{
    const tsc::testing::CurveRun run =
        tsc::testing::runCurve(parameters, exact ? tsc::computeExactCurve : tsc::computeCurve);
    // EXPECT and not ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_EQ(run.failure, "") << run.message;
    return run.points;
}

using tsc::testing::texts;

TEST(ExactCurve, CurrentsAreWithinTwoUlpsOfFiftyDigitValues)
{
    const std::map<std::string, FixtureRun> fixture = readFixture();
    for (const auto& run : tsc::testing::exactRuns()) {
        SCOPED_TRACE(run.name);
        // Checked first because at() below would throw for a run the fixture lacks.
        ASSERT_EQ(fixture.count(run.name), 1u);
        const FixtureRun& expected = fixture.at(run.name);
        CalculationState s;
        tsc::readParameters(s, run.texts, ".");
        // The fixture was computed from these members; a change in readParameters would
        // make it compare against a different curve.
        const std::vector<double> members{s.Et, s.Boltzmann, s.Nu, s.BetaSec,
                                          s.Nt, s.S, s.ElemCharge, s.Ts};
        ASSERT_EQ(members, expected.members);
        std::uint64_t index = 0;
        std::size_t compared = 0;
        tsc::computeExactCurve(
            s,
            [&](const CurvePoint& p) {
                // The index advances for unsampled points too, hence index − 1 in the messages
                // below.
                const auto it = expected.points.find(index++);
                if (it == expected.points.end())
                    return;
                ++compared;
                const FixturePoint& e = it->second;
                // A failed ASSERT leaves this callback alone; the run goes on to the next point.
                ASSERT_EQ(p.Temp, e.Temp) << "point " << index - 1;
                // Close to the bottom of the double range a relative bound means little, so tiny
                // currents are held to an absolute one.
                if (std::fabs(e.current) >= 1e-300)
                    EXPECT_LE(ulpsApart(p.Current, e.current), 2u)
                        << "point " << index - 1 << " at " << p.Temp << " K: " << p.Current
                        << " vs exact " << e.current;
                else
                    EXPECT_LT(std::fabs(p.Current), 2e-300) << "point " << index - 1;
            },
            {});
        // Catches a curve that ends early and leaves fixture points uncompared.
        EXPECT_EQ(compared, expected.points.size());
    }
}

// The two methods must agree on the number of points and on each temperature exactly, including
// runs that fall, that miss the end or that deliver nothing.
TEST(ExactCurve, HasTheSumsOutputTemperatures)
{
    using P = ParameterTexts;
    const ParameterTexts cases[] = {
        tsc::initialParameterTexts(),
        texts({{&P::Edit1, "401"}}),                      // the last point is 400 K
        texts({{&P::Edit6, "-2"}, {&P::Edit1, "100"}}),   // falling
        texts({{&P::Edit6, "0.3"}, {&P::Edit1, "230"}}),  // off the 0.1 K grid
        texts({{&P::Edit1, "200"}}),                      // one point
        texts({{&P::Edit1, "100"}}),                      // no point
    };
    for (const ParameterTexts& texts : cases) {
        SCOPED_TRACE(texts.Edit6 + " K/min to " + texts.Edit1 + " K");
        const std::vector<CurvePoint> sum = curve(texts, false);
        const std::vector<CurvePoint> exact = curve(texts, true);
        ASSERT_EQ(sum.size(), exact.size());
        for (std::size_t i = 0; i < sum.size(); ++i)
            EXPECT_EQ(sum[i].Temp, exact[i].Temp) << i;
    }
}

// Nu / BetaSec is 1e-9 × 30 = 3e-8 per kelvin, so over 200 K the current falls by a factor of
// e^(−6e-6). With the default Nu it would be 0 from the second point on.
TEST(ExactCurve, WithoutActivationEnergyDecaysFromThePrefactor)
{
    // Et 0: I = Prefactor × exp(−(Nu/BetaSec)(T − Ts)); a slow escape keeps it visible.
    const ParameterTexts zeroEnergy = texts({{&ParameterTexts::Edit4, "0"}, {&ParameterTexts::Edit5, "1e-9"}});
    CalculationState s;
    tsc::readParameters(s, zeroEnergy, ".");
    std::vector<CurvePoint> points;
    tsc::computeExactCurve(s, [&](const CurvePoint& p) { points.push_back(p); }, {});
    ASSERT_EQ(points.size(), 101u);
    // At Ts the integral is 0 and the exponential exactly 1, so the prefactor must come through
    // unchanged.
    EXPECT_EQ(points[0].Current, s.Prefactor);
    const long double rate = static_cast<long double>(s.Nu) / s.BetaSec;
    // Rebuilt in long double from the members, to keep the rounding of s.Prefactor out of the
    // expected value. ElemCharge is negative, so the minus makes the current positive.
    const long double prefactor = -static_cast<long double>(s.ElemCharge) * s.Nt * s.S * s.Nu;
    for (const CurvePoint& p : points) {
        const double expected =
            static_cast<double>(prefactor * std::exp(-rate * (static_cast<long double>(p.Temp) - s.Ts)));
        EXPECT_LE(ulpsApart(p.Current, expected), 1u) << p.Temp;
    }
}

struct Outcome {
    std::size_t points = 0;
    std::string error; // the exception's class and message, empty for none
    int overflowNotices = 0;
    std::vector<double> currents;
};

// Runs one of the two methods and records what happened. The result lives outside the try block,
// so points delivered before a fault are still counted.
Outcome outcome(const ParameterTexts& texts, bool exact)
{
    Outcome o;
    try {
        CalculationState s;
        tsc::readParameters(s, texts, ".");
        const auto keep = [&](const CurvePoint& p) {
            ++o.points;
            o.currents.push_back(p.Current);
        };
        const auto tell = [&](const std::string& message) {
            EXPECT_EQ(message, "exp: OVERFLOW error");
            ++o.overflowNotices;
        };
        if (exact)
            tsc::computeExactCurve(s, keep, tell);
        else
            tsc::computeCurve(s, keep, tell);
    } catch (const tsc::Exception& e) {
        o.error = std::string(typeid(e).name()) + ": " + e.message();
    }
    return o;
}

// Both methods must fail with the same class and message after the same number of points. From −10
// K in steps of 2 K, 0 K is the sixth point, so five come before it. In the last case 2e7 K at 100
// K a step is some 2e5 points but 2e8 terms of 0.1 K; the exact method has to refuse it as the sum
// does.
TEST(ExactCurve, FaultsWhereTheSumFaults)
{
    using P = ParameterTexts;
    struct Case {
        const char* what;
        ParameterTexts texts;
    };
    const Case cases[] = {
        {"no heating: EZeroDivide", texts({{&P::Edit6, "0"}})},
        {"no heating, Te = Ts: EInvalidOp", texts({{&P::Edit6, "0"}, {&P::Edit1, "200"}})},
        {"Ts 0 K: EZeroDivide", texts({{&P::Edit9, "0"}})},
        {"Ts 0 K, Et 0: EInvalidOp", texts({{&P::Edit9, "0"}, {&P::Edit4, "0"}})},
        {"Et/(kT) beyond double: EOverflow", texts({{&P::Edit4, "1e308"}})},
        {"prefactor beyond double: EOverflow", texts({{&P::Edit8, "1e300"}, {&P::Edit7, "1e20"}})},
        {"0 K reached at the sixth point: EZeroDivide",
         texts({{&P::Edit9, "-10"}, {&P::Edit1, "10"}})},
        {"too many points: refused", texts({{&P::Edit1, "1e9"}})},
        {"too many integration terms: refused", texts({{&P::Edit1, "2e7"}, {&P::Edit6, "100"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome sum = outcome(c.texts, false);
        const Outcome exact = outcome(c.texts, true);
        // Without this, two runs that both succeed would pass as equal.
        EXPECT_FALSE(sum.error.empty());
        EXPECT_EQ(exact.error, sum.error);
        EXPECT_EQ(exact.points, sum.points);
    }
}

// Overflow is not a fault here: the run gives an infinite current, tells it once and delivers all
// its points.
TEST(ExactCurve, TellsTheFirstOverflowOnlyAndGoesOn)
{
    using P = ParameterTexts;
    // Nu −1e13: the exponent grows past the double range from about 320 K.
    const Outcome negativeNu = outcome(texts({{&P::Edit5, "-1e13"}}), true);
    EXPECT_EQ(negativeNu.error, "");
    EXPECT_EQ(negativeNu.overflowNotices, 1);
    ASSERT_EQ(negativeNu.points, 101u);
    EXPECT_LT(negativeNu.currents.front(), 0);
    EXPECT_TRUE(std::isfinite(negativeNu.currents.front()));
    EXPECT_EQ(negativeNu.currents.back(), -HUGE_VAL);

    // Et −13 eV: at Ts the integral is 0 and the current P·e^754 overflows; from the
    // second point on the integral's term is beyond any range and the current is 0.
    const Outcome negativeEt = outcome(texts({{&P::Edit4, "-13"}}), true);
    EXPECT_EQ(negativeEt.error, "");
    EXPECT_EQ(negativeEt.overflowNotices, 1);
    ASSERT_EQ(negativeEt.points, 101u);
    // This differs from the summing method, whose end term makes the integral infinite at Ts
    // already and the first current 0.
    EXPECT_EQ(negativeEt.currents[0], HUGE_VAL);
    for (std::size_t i = 1; i < negativeEt.currents.size(); ++i)
        EXPECT_EQ(negativeEt.currents[i], 0) << i;
}

// For 15 eV the exponent at 200 K is about −870 and for 1000 eV about −58000, both far below the
// double range near e^−745. The result is a plain 0 with no notice.
TEST(ExactCurve, GivesZeroQuietlyWhereTheCurrentUnderflows)
{
    using P = ParameterTexts;
    for (const char* Et : {"15", "1000"}) {
        SCOPED_TRACE(Et);
        const Outcome o = outcome(texts({{&P::Edit4, Et}}), true);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.overflowNotices, 0);
        ASSERT_EQ(o.points, 101u);
        EXPECT_EQ(o.currents.front(), 0);
    }
}

// The steps pass over 0 K without landing on it, so there is no division by zero. The first
// current overflows and accounts for the single notice; after that the diverging integral makes
// the current 0 without another.
TEST(ExactCurve, CrossingZeroKelvinMakesTheIntegralDiverge)
{
    using P = ParameterTexts;
    // −1.5, −0.5, 0.5, 1.5 K: at −1.5 K the current is P·e^(Et/(k·1.5 K)), beyond double;
    // every later range holds the pole at 0 K or the integrand's e^18571 near it.
    const Outcome o =
        outcome(texts({{&P::Edit9, "-1.5"}, {&P::Edit1, "1.5"}, {&P::Edit6, "1"}}), true);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.overflowNotices, 1);
    EXPECT_EQ(o.currents, (std::vector<double>{HUGE_VAL, 0, 0, 0}));
}

} // namespace
