// Every model's closed form against a direct numerical solution of its rate equation:
// ln(n/n0) integrated in T by an adaptive Runge–Kutta–Dormand–Prince step from T0, with the
// frequency and the area that the closed form reports.

#include <cmath>
#include <string>
#include <vector>

#include <boost/numeric/odeint.hpp>
#include <gtest/gtest.h>

#include "fit/PeakModel.h"

namespace tsc::fit {
namespace {

// Boltzmann's constant in eV/K, about 8.614e-5. The closed form and the numerical solution both
// use this value, so its rounding can't show up as a difference between them.
const double kEvTool = 1.38e-23 / 1.602e-19;

// order is read per model: the exponent for general order, α for mixed order and R for OTOR.
// logRate ignores it for first and second order, hence the 0 in those cases. α must stay below 1,
// because the rate divides by 1 − α.
struct ModelCase {
    PeakModel model;
    double Tm, E, order, T0;
};

std::string describe(const ModelCase& c)
{
    return modelName(c.model) + " Tm " + std::to_string(c.Tm) + " E " + std::to_string(c.E) +
           " order " + std::to_string(c.order) + " T0 " + std::to_string(c.T0);
}

// d ln(n/n0)/dT of the model, from ν/β′ (see FitTypes.h) and f = n/n0.
double logRate(const ModelCase& c, double lnNuOverBeta, double T, double f)
{
    // The exponents are summed before exp, so a huge frequency and a tiny Boltzmann factor aren't
    // multiplied as separate numbers. For E 3 eV at 80 K the latter alone is about e^−435.
    const double e = std::exp(lnNuOverBeta - c.E / (kEvTool * T)); // (ν/β′)·e^(−E/kT)
    switch (c.model) {
    case PeakModel::FirstOrder:
        return -e;
    case PeakModel::SecondOrder:
        return -e * f;
    case PeakModel::GeneralOrder:
        // Dividing dn/dt by n takes one power off f: order 2 gives −e·f, the second-order rate,
        // and order 1 would give −e.
        return -e * std::pow(f, c.order - 1);
    case PeakModel::MixedOrder: {
        // dn/dt = −s′n(n + M)e^(−E/kT), n0 = Mα/(1−α), ν = s′(n0 + M) = s′M/(1−α).
        const double a = c.order;
        // At f = 1 the factor is exactly 1, so ν is the initial rate constant. As f goes to 0 it
        // falls to 1 − α: for α 0.5, from 1 to 0.5.
        return -e * (1 - a) * (f * a / (1 - a) + 1);
    }
    // R = 0 reduces this to first order and R = 1 to second order. In between, R 0.5 at f 0.5
    // gives 0.5/0.75, about 0.67 of e.
    case PeakModel::Otor:
        // dn/dt = −s·e^(−E/kT)·n²/(n + R(N − n)), N = n0.
        return -e * f / (f + c.order * (1 - f));
    }
    return 0;
}

// ln(n/n0) at each temperature of `at` (rising, all ≥ T0).
std::vector<double> solveRateEquation(const ModelCase& c, double lnNuOverBeta,
                                      const std::vector<double>& at)
{
    namespace ode = boost::numeric::odeint;
    using State = std::vector<double>;
    // The state is ln f, 0 at T0 where f = 1. In the logarithm an absolute error is a relative
    // error of f, so the tail stays accurate over many decades.
    State y{0.0};
    std::vector<double> out;
    // The absolute tolerance is nearly switched off because ln f is tiny just above T0, where the
    // relative one has to govern. Dense output interpolates at the requested temperatures without
    // shortening the steps to hit them.
    auto stepper = ode::make_dense_output(1e-20, 1e-13, ode::runge_kutta_dopri5<State>());
    std::vector<double> times{c.T0};
    times.insert(times.end(), at.begin(), at.end());
    ode::integrate_times(
        stepper,
        [&](const State& s, State& d, double T) { d[0] = logRate(c, lnNuOverBeta, T, std::exp(s[0])); },
        y, times.begin(), times.end(), 1e-3,
        [&](const State& s, double) { out.push_back(s[0]); });
    // The observer is also called at T0, which was put in front only as the starting point.
    // Dropping that value keeps out[i] matched to at[i].
    out.erase(out.begin());
    return out;
}

const ModelCase kCases[] = {
    {PeakModel::FirstOrder, 300, 0.8, 0, 200},
    {PeakModel::FirstOrder, 450, 1.5, 0, 300},
    {PeakModel::FirstOrder, 40, 0.1, 0, 20},
    {PeakModel::FirstOrder, 100, 3.0, 0, 80}, // Et/kTm 348, ν 1e150
    {PeakModel::SecondOrder, 350, 1.0, 0, 250},
    {PeakModel::GeneralOrder, 350, 1.0, 1.3, 250},
    {PeakModel::GeneralOrder, 380, 1.2, 1.7, 300},
    {PeakModel::GeneralOrder, 300, 0.7, 2.5, 150},
    {PeakModel::MixedOrder, 350, 1.0, 0.1, 250},
    {PeakModel::MixedOrder, 350, 1.0, 0.5, 250},
    {PeakModel::MixedOrder, 320, 0.9, 0.95, 200},
    {PeakModel::Otor, 350, 1.0, 0.05, 250},
    {PeakModel::Otor, 350, 1.0, 0.5, 250},
    {PeakModel::Otor, 400, 1.3, 0.95, 300},
    {PeakModel::Otor, 350, 1.0, 1.5, 250},
    {PeakModel::Otor, 350, 1.0, 3.0, 250},
};

TEST(PeakModel, ClosedFormsFollowTheirRateEquations)
{
    for (const ModelCase& c : kCases) {
        const double Im = 2.5;
        const PeakCurve<double> peak(c.model, c.Tm, Im, c.E, c.order, c.T0, kEvTool);
        // The reference runs on the frequency the closed form reports, so a wrong frequency shifts
        // the solved curve and fails the comparison.
        const double lnNu = std::log(peak.nuOverBeta());
        const double area = peak.area();
        std::vector<double> at;
        for (double T = c.T0 + 0.37; T < c.Tm * 1.6; T += c.Tm / 1000)
            at.push_back(T);
        const std::vector<double> lnF = solveRateEquation(c, lnNu, at);
        int compared = 0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double T = at[i];
            const double f = std::exp(lnF[i]);
            // f only falls as T rises, so every later point would be below the limit too.
            if (f < 1e-12)
                break;
            EXPECT_NEAR(peak.remaining(T), f, 1e-10 * f) << describe(c) << " at " << T;
            // I = β′·c·n0·(−d(n/n0)/dT) = area·f·(−d ln f/dT).
            const double I = area * f * -logRate(c, lnNu, T, f);
            if (I > 1e-8 * Im) {
                EXPECT_NEAR(peak.value(T), I, 1e-9 * I) << describe(c) << " at " << T;
                ++compared;
            }
        }
        // Guards against a pass in which hardly any intensity was above the threshold and so
        // compared.
        EXPECT_GT(compared, 30) << describe(c);
    }
}

TEST(PeakModel, MaximumIsImAtTm)
{
    for (const ModelCase& c : kCases) {
        const PeakCurve<double> peak(c.model, c.Tm, 1.0, c.E, c.order, c.T0, kEvTool);
        const double lnNu = std::log(peak.nuOverBeta());
        const double area = peak.area();
        const double h = 1e-3;
        // Rising order is required by solveRateEquation, and the indices 0 to 4 are used below.
        const std::vector<double> at{c.Tm - h, c.Tm - h / 2, c.Tm, c.Tm + h / 2, c.Tm + h};
        const std::vector<double> lnF = solveRateEquation(c, lnNu, at);
        std::vector<double> I;
        for (std::size_t k = 0; k < at.size(); ++k) {
            const double f = std::exp(lnF[k]);
            I.push_back(area * f * -logRate(c, lnNu, at[k], f));
        }
        EXPECT_NEAR(I[2], 1.0, 1e-9) << describe(c);
        // The slope there (central differences, Richardson-extrapolated), relative to the
        // peak's own scale Im/Tm, vanishes.
        const double wide = (I[4] - I[0]) / (2 * h), narrow = (I[3] - I[1]) / h;
        // Halving the step quarters the h² error, so 4·narrow − wide is three times the slope with
        // that error cancelled. At Tm 350 the limit allows a slope of about 3e-9 per kelvin.
        EXPECT_NEAR((4 * narrow - wide) / 3 * c.Tm, 0, 1e-6) << describe(c);
        EXPECT_DOUBLE_EQ(peak.value(c.Tm), 1.0) << describe(c);
    }
}

TEST(PeakModel, ChannelMeansAreTheReleasedChargeOverTheChannel)
{
    for (const ModelCase& c : kCases) {
        const PeakCurve<double> peak(c.model, c.Tm, 1.0, c.E, c.order, c.T0, kEvTool);
        const double lnNu = std::log(peak.nuOverBeta());
        const double area = peak.area();
        const double width = c.Tm / 150;
        std::vector<double> edges;
        for (double T = c.T0 + 0.5; T < c.Tm * 1.3; T += width)
            edges.push_back(T);
        const std::vector<double> lnF = solveRateEquation(c, lnNu, edges);
        for (std::size_t i = 1; i < edges.size(); ++i) {
            const double fa = std::exp(lnF[i - 1]), fb = std::exp(lnF[i]);
            if (fa < 1e-9)
                break;
            // The charge released between the edges, divided by the channel's width, is the mean
            // intensity.
            const double expected = area * (fa - fb) / (edges[i] - edges[i - 1]);
            // On the cold flank fa and fb are both almost 1 and their difference loses digits, so
            // a purely relative tolerance would be too strict there; 1e-13 covers it.
            EXPECT_NEAR(peak.channelMean(edges[i - 1], edges[i]), expected, 1e-9 * expected + 1e-13)
                << describe(c) << " over " << edges[i - 1] << "…" << edges[i];
        }
        // A channel reaching below T0 counts from T0; one beyond the peak's end holds the rest.
        EXPECT_EQ(peak.channelMean(c.T0 - 2, c.T0 - 1), 0) << describe(c);
    }
}

TEST(PeakModel, SecondOrderIsGeneralOrderTwo)
{
    const PeakCurve<double> second(PeakModel::SecondOrder, 350, 1, 1.0, 0, 250, kEvTool);
    const PeakCurve<double> general(PeakModel::GeneralOrder, 350, 1, 1.0, 2, 250, kEvTool);
    for (double T : {280.0, 340.0, 360.0, 420.0})
        EXPECT_DOUBLE_EQ(second.value(T), general.value(T)) << T;
}

TEST(PeakModel, OrdersNearTheirLimitsApproachFirstOrder)
{
    const PeakCurve<double> first(PeakModel::FirstOrder, 350, 1, 1.0, 0, 250, kEvTool);
    const PeakCurve<double> general(PeakModel::GeneralOrder, 350, 1, 1.0, 1 + 1e-7, 250, kEvTool);
    const PeakCurve<double> mixed(PeakModel::MixedOrder, 350, 1, 1.0, 1e-7, 250, kEvTool);
    // Hotter temperatures would need a wider tolerance: at f 0.01, R(1 − f) is already about 1e-5
    // of f, which changes the rate by more than the 1e-6 allowed.
    const PeakCurve<double> otor(PeakModel::Otor, 350, 1, 1.0, 1e-7, 250, kEvTool);
    // Over the peak, where n is far above R·N (OTOR) and M (mixed order).
    for (double T : {300.0, 340.0, 350.0, 360.0}) {
        const double f = first.value(T);
        EXPECT_NEAR(general.value(T), f, 1e-6 * f) << T;
        EXPECT_NEAR(mixed.value(T), f, 1e-6 * f) << T;
        EXPECT_NEAR(otor.value(T), f, 1e-6 * f) << T;
    }
}

TEST(PeakModel, ExtremeExponentsStayFinite)
{
    // Et/kT beyond 700 on the low side and a peak long over on the high side.
    const PeakCurve<double> peak(PeakModel::FirstOrder, 60, 1, 4.0, 0, 20, kEvTool);
    // E/kT is about 2211 at 21 K against 774 at Tm, and e^−1437 is below the smallest double, so
    // the value is exactly 0.
    EXPECT_EQ(peak.value(21), 0);
    EXPECT_EQ(peak.value(600), 0);
    EXPECT_EQ(peak.remaining(600), 0);
    EXPECT_TRUE(std::isfinite(peak.area()));
    const PeakCurve<double> general(PeakModel::GeneralOrder, 60, 1, 4.0, 2, 20, kEvTool);
    // Order 2 has a slower tail than first order, yet E/kT drops from 774 to about 8 by 6000 K,
    // enough for it to underflow to 0 as well.
    EXPECT_EQ(general.value(6000), 0);
    // Nothing remains at 6000 K, so the channel must hold all that was left at 59 K.
    EXPECT_EQ(general.channelMean(59, 6000) * (6000 - 59),
              general.area() * general.remaining(59));
}

} // namespace
} // namespace tsc::fit
