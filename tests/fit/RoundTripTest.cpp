// Curves the calculator's exact integral makes, fitted back from automatic starts.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Fit.h"
#include "fit/PeakModel.h"
#include "ExactCurves.h"

namespace tsc::fit {
namespace {

using testing::exactCurve;
using testing::TrapTexts;

// Makes curves from known parameters, hands the readings to fitCurve without a peak count or
// guesses, and asks the parameters back to a relative 1e-6, with a tiny FOM and no warning but
// correlation. The first test gets its curves from exactCurve, whose decimal texts are parsed
// again for the expected values; the second sums PeakCurve and a background itself, for several
// models. Peaks are compared by index once the count is asserted, so the tables must list them in
// the result's order.
struct RoundTrip {
    const char* name;
    std::vector<TrapTexts> traps;
    const char* Ts;
    const char* Te;
    const char* beta;
};

const RoundTrip kRoundTrips[] = {
    {"one peak", {{"0.8", "1e8", "10e12"}}, "200", "400", "2"},
    {"one peak, fine steps", {{"1.2", "1e12", "3e12"}}, "250", "450", "0.5"},
    {"two overlapping", {{"0.8", "1e8", "10e12"}, {"0.9", "1e8", "6e12"}}, "200", "450", "1"},
    {"three overlapping", {{"0.7", "1e8", "5e12"}, {"0.8", "1e8", "10e12"}, {"1.0", "1e10", "4e12"}},
     "180", "450", "1"},
};

TEST(RoundTrip, ExactFirstOrderCurvesComeBackFromAutomaticStarts)
{
    for (const RoundTrip& c : kRoundTrips) {
        const auto curve = exactCurve(c.traps, c.Ts, c.Te, c.beta);
        FitInput in;
        in.T = curve.T;
        in.I = curve.I;
        in.betaKPerMin = std::stod(c.beta);
        in.areaCm2 = 1;
        const FitResult r = fitCurve(in);
        ASSERT_EQ(r.peaks.size(), c.traps.size()) << c.name;
        EXPECT_TRUE(r.peakCountChosen) << c.name;
        for (std::size_t p = 0; p < c.traps.size(); ++p) {
            const PeakResult& peak = r.peaks[p];
            const double Et = std::stod(c.traps[p].Et), nu = std::stod(c.traps[p].Nu),
                         Nt = std::stod(c.traps[p].Nt);
            EXPECT_NEAR(peak.Et.value, Et, 1e-6 * Et) << c.name << " peak " << p + 1;
            ASSERT_TRUE(peak.nu && peak.Nt) << c.name;
            // The frequency factor is the stricter check on the energy. At 300 K, kT is about
            // 0.026 eV, so an Et of 0.8 eV off by its full tolerance, 8e-7 eV, would move ln ν by
            // some 3e-5, thirty times what is allowed here.
            EXPECT_NEAR(peak.nu->value, nu, 1e-6 * nu) << c.name << " peak " << p + 1;
            EXPECT_NEAR(peak.Nt->value, Nt, 1e-6 * Nt) << c.name << " peak " << p + 1;
        }
        EXPECT_LT(r.fom, 1e-4) << c.name;
        EXPECT_TRUE(r.converged) << c.name;
        // Overlapping peaks may well be correlated; nothing else is to be warned of.
        for (const FitWarning& w : r.warnings)
            if (w.kind != WarningKind::Correlated)
                ADD_FAILURE() << c.name << ": " << w.text;
    }
}

// Curves of the other models from their closed forms (checked against the rate equations
// in PeakModelTest), point values or channel means, with a background.
struct PeakSpec {
    // The meaning of order goes with the model: the kinetic order 1.6 in the first general-order
    // row, R = 0.3 in the OTOR row. First and second order have nothing to fit there.
    double Tm, Im, Et, order;
};

struct ModelTrip {
    const char* name;
    PeakModel model;
    std::vector<PeakSpec> peaks;
    ChannelMode channel;
    BackgroundKind background;
    double A, B, C; // the background's
};

// In the exponential row B is scaled so that B·exp(T/C) reaches 0.05 at the last reading, 450 K, a
// twentieth of the peak's height.
const ModelTrip kModelTrips[] = {
    {"general order", PeakModel::GeneralOrder, {{360, 1.0, 1.1, 1.6}}, ChannelMode::Point,
     BackgroundKind::None, 0, 0, 0},
    {"two general order", PeakModel::GeneralOrder, {{340, 0.6, 0.9, 1.4}, {380, 1.0, 1.2, 1.8}},
     ChannelMode::Point, BackgroundKind::None, 0, 0, 0},
    {"second order, channel means", PeakModel::SecondOrder, {{350, 1.0, 1.0, 2}},
     ChannelMode::ChannelMean, BackgroundKind::Constant, 0.02, 0, 0},
    {"mixed order, linear background", PeakModel::MixedOrder, {{350, 1.0, 1.0, 0.4}},
     ChannelMode::Point, BackgroundKind::Linear, 0.01, 1e-4, 0},
    {"OTOR, R < 1", PeakModel::Otor, {{350, 1.0, 1.0, 0.3}}, ChannelMode::Point,
     BackgroundKind::None, 0, 0, 0},
    {"first order, exponential background", PeakModel::FirstOrder, {{330, 1.0, 0.9, 0}},
     ChannelMode::ChannelMean, BackgroundKind::Exponential, 0.01, 0.05 * std::exp(-450.0 / 25), 25},
};

TEST(RoundTrip, EveryModelComesBackFromAutomaticStarts)
{
    // The input sets no Boltzmann constant, so this one must agree with the fit's own. With
    // 8.617e-5 instead of 8.614e-5 the energies would come back about 4e-4 off, far beyond the
    // tolerance.
    const double kEv = 1.38e-23 / 1.602e-19;
    for (const ModelTrip& c : kModelTrips) {
        const double T0 = 250, step = 1;
        FitInput in;
        // Each reading stands at the upper end of its channel, so the first, at 251 K, covers 250
        // to 251 K and begins at T0.
        for (double T = T0 + step; T <= 450; T += step) {
            double I = 0;
            for (const PeakSpec& p : c.peaks) {
                const PeakCurve<double> peak(c.model, p.Tm, p.Im, p.Et, p.order, T0, kEv);
                I += c.channel == ChannelMode::ChannelMean ? peak.channelMean(T - step, T)
                                                           : peak.value(T);
            }
            // The mean of a straight line over a channel is its value at the middle, so constant
            // and linear backgrounds need no integral.
            const double mid = c.channel == ChannelMode::ChannelMean ? T - step / 2 : T;
            // The integral of B·exp(T/C) over the channel, divided by its width: at 450 K this
            // gives 0.0490 where the point value is 0.05. It is used whatever the channel mode, so
            // an exponential row has to be a ChannelMean one.
            if (c.background == BackgroundKind::Exponential)
                I += c.A + c.B * c.C * (std::exp(T / c.C) - std::exp((T - step) / c.C)) / step;
            else
                I += c.A + c.B * mid;
            in.T.push_back(T);
            in.I.push_back(I);
        }
        in.model = c.model;
        in.channel = c.channel;
        in.background.kind = c.background;
        in.T0 = T0;
        const FitResult r = fitCurve(in);
        ASSERT_EQ(r.peaks.size(), c.peaks.size()) << c.name;
        for (std::size_t k = 0; k < c.peaks.size(); ++k) {
            const PeakSpec& p = c.peaks[k];
            const PeakResult& got = r.peaks[k];
            EXPECT_NEAR(got.Tm.value, p.Tm, 1e-6 * p.Tm) << c.name;
            EXPECT_NEAR(got.Im.value, p.Im, 1e-6 * p.Im) << c.name;
            EXPECT_NEAR(got.Et.value, p.Et, 1e-6 * p.Et) << c.name;
            // The other two models fix the order themselves, and the 0 in the first-order row
            // would leave a tolerance of zero.
            if (c.model != PeakModel::FirstOrder && c.model != PeakModel::SecondOrder) {
                EXPECT_NEAR(got.order.value, p.order, 1e-6 * p.order) << c.name;
            }
        }
        if (c.background != BackgroundKind::None) {
            // The tolerance scales with A, so a row with a background needs a positive A. B and C
            // are not compared; a wrong one shows only through the FOM and the peaks.
            EXPECT_NEAR(r.background.A.value, c.A, 1e-6 * c.A) << c.name;
        }
        EXPECT_LT(r.fom, 1e-4) << c.name;
        for (const FitWarning& w : r.warnings)
            if (w.kind != WarningKind::Correlated)
                ADD_FAILURE() << c.name << ": " << w.text;
    }
}

} // namespace
} // namespace tsc::fit
