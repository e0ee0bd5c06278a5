#include "ExactRuns.h"

namespace tsc::testing {

std::vector<ExactRun> exactRuns()
{
    std::vector<ExactRun> runs;
    const ParameterTexts initial = initialParameterTexts();
    runs.push_back({"default", initial, 1});
    ExactRun et055{"et055", initial, 1};
    et055.texts.Edit4 = "0.55";
    runs.push_back(et055);
    ExactRun dense{"dense", initial, 997}; // a prime step, so the samples do not sit on the 0.1 K grid
    dense.texts.Edit6 = "0.001";
    runs.push_back(dense);
    ExactRun wide{"wide", initial, 7};
    wide.texts.Edit9 = "20";
    wide.texts.Edit1 = "2000";
    wide.texts.Edit6 = "1";
    runs.push_back(wide);
    ExactRun falling{"falling", initial, 1};
    falling.texts.Edit6 = "-2";
    falling.texts.Edit1 = "100";
    runs.push_back(falling);
    ExactRun negativeEt{"negative-et", initial, 1}; // a slow escape keeps the currents visible
    negativeEt.texts.Edit4 = "-0.05";
    negativeEt.texts.Edit5 = "1e-2";
    runs.push_back(negativeEt);
    return runs;
}

} // namespace tsc::testing
