// The fit's figures: ten curves of about 250 points with 1–9 overlapping peaks from
// automatic starts (the peak count given, and chosen by the criterion), in one thread and on
// every core; five noisy peaks on 10⁵ points; a 10⁶-point curve's memory; the coverage of
// the reported standard errors on noisy curves; one evaluation of a 9-peak curve's model,
// with and without its derivatives; e^x·E₂(x) against Boost's E₂.

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/math/special_functions/expint.hpp>

#include "calc/Calculation.h"
#include "calc/ExactCurve.h"
#include "fit/CurveModel.h"
#include "fit/Fit.h"
#include "fit/PeakModel.h"
#include "fit/ScaledExpint.h"

namespace {

using namespace tsc::fit;

const double kEvTool = 1.38e-23 / 1.602e-19;

// Peaks Tm spread over 300 K of a 280…580 K curve (1.2 K steps, 251 points), energies
// rising from 0.9 eV, heights between 0.3 and 1: with 9 peaks neighbours are 33 K apart,
// about their half width. The tenth curve has 5 peaks on a linear background.
FitInput referenceCurve(int peaks, bool background)
{
    FitInput in;
    const double T0 = 280;
    for (int i = 0; i <= 250; ++i)
        in.T.push_back(T0 + 1.2 * i);
    in.I.assign(in.T.size(), 0.0);
    for (int k = 0; k < peaks; ++k) {
        const double Tm = 320 + (k + 0.5) * 240.0 / peaks;
        const double Im = 0.3 + 0.7 * std::fabs(std::sin(1.0 + 2.0 * k));
        const double Et = 0.9 + 0.12 * k;
        const PeakCurve<double> peak(PeakModel::FirstOrder, Tm, Im, Et, 0, T0, kEvTool);
        for (std::size_t i = 0; i < in.T.size(); ++i)
            in.I[i] += peak.value(in.T[i]);
    }
    if (background) {
        for (std::size_t i = 0; i < in.T.size(); ++i)
            in.I[i] += 0.02 + 5e-5 * (in.T[i] - T0);
        in.background.kind = BackgroundKind::Linear;
    }
    in.T0 = T0;
    return in;
}

std::vector<FitInput> tenCurves(bool countGiven)
{
    std::vector<FitInput> curves;
    for (int peaks = 1; peaks <= 9; ++peaks)
        curves.push_back(referenceCurve(peaks, false));
    curves.push_back(referenceCurve(5, true));
    if (countGiven) {
        // The counts the curves were made with.
        for (std::size_t k = 0; k < curves.size(); ++k)
            curves[k].peakCount = k == 9 ? 5 : static_cast<int>(k) + 1;
    }
    return curves;
}

void tenCurvesFitted(benchmark::State& state)
{
    const bool countGiven = state.range(0) != 0;
    const auto threads = static_cast<unsigned>(state.range(1));
    const std::vector<FitInput> curves = tenCurves(countGiven);
    double worstFom = 0;
    int wrongCounts = 0;
    for (auto _ : state) {
        const std::vector<FitOutcome> out = fitMany(curves, threads);
        worstFom = 0;
        wrongCounts = 0;
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (!out[k].result) {
                state.SkipWithError(out[k].error.c_str());
                return;
            }
            worstFom = std::fmax(worstFom, out[k].result->fom);
            const std::size_t expected = k == 9 ? 5 : k + 1;
            wrongCounts += out[k].result->peaks.size() != expected;
        }
    }
    state.counters["worst_FOM_%"] = worstFom;
    state.counters["wrong_counts"] = wrongCounts;
}
BENCHMARK(tenCurvesFitted)
    ->ArgNames({"count_given", "threads"})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond);

