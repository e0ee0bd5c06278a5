// Reading a table of 10^6 rows, as tsccurve prints it under a locale with a decimal comma
// ("200       1,09217606917006E-18" CR LF) and as a CSV with a header. Besides the time,
// each benchmark reports the peak resident memory of the process (peak_MB) and how much
// reading raised it (read_MB): the table is read through a fixed buffer, so what stays
// is the two columns of doubles.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "fitio/CurveImport.h"

namespace {

constexpr int kRows = 1000000;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The file is written line by line, so that making it raises no peak.
std::string makeTable(const char* name, bool csv)
{
    const std::string path = std::string("/tmp/tsc-fitio-bench-") + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (csv)
        std::fputs("T (K),I (A)\n", out);
    for (int i = 0; i < kRows; ++i) {
        const double t = 200 + i * 0.0002;
        const double current = 1.09217606917006e-18 * (1 + (i % 977) * 1e-3);
        if (csv) {
            std::fprintf(out, "%.4f,%.15g\n", t, current);
        } else {
            char line[64];
            std::snprintf(line, sizeof line, "%.4f       %.14E\r\n", t, current);
            for (char* c = line; *c; ++c)
                if (*c == '.')
                    *c = ',';
            std::fputs(line, out);
        }
    }
    std::fclose(out);
    return path;
}

void readTable(benchmark::State& state, bool csv)
{
    const std::string path = makeTable(csv ? "table.csv" : "listing.txt", csv);
    const double before = peakMegabytes();
    for (auto _ : state) {
        tsc::fitio::MeasuredCurve curve = tsc::fitio::importCurve(path);
        if (curve.temperature.size() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(curve.signal.data());
    }
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["read_MB"] = peakMegabytes() - before;
    std::remove(path.c_str());
}

void BM_ReadListingMillionRows(benchmark::State& state) { readTable(state, false); }
void BM_ReadCsvMillionRows(benchmark::State& state) { readTable(state, true); }

} // namespace

BENCHMARK(BM_ReadListingMillionRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsvMillionRows)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
