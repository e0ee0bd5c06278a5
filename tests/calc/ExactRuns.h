#pragma once
// The four runs whose exact currents the fixture holds, and the points sampled from each.

#include <cstdint>
#include <string>
#include <vector>

#include "calc/Calculation.h"

namespace tsc::testing {

struct ExactRun {
    std::string name;
    ParameterTexts texts;
    std::uint64_t sampleEvery; // every n-th point goes into the fixture
};

// default (initial texts); et055 (Et 0.55 eV); dense (β 0.001 K/min, 200,001 points);
// wide (20 K to 2000 K at 1 K/min); falling (β −2 K/min down to 100 K); negative-et
// (Et −0.05 eV, Nu 1e-2 Hz).
std::vector<ExactRun> exactRuns();

} // namespace tsc::testing