// Five first-order peaks (as the reference curves' fifth) on 10⁵ points of 280…580 K, with
// Gaussian noise of 1% of the maximum (range(1) = 0) or of the signal (1), from a fixed
// seed: the whole fit, the peak count given or chosen, and the count it came back with.
void hundredThousandPointsFitted(benchmark::State& state)
{
    const bool countGiven = state.range(0) != 0;
    const bool relative = state.range(1) != 0;
    FitInput in;
    const double T0 = 280;
    const std::size_t n = 100000;
    for (std::size_t i = 0; i < n; ++i)
        in.T.push_back(T0 + 300.0 * static_cast<double>(i + 1) / n);
    in.I.assign(n, 0.0);
    for (int k = 0; k < 5; ++k) {
        const PeakCurve<double> peak(PeakModel::FirstOrder, 320 + (k + 0.5) * 48.0,
                                     0.3 + 0.7 * std::fabs(std::sin(1.0 + 2.0 * k)), 0.9 + 0.12 * k,
                                     0, T0, kEvTool);
        for (std::size_t i = 0; i < n; ++i)
            in.I[i] += peak.value(in.T[i]);
    }
    double top = 0;
    for (double v : in.I)
        top = std::fmax(top, v);
    std::mt19937_64 random(21);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (double& v : in.I)
        v += 0.01 * (relative ? v : top) * gauss(random);
    in.T0 = T0;
    if (countGiven)
        in.peakCount = 5;
    for (auto _ : state) {
        const FitResult r = fitCurve(in);
        benchmark::DoNotOptimize(r.fom);
        state.counters["peaks"] = static_cast<double>(r.peaks.size());
        state.counters["FOM_%"] = r.fom;
    }
}
BENCHMARK(hundredThousandPointsFitted)
    ->ArgNames({"count_given", "relative_noise"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The largest resident size of the process, MB.
double maxResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// One peak sampled 10⁶ times (its own data 16 MB), the count chosen: the process's high
// water mark after the fit (run first, so that nothing else has raised it).
void millionPointsFitted(benchmark::State& state)
{
    FitInput in;
    const double T0 = 250;
    in.T.resize(1000000);
    in.I.resize(in.T.size());
    const PeakCurve<double> peak(PeakModel::FirstOrder, 380, 1e-9, 1.1, 0, T0, kEvTool);
    for (std::size_t i = 0; i < in.T.size(); ++i) {
        in.T[i] = T0 + 2e-4 * static_cast<double>(i + 1);
        in.I[i] = peak.value(in.T[i]);
    }
    in.T0 = T0;
    const double before = maxResidentMegabytes();
    for (auto _ : state) {
        const FitResult r = fitCurve(in);
        benchmark::DoNotOptimize(r.fom);
        state.counters["peaks"] = static_cast<double>(r.peaks.size());
        state.counters["Et_rel_error"] = std::fabs(r.peaks.at(0).Et.value / 1.1 - 1);
    }
    state.counters["maxRSS_MB"] = maxResidentMegabytes();
    state.counters["maxRSS_before_MB"] = before;
}
BENCHMARK(millionPointsFitted)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two overlapping peaks from the calculator's exact integral (0.8 eV, 1e8 Hz, 10e12 and
// 0.9 eV, 1e8 Hz, 6e12 per cm²; 200…450 K at 1 K/min), plus Gaussian noise of 1% of the
// maximum (fixed seed), fitted a few hundred times: the share of trials whose true Et, ν
// and Nt lie within 3 reported standard errors, for every peak.
std::vector<double> exactSum()
{
    std::vector<double> I;
    const char* traps[][3] = {{"0.8", "1e8", "10e12"}, {"0.9", "1e8", "6e12"}};
    for (const auto& trap : traps) {
        tsc::ParameterTexts t = tsc::initialParameterTexts();
        t.Edit1 = "450";
        t.Edit4 = trap[0];
        t.Edit5 = trap[1];
        t.Edit6 = "1";
        t.Edit8 = trap[2];
        t.Edit9 = "200";
        tsc::CalculationState s;
        tsc::readParameters(s, t, ".");
        std::size_t i = 0;
        const bool first = I.empty();
        tsc::computeExactCurve(
            s,
            [&](const tsc::CurvePoint& p) {
                if (first)
                    I.push_back(p.Current);
                else
                    I[i++] += p.Current;
            },
            {});
    }
    return I;
}

void noisyCoverage(benchmark::State& state)
{
    const int trials = static_cast<int>(state.range(0));
    const std::vector<double> exact = exactSum();
    double top = 0;
    for (double v : exact)
        top = std::fmax(top, v);
    const double trueEt[] = {0.8, 0.9}, trueNu[] = {1e8, 1e8}, trueNt[] = {10e12, 6e12};
    int etIn = 0, nuIn = 0, ntIn = 0, fitted = 0, wrongCount = 0;
    for (auto _ : state) {
        std::mt19937_64 random(12345);
        std::normal_distribution<double> noise(0.0, 0.01 * top);
        for (int t = 0; t < trials; ++t) {
            FitInput in;
            for (std::size_t i = 0; i < exact.size(); ++i) {
                in.T.push_back(200.0 + static_cast<double>(i));
                in.I.push_back(exact[i] + noise(random));
            }
            in.betaKPerMin = 1;
            in.areaCm2 = 1;
            in.T0 = 200;
            in.peakCount = 2;
            const FitResult r = fitCurve(in);
            ++fitted;
            if (r.peaks.size() != 2) {
                ++wrongCount;
                continue;
            }
            bool et = true, nu = true, nt = true;
            for (int p = 0; p < 2; ++p) {
                const PeakResult& k = r.peaks[static_cast<std::size_t>(p)];
                et = et && std::fabs(k.Et.value - trueEt[p]) <= 3 * k.Et.error;
                nu = nu && std::fabs(k.nu->value - trueNu[p]) <= 3 * k.nu->error;
                nt = nt && std::fabs(k.Nt->value - trueNt[p]) <= 3 * k.Nt->error;
            }
            etIn += et;
            nuIn += nu;
            ntIn += nt;
        }
    }
    state.counters["Et_within_3se"] = static_cast<double>(etIn) / fitted;
    state.counters["nu_within_3se"] = static_cast<double>(nuIn) / fitted;
    state.counters["Nt_within_3se"] = static_cast<double>(ntIn) / fitted;
    state.counters["wrong_counts"] = wrongCount;
}
BENCHMARK(noisyCoverage)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

// The model of referenceCurve(9, false) at its readings, peak by peak, as each solver step
// evaluates it: with the derivatives (state.range(0) = 1) or the values alone. Items: a
// peak at one reading.
void ninePeaksEvaluated(benchmark::State& state)
{
    const FitInput in = referenceCurve(9, false);
    CurveData data;
    data.T = in.T;
    data.y = in.I;
    data.w.assign(in.T.size(), 1.0);
    CurveLayout layout;
    layout.models.assign(9, PeakModel::FirstOrder);
    layout.T0 = *in.T0;
    layout.kEv = kEvTool;
    std::vector<double> theta;
    for (int k = 0; k < 9; ++k)
        theta.insert(theta.end(), {320 + (k + 0.5) * 240.0 / 9, 1.0, 0.9 + 0.12 * k, 1.0});
    const bool derivatives = state.range(0) != 0;
    std::vector<double> values(data.size()), jacobian(kPeakParameters * data.size());
    for (auto _ : state) {
        for (int k = 0; k < 9; ++k)
            peakContribution(layout, data, k, &theta[static_cast<std::size_t>(kPeakParameters * k)],
                             values.data(), derivatives ? jacobian.data() : nullptr);
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(jacobian.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 9 * data.size()));
}
BENCHMARK(ninePeaksEvaluated)->Arg(1)->Arg(0);

// x = E/kT over a fit's range: 0.5…2 eV on 250…600 K, 10 to 93.
std::vector<double> fitArguments()
{
    std::vector<double> x;
    for (int i = 0; i < 4096; ++i)
        x.push_back(10 + 83.0 * i / 4096);
    return x;
}

void scaledE2Evaluated(benchmark::State& state)
{
    const std::vector<double> x = fitArguments();
    for (auto _ : state)
        for (double v : x)
            benchmark::DoNotOptimize(scaledE2(v));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.size()));
}
BENCHMARK(scaledE2Evaluated);

void boostE2Evaluated(benchmark::State& state)
{
    const std::vector<double> x = fitArguments();
    for (auto _ : state)
        for (double v : x)
            benchmark::DoNotOptimize(boost::math::expint(2, v));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.size()));
}
BENCHMARK(boostE2Evaluated);

} // namespace
