// Writes, for the runs of ExactRuns.h, the double members the exact currents depend on
// and the output temperatures of the sampled points, as hex floats, for
// fixtures/make_exact_currents.py. With --all every point is written.
//   run default 0x1.7d9b5d5c1ee2fp-63 0x1.0b0b8e8cc5a7ap-76 …
//   point default 0 0x1.9p+7

#include <cstdio>
#include <cstring>

#include "ExactRuns.h"
#include "calc/ExactCurve.h"

int main(int argc, char** argv)
{
    const bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    for (const auto& run : tsc::testing::exactRuns()) {
        tsc::CalculationState s;
        tsc::readParameters(s, run.texts, ".");
        std::printf("run %s %a %a %a %a %a %a %a %a\n", run.name.c_str(), s.Et, s.Boltzmann, s.Nu,
                    s.BetaSec, s.Nt, s.S, s.ElemCharge, s.Ts);
        std::uint64_t index = 0;
        tsc::computeExactCurve(
            s,
            [&](const tsc::CurvePoint& p) {
                if (all || index % run.sampleEvery == 0)
                    std::printf("point %s %llu %a\n", run.name.c_str(),
                                static_cast<unsigned long long>(index), p.Temp);
                ++index;
            },
            {});
    }
}
