// The series fit's figures: four curves of 251 points with three overlapping peaks at
// 1 … 16 K/min fitted together (the time of the whole fit and of the series stage alone);
// and on series with 1 % noise (fixed seed) the coverage of the shared Et and ν by three
// reported standard errors and how much smaller the shared Et's error is than a single
// curve's, for two and three overlapping peaks of first and general order.

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "fit/GlobalFit.h"
#include "fit/PeakModel.h"
#include "fit/SeriesPeak.h"

namespace {

using namespace tsc::fit;

const double kEvTool = 1.38e-23 / 1.602e-19;

struct Trap {
    double E, logNu, charge; // eV, ln(ν/Hz), area/β′ (signal·s)
};

// Four rates spread evenly in ln β from 1 to 16 K/min.
const double kRates[] = {1, 2.52, 6.35, 16};

// The two or three traps: overlapping at every rate (their Tm 28–45 K apart; 369, 413 and 442 K at 1 K/min).
std::vector<Trap> trapsOf(int peaks)
{
    std::vector<Trap> traps = {{0.80, std::log(1e8), 1.0}, {0.90, std::log(1e8), 0.7}, {1.05, std::log(1e9), 0.8}};
    traps.resize(static_cast<std::size_t>(peaks));
    return traps;
}

// One curve at `beta`, 250 … 550 K in 1.2 K steps, each trap with its charge at this rate.
FitInput curveOf(const std::vector<Trap>& traps, PeakModel model, double order, double beta,
                 double noise, std::mt19937_64& random)
{
    FitInput in;
    const double T0 = 250;
    for (int i = 0; i <= 250; ++i)
        in.T.push_back(T0 + 1.2 * i);
    in.I.assign(in.T.size(), 0.0);
    for (const Trap& t : traps) {
        const double betaSec = beta / 60;
        const double Tm = maximumTemperature(model, t.E, t.logNu - std::log(betaSec), order, T0, kEvTool);
        const PeakCurve<double> unit(model, Tm, 1.0, t.E, order, T0, kEvTool);
        const PeakCurve<double> peak(model, Tm, t.charge * betaSec / unit.area(), t.E, order, T0, kEvTool);
        for (std::size_t i = 0; i < in.T.size(); ++i)
            in.I[i] += peak.value(in.T[i]);
    }
    double top = 0;
    for (double v : in.I)
        top = std::fmax(top, v);
    std::normal_distribution<double> gauss(0.0, noise * top);
    if (noise > 0)
        for (double& v : in.I)
            v += gauss(random);
    in.betaKPerMin = beta;
    in.T0 = T0;
    in.model = model;
    in.automaticBackground = false;
    return in;
}

SeriesInput seriesOf(int peaks, PeakModel model, double order, double noise, std::mt19937_64& random,
                     bool countGiven)
{
    SeriesInput in;
    const std::vector<Trap> traps = trapsOf(peaks);
    for (double beta : kRates)
        in.curves.push_back(curveOf(traps, model, order, beta, noise, random));
    if (countGiven)
        in.peakCount = peaks;
    return in;
}

// Four curves × 251 points × 3 peaks, the count chosen (arg 0) or given (arg 1).
void fourCurvesFitted(benchmark::State& state)
{
    std::mt19937_64 random(7);
    const SeriesInput in = seriesOf(3, PeakModel::FirstOrder, 1, 0.01, random, state.range(0) != 0);
    double seriesStage = 0, fom = 0;
    int peaks = 0;
    for (auto _ : state) {
        const SeriesResult r = fitSeries(in);
        seriesStage = r.seconds - r.singleSeconds;
        fom = r.fom;
        peaks = static_cast<int>(r.peaks.size());
    }
    state.counters["series_stage_s"] = seriesStage;
    state.counters["joint_fom"] = fom;
    state.counters["peaks"] = peaks;
}
BENCHMARK(fourCurvesFitted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A few hundred series per case: each is four single fits and the series fit.
constexpr int kTrials = 200;

// args: trials, peaks, model (0 first order, 1 general order b = 1.5).
void seriesCoverage(benchmark::State& state)
{
    const int trials = static_cast<int>(state.range(0));
    const int peaks = static_cast<int>(state.range(1));
    const PeakModel model = state.range(2) ? PeakModel::GeneralOrder : PeakModel::FirstOrder;
    const double order = state.range(2) ? 1.5 : 1;
    const std::vector<Trap> traps = trapsOf(peaks);
    int etIn = 0, nuIn = 0, fitted = 0, failed = 0;
    double sharedError = 0, singleError = 0;
    for (auto _ : state) {
        std::mt19937_64 random(12345);
        for (int t = 0; t < trials; ++t) {
            const SeriesInput in = seriesOf(peaks, model, order, 0.01, random, true);
            SeriesResult r;
            try {
                r = fitSeries(in);
            } catch (const FitError&) {
                ++failed;
                continue;
            }
            ++fitted;
            bool et = true, nu = true;
            for (int p = 0; p < peaks; ++p) {
                const SeriesPeak& k = r.peaks[static_cast<std::size_t>(p)];
                const Trap& truth = traps[static_cast<std::size_t>(p)];
                et = et && std::fabs(k.Et.value - truth.E) <= 3 * k.Et.error;
                nu = nu && std::fabs(k.logNu.value - truth.logNu) <= 3 * k.logNu.error;
                double single = 0;
                for (const FitResult& s : r.singles)
                    single += s.peaks[static_cast<std::size_t>(p)].Et.error / static_cast<double>(r.singles.size());
                if (std::isfinite(single) && std::isfinite(k.Et.error)) {
                    sharedError += k.Et.error;
                    singleError += single;
                }
            }
            etIn += et;
            nuIn += nu;
        }
    }
    state.counters["Et_within_3se"] = static_cast<double>(etIn) / fitted;
    state.counters["nu_within_3se"] = static_cast<double>(nuIn) / fitted;
    state.counters["single_over_shared_Et_error"] = singleError / sharedError;
    state.counters["failed"] = failed;
}
BENCHMARK(seriesCoverage)
    ->Args({kTrials, 2, 0})
    ->Args({kTrials, 3, 0})
    ->Args({kTrials, 2, 1})
    ->Args({kTrials, 3, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
