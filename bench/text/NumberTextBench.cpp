// The listing's number texts on the dense run (β 0.001 K/min, 200,001 points): numbers
// per second for the allocation-free writer and the string functions, and whole listings
// with the calculation.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/Calculation.h"
#include "platform/EighteenDigits.h"
#include "output/ListingBlockWriter.h"
#include "output/ListingLine.h"
#include "output/ShortestNumber.h"
#include "platform/FloatToStr.h"

namespace {

// Only the rate differs from the initial texts. The temperature step equals Beta, so 200 to 400 K
// gives a StepLimit of (400 − 200) / 0.001 = 200000, and the index runs from 0 to 200000
// inclusive. The double nearest 0.001 lies slightly above it, and rounding the quotient to double
// brings it back to exactly 200000, which keeps the last point.
tsc::ParameterTexts denseTexts()
{
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit6 = "0.001";
    return texts;
}

// The curve is computed on the first call and kept until the program ends, so the returned
// reference stays valid. Callers fetch it before their timing loop, which keeps the calculation
// out of their figures.
const std::vector<tsc::CurvePoint>& densePoints()
{
    static const std::vector<tsc::CurvePoint> points = [] {
        std::vector<tsc::CurvePoint> p;
        tsc::CalculationState state;
        tsc::readParameters(state, denseTexts(), ".");
        // The empty last argument means no overflow notifier; computeCurve tests it before
        // calling.
        tsc::computeCurve(state, [&](const tsc::CurvePoint& point) { p.push_back(point); }, {});
        return p;
    }();
    return points;
}

std::vector<double> denseValues(bool currents)
{
    std::vector<double> values;
    for (const tsc::CurvePoint& p : densePoints())
        values.push_back(currents ? p.Current : p.Temp);
    return values;
}

// Call it after the timing loop, with the number of values one iteration converts: the total is
// iterations × count, from which the library derives the rate.
void perNumber(benchmark::State& bench, std::size_t count)
{
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * count));
}

void writerText(benchmark::State& bench, bool currents)
{
    const std::vector<double> values = denseValues(currents);
    char buffer[64];
    for (auto _ : bench)
        for (double v : values) {
            benchmark::DoNotOptimize(tsc::writeFloatText(buffer, v, "."));
            // The text lands in a buffer that is overwritten for the next value and never read
            // here; the clobber makes the compiler treat those bytes as observed, so the writes
            // stay.
            benchmark::ClobberMemory();
        }
    perNumber(bench, values.size());
}

void eighteenDigitsOnly(benchmark::State& bench, bool currents)
{
    // Filtering happens before the loop, and the rate below counts the kept values only.
    std::vector<double> values;
    for (double v : denseValues(currents))
        if (v > 0)
            values.push_back(v); // eighteenDigits takes positive values only
    for (auto _ : bench)
        for (double v : values)
            benchmark::DoNotOptimize(tsc::eighteenDigits(v));
    perNumber(bench, values.size());
}

// Takes the same values and separator as writerText, so the two rates compare directly.
void stringText(benchmark::State& bench, bool currents)
{
    const std::vector<double> values = denseValues(currents);
    for (auto _ : bench)
        for (double v : values)
            benchmark::DoNotOptimize(tsc::FloatToStr(v, "."));
    perNumber(bench, values.size());
}

void writerShortest(benchmark::State& bench, bool currents)
{
    const std::vector<double> values = denseValues(currents);
    char buffer[64];
    for (auto _ : bench)
        for (double v : values) {
            benchmark::DoNotOptimize(tsc::writeShortestText(buffer, v, "."));
            benchmark::ClobberMemory();
        }
    perNumber(bench, values.size());
}

// The listing's lines, CR LF included, of points already computed.
void writerLines(benchmark::State& bench)
{
    const std::vector<tsc::CurvePoint>& points = densePoints();
    std::size_t bytes = 0;
    for (auto _ : bench) {
        tsc::ListingBlockWriter writer(".", false, [&](std::string_view b) { bytes += b.size(); });
        for (const tsc::CurvePoint& p : points)
            writer.add(p);
        // Flushing inside the loop charges the lines still held by the writer to this iteration.
        writer.flush();
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * points.size()));
    benchmark::DoNotOptimize(bytes);
}

void stringLines(benchmark::State& bench)
{
    const std::vector<tsc::CurvePoint>& points = densePoints();
    for (auto _ : bench) {
        // The string starts empty with nothing reserved, so its growth is part of the measured
        // time.
        std::string text;
        for (const tsc::CurvePoint& p : points) {
            text += tsc::listingLine(p, ".");
            text += tsc::kLineEnd;
        }
        benchmark::DoNotOptimize(text.data());
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * points.size()));
}

// The calculation alone, and with the listing's lines written as tsccurve writes them.
void denseRun(benchmark::State& bench, bool lines)
{
    // Parsing the texts is timed too, in both cases. Without lines the writer is still made and
    // flushed empty, so the difference between the two cases is the cost of the lines.
    for (auto _ : bench) {
        tsc::CalculationState state;
        tsc::readParameters(state, denseTexts(), ".");
        std::size_t bytes = 0;
        double last = 0;
        tsc::ListingBlockWriter writer(".", false, [&](std::string_view b) { bytes += b.size(); });
        tsc::computeCurve(
            state,
            [&](const tsc::CurvePoint& p) {
                if (lines)
                    writer.add(p);
                else
                    last = p.Current;
            },
            {});
        writer.flush();
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(last);
    }
}

BENCHMARK_CAPTURE(writerText, currents, true);
BENCHMARK_CAPTURE(writerText, temperatures, false);
BENCHMARK_CAPTURE(eighteenDigitsOnly, currents, true);
BENCHMARK_CAPTURE(stringText, currents, true);
BENCHMARK_CAPTURE(stringText, temperatures, false);
BENCHMARK_CAPTURE(writerShortest, currents, true);
BENCHMARK(writerLines)->Unit(benchmark::kMillisecond);
BENCHMARK(stringLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(denseRun, calculation, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(denseRun, with_lines, true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
