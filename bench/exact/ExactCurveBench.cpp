// The dense run, β 0.001 K/min from 200 K to 400 K: 200,001 points, through the 0.1 K
// sum and through the exact integral. The points are consumed by summing the currents,
// or, in the listing cases, made into the listing lines tsccurve writes.

#include <benchmark/benchmark.h>

#include "calc/Calculation.h"
#include "calc/ExactCurve.h"
#include "output/ListingLine.h"

namespace {

// Computation is deduced as a function pointer, so the sum and the exact integral share this loop.
// β sets the density: "0.001" gives 200,001 points from 200 K to 400 K, "2" gives 200 / 2 + 1 =
// 101.
template <class Computation>
void runDense(benchmark::State& state, Computation compute, const char* beta)
{
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit6 = beta;
    // Added up over all iterations, because SetItemsProcessed takes the total and the rate is
    // derived from it. At 200,001 points a run, 32 bits would overflow after about 21,000
    // iterations.
    std::uint64_t points = 0;
    for (auto _ : state) {
        tsc::CalculationState s;
        tsc::readParameters(s, texts, ".");
        // Adding up the currents makes each point count toward a result that DoNotOptimize then
        // keeps alive.
        double total = 0;
        points += compute(s, [&](const tsc::CurvePoint& p) { total += p.Current; }, {}).points;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(points));
}

// Times the making of the lines along with the computation. The string starts empty in each
// iteration, so its growth to 200,001 lines is timed too.
template <class Computation>
void listDense(benchmark::State& state, Computation compute)
{
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit6 = "0.001";
    for (auto _ : state) {
        tsc::CalculationState s;
        tsc::readParameters(s, texts, ".");
        std::string listing;
        compute(
            s,
            [&](const tsc::CurvePoint& p) {
                listing += tsc::listingLine(p, ".");
                listing += tsc::kLineEnd;
            },
            {});
        benchmark::DoNotOptimize(listing.data());
    }
}

void sumDenseListing(benchmark::State& state)
{
    listDense(state, tsc::computeCurve);
}

void exactDenseListing(benchmark::State& state)
{
    listDense(state, tsc::computeExactCurve);
}

void sumDense(benchmark::State& state)
{
    runDense(state, tsc::computeCurve, "0.001");
}

void exactDense(benchmark::State& state)
{
    runDense(state, tsc::computeExactCurve, "0.001");
}

void sumDefault(benchmark::State& state)
{
    runDense(state, tsc::computeCurve, "2");
}

void exactDefault(benchmark::State& state)
{
    runDense(state, tsc::computeExactCurve, "2");
}

} // namespace

BENCHMARK(sumDense)->Unit(benchmark::kMillisecond);
BENCHMARK(exactDense)->Unit(benchmark::kMillisecond);
BENCHMARK(sumDenseListing)->Unit(benchmark::kMillisecond);
BENCHMARK(exactDenseListing)->Unit(benchmark::kMillisecond);
// With 101 points instead of 200,001 a run hands over about 2000 times fewer points, hence
// microseconds.
BENCHMARK(sumDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(exactDefault)->Unit(benchmark::kMicrosecond);
