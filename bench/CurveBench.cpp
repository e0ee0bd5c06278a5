// The carried sum against the literal steps (summing afresh from Ts at every point):
// time per run and exponentials evaluated, for the default run and a dense one.

#include <benchmark/benchmark.h>

#include "calc/Calculation.h"
#include "output/ListingLine.h"
#include "support/LiteralCurve.h"

namespace {

using Phase = tsc::CurveRunStats (*)(tsc::CalculationState&, const tsc::PointConsumer&,
                                     const tsc::ExpOverflowNotifier&);

tsc::ParameterTexts denseTexts()
{
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit6 = "0.01"; // 20,001 points
    return texts;
}

// Only the end temperature and the heating rate change; the start stays at 200 K and the points
// lie β kelvins apart. With "1000200" and "1" that gives 1,000,000 / 1 + 1 = 1,000,001 points.
tsc::ParameterTexts largeTexts(const char* te, const char* beta)
{
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit1 = te;
    texts.Edit6 = beta;
    return texts;
}

// Both phases are called through the same function pointer, so a carried and a literal run differ
// only in the computation. The texts are built before the loop and stay out of the timing; reading
// them into the state is timed.
void runCurve(benchmark::State& bench, Phase phase, const tsc::ParameterTexts& texts)
{
    tsc::CurveRunStats stats;
    for (auto _ : bench) {
        // A fresh state in each iteration keeps what one run leaves behind out of the next.
        tsc::CalculationState state;
        tsc::readParameters(state, texts, ".");
        double last = 0;
        // Overwritten, not added up, so the counters below describe a single run however many
        // iterations were made.
        stats = phase(state, [&](const tsc::CurvePoint& p) { last = p.Current; }, {});
        benchmark::DoNotOptimize(last);
    }
    bench.counters["exponentials"] = static_cast<double>(stats.exponentials);
    bench.counters["points"] = static_cast<double>(stats.points);
}

// The listing lines too, as tsccurve makes them.
void runListing(benchmark::State& bench, const tsc::ParameterTexts& texts)
{
    for (auto _ : bench) {
        tsc::CalculationState state;
        tsc::readParameters(state, texts, ".");
        std::string text;
        tsc::computeCurve(
            state,
            [&](const tsc::CurvePoint& p) {
                text += tsc::listingLine(p, ".");
                text += tsc::kLineEnd;
            },
            {});
        benchmark::DoNotOptimize(text.data());
    }
}

BENCHMARK_CAPTURE(runCurve, default_carried, tsc::computeCurve, tsc::initialParameterTexts());
BENCHMARK_CAPTURE(runCurve, default_literal, tsc::testing::literalCurve, tsc::initialParameterTexts());
BENCHMARK_CAPTURE(runCurve, dense_carried, tsc::computeCurve, denseTexts());
// Summing afresh in 0.1 K steps takes about 0.1 · i terms at point i, some 20 million over the
// 20,001 points, hence the single iteration.
BENCHMARK_CAPTURE(runCurve, dense_literal, tsc::testing::literalCurve, denseTexts())
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// The largest runs the limits accept: 1,000,001 points; 100,000,000 sum terms.
BENCHMARK_CAPTURE(runCurve, most_points_carried, tsc::computeCurve, largeTexts("1000200", "1"))
    ->Unit(benchmark::kMillisecond);
// 10,000,000 K at 1000 K per point is only 10,001 points, but 0.1 K steps make 100,000,000 terms
// of it.
BENCHMARK_CAPTURE(runCurve, most_terms_carried, tsc::computeCurve, largeTexts("10000200", "1000"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(runListing, most_points_listing, largeTexts("1000200", "1"))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
