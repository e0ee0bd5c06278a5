// The fit's own Levenberg–Marquardt in a box: its stops and bounds on small problems whose
// answers are known, and on curves the answers Ceres's trust region gives from the same
// starts (the library it stands in for).

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/BoxLevenbergMarquardt.h"
#include "fit/CurveModel.h"
#include "fit/CurveSolver.h"

namespace tsc::fit {
namespace {

const double kInfinity = HUGE_VAL;

// r = (x0 − 3, x1 − x0/2): the minimum (3, 1.5) unless the box holds x0 off it, then x0 on
// the bound and x1 half of it.
TEST(BoxLevenbergMarquardt, EndsOnTheBoundThatHoldsTheMinimumOff)
{
    const BoxResiduals line = [](const double* x, double* r, double* J) {
        r[0] = x[0] - 3;
        r[1] = x[1] - 0.5 * x[0];
        if (J) {
            J[0] = 1, J[1] = 0;
            J[2] = -0.5, J[3] = 1;
        }
        return true;
    };
    struct Case {
        double lower0, upper0, start0, x0;
    };
    const Case cases[] = {
        {-kInfinity, kInfinity, 0, 3},
        {0, 1, 0.5, 1},
        {0, 1, 1, 1}, // starting on the bound that holds it
        {4, 9, 8, 4},
    };
    for (const Case& c : cases) {
        std::vector<double> x = {c.start0, -7};
        const BoxSummary s = solveInBox(line, 2, x, {c.lower0, -10}, {c.upper0, 10}, BoxOptions{});
        EXPECT_EQ(s.stop, BoxStop::Converged) << c.lower0 << ' ' << c.upper0;
        EXPECT_NEAR(x[0], c.x0, 1e-12) << c.lower0 << ' ' << c.upper0;
        // Held, x0's residual is most of the cost, which the stop is relative to.
        EXPECT_NEAR(x[1], 0.5 * c.x0, 1e-9) << c.lower0 << ' ' << c.upper0;
    }
}

const BoxResiduals kRosenbrock = [](const double* x, double* r, double* J) {
    r[0] = 10 * (x[1] - x[0] * x[0]);
    r[1] = 1 - x[0];
    if (J) {
        J[0] = -20 * x[0], J[1] = 10;
        J[2] = -1, J[3] = 0;
    }
    return true;
};

TEST(BoxLevenbergMarquardt, FindsRosenbrocksValleyAndCountsAsCeres)
{
    std::vector<double> x = {-1.2, 1};
    int told = 0;
    BoxOptions o;
    o.onIteration = [&] { ++told; };
    const BoxSummary s = solveInBox(kRosenbrock, 2, x, {-5, -5}, {5, 5}, o);
    EXPECT_EQ(s.stop, BoxStop::Converged);
    EXPECT_NEAR(x[0], 1, 1e-9);
    EXPECT_NEAR(x[1], 1, 1e-9);
    EXPECT_LT(s.cost, 1e-20);
    // The start is iteration 0, as in Ceres's summary.
    EXPECT_EQ(told, s.iterations);
}

// An exact fit's residuals fall to rounding: the step's model then has no sign to trust,
// and the solve ends converged, not stuck (an exponential background's round trip did).
TEST(BoxLevenbergMarquardt, AnExactFitEndsConverged)
{
    const BoxResiduals exact = [](const double* x, double* r, double* J) {
        for (int i = 0; i < 5; ++i) {
            const double t = 0.5 * i;
            r[i] = x[0] * std::exp(x[1] * t) - 2 * std::exp(-0.3 * t);
            if (J) {
                J[2 * i] = std::exp(x[1] * t);
                J[2 * i + 1] = x[0] * t * std::exp(x[1] * t);
            }
        }
        return true;
    };
    std::vector<double> x = {1, 0};
    const BoxSummary s = solveInBox(exact, 5, x, {-kInfinity, -kInfinity}, {kInfinity, kInfinity}, BoxOptions{});
    EXPECT_EQ(s.stop, BoxStop::Converged);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_NEAR(x[1], -0.3, 1e-12);
}

// r = atan(x) from x = 2: the Gauss–Newton step (to x ≈ −3.5) raises the cost, and a
// shorter one along it (to about −0.4) lowers it by a factor of five within the one
// iteration a trial of few iterations can spare; refused, the iteration would be lost.
TEST(BoxLevenbergMarquardt, AStepThatOvershootsIsShortenedNotLost)
{
    const BoxResiduals arc = [](const double* x, double* r, double* J) {
        r[0] = std::atan(x[0]);
        if (J)
            J[0] = 1 / (1 + x[0] * x[0]);
        return true;
    };
    for (const double lower : {-kInfinity, -3.0}) { // the step cut by the box, or not
        std::vector<double> x = {2};
        BoxOptions o;
        o.maxIterations = 1;
        const BoxSummary s = solveInBox(arc, 1, x, {lower}, {kInfinity}, o);
        EXPECT_EQ(s.iterations, 2) << lower;
        EXPECT_LT(s.cost, 0.2 * 0.5 * std::atan(2.0) * std::atan(2.0)) << lower;
        EXPECT_GE(x[0], lower) << lower;
    }
}

TEST(BoxLevenbergMarquardt, StopsAsAsked)
{
    {
        std::vector<double> x = {-1.2, 1};
        BoxOptions o;
        o.maxIterations = 3;
        const BoxSummary s = solveInBox(kRosenbrock, 2, x, {-5, -5}, {5, 5}, o);
        EXPECT_EQ(s.stop, BoxStop::IterationLimit);
        EXPECT_EQ(s.iterations, 4); // the start and three steps
    }
    {
        std::vector<double> x = {-1.2, 1};
        std::atomic<bool> cancel{true};
        BoxOptions o;
        o.cancel = &cancel;
        const BoxSummary s = solveInBox(kRosenbrock, 2, x, {-5, -5}, {5, 5}, o);
        EXPECT_EQ(s.stop, BoxStop::Cancelled);
        EXPECT_EQ(s.iterations, 1);
    }
    {
        const BoxResiduals never = [](const double*, double*, double*) { return false; };
        std::vector<double> x = {1};
        const BoxSummary s = solveInBox(never, 1, x, {0}, {2}, BoxOptions{});
        EXPECT_EQ(s.stop, BoxStop::NoStart);
        EXPECT_EQ(s.iterations, 0);
    }
    {
        // A step into a region the model cannot be evaluated in is refused, and the solve
        // goes on from where it was.
        const BoxResiduals partly = [](const double* x, double* r, double* J) {
            if (x[0] > 2.5)
                return false;
            r[0] = x[0] - 3;
            if (J)
                J[0] = 1;
            return true;
        };
        std::vector<double> x = {0};
        const BoxSummary s = solveInBox(partly, 1, x, {-kInfinity}, {kInfinity}, BoxOptions{});
        EXPECT_LE(x[0], 2.5);
        EXPECT_GT(x[0], 2.4);
        EXPECT_NE(s.stop, BoxStop::NoStart);
    }
}

// Curves of first-order peaks (and a background) fitted from the same start by solveInBox
// and by Ceres: the same minimum, in cost and in every parameter.
struct CurveCase {
    std::string name;
    std::vector<double> truth;  // per peak Tm, Im, E, order (unused), then the background
    std::vector<double> start;
    BackgroundKind background;
    double noise;               // of the maximum, alternating in sign from reading to reading
    double eUpper;              // E's upper bound, eV
};

const CurveCase kCurveCases[] = {
    {"one peak, exact", {400, 1, 1.0, 1}, {395, 0.8, 0.9, 1}, BackgroundKind::None, 0, 5},
    {"two overlapping, noisy", {400, 1, 1.0, 1, 430, 0.6, 1.2, 1}, {398, 0.9, 0.8, 1, 436, 0.5, 1.5, 1},
     BackgroundKind::None, 0.01, 5},
    {"three and a line, noisy", {380, 0.4, 0.9, 1, 420, 1, 1.1, 1, 470, 0.7, 1.4, 1, 0.02, 0.01},
     {384, 0.5, 1.0, 1, 416, 0.9, 1.0, 1, 475, 0.6, 1.2, 1, 0, 0}, BackgroundKind::Linear, 0.005, 5},
    // E's bound below the truth: the answer has E on it.
    {"one peak held by its bound", {400, 1, 1.3, 1}, {402, 1.1, 1.0, 1}, BackgroundKind::None, 0.002, 1.1},
};

TEST(BoxLevenbergMarquardt, CurvesEndWhereCeresEnds)
{
    for (const CurveCase& c : kCurveCases) {
        SCOPED_TRACE(c.name);
        CurveLayout layout;
        layout.models.assign(c.truth.size() / kPeakParameters, PeakModel::FirstOrder);
        layout.background = c.background;
        layout.frame = {450, 300};
        layout.T0 = 300;
        layout.kEv = 1.38e-23 / 1.602e-19;
        CurveData data;
        for (double T = 320; T <= 560; T += 1.5)
            data.T.push_back(T);
        data.y = curveValues(layout, data, c.truth);
        double top = 0;
        for (double v : data.y)
            top = std::max(top, v);
        for (std::size_t i = 0; i < data.size(); ++i)
            data.y[i] += (i % 2 ? -1 : 1) * c.noise * top;
        data.w.assign(data.size(), 1.0);
        ParameterBox box;
        box.values = c.start;
        const std::size_t m = c.start.size();
        box.lower.assign(m, -kInfinity);
        box.upper.assign(m, kInfinity);
        box.fixed.assign(m, 0);
        for (int k = 0; k < layout.peakCount(); ++k) {
            const std::size_t j = kPeakParameters * static_cast<std::size_t>(k);
            box.lower[j + kTm] = 320, box.upper[j + kTm] = 560;
            box.lower[j + kIm] = 0;
            box.lower[j + kEt] = 0.3, box.upper[j + kEt] = c.eUpper;
            box.fixed[j + kOrder] = 1;
        }
        ParameterBox own = box, ceres = box;
        SolverOptions o;
        const SolverSummary a = solveCurve(layout, data, own, o);
        o.throughCeres = true;
        const SolverSummary b = solveCurve(layout, data, ceres, o);
        EXPECT_TRUE(a.converged) << a.message;
        EXPECT_TRUE(b.converged) << b.message;
        if (c.eUpper < c.truth[kEt]) {
            // On the bound: E held there while the rest goes on to the constrained minimum,
            // where Ceres's projected steps stop short of it.
            EXPECT_EQ(own.values[kEt], c.eUpper);
            EXPECT_LE(a.cost, b.cost);
            continue;
        }
        EXPECT_NEAR(a.cost, b.cost, 1e-9 * b.cost + 1e-28);
        for (std::size_t j = 0; j < m; ++j)
            EXPECT_NEAR(own.values[j], ceres.values[j], 1e-6 * std::fabs(ceres.values[j]) + 1e-9) << "parameter " << j;
        if (c.noise == 0) {
            for (std::size_t j = 0; j < m; ++j)
                EXPECT_NEAR(own.values[j], c.truth[j], 1e-8 * std::fabs(c.truth[j])) << "parameter " << j;
        }
    }
}

} // namespace
} // namespace tsc::fit
