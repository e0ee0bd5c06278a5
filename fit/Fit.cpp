#include "Fit.h"

namespace tsc::fit {

FitResult fitCurve(const FitInput& input)
{
    if (input.T.size() != input.I.size())
        throw FitError("the temperatures and the signal differ in length");
    FitResult result;
    result.constants = constantsOf(input.constants);
    result.channel = input.channel;
    result.betaKPerMin = input.betaKPerMin;
    result.T0 = input.T0 ? *input.T0 : (input.T.empty() ? kNotAvailable : input.T.front());
    result.fitted.assign(input.T.size(), 0.0);
    result.backgroundCurve.assign(input.T.size(), 0.0);
    return result;
}

std::vector<FitOutcome> fitMany(const std::vector<FitInput>& inputs, unsigned /*threads*/,
                                const FitProgress& progress)
{
    std::vector<FitOutcome> outcomes(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        try {
            outcomes[i].result = fitCurve(inputs[i]);
        } catch (const FitError& e) {
            outcomes[i].error = e.what();
        }
        if (progress)
            progress(i + 1, inputs.size());
    }
    return outcomes;
}

} // namespace tsc::fit
