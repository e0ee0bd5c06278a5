#include "Methods.h"

namespace tsc::fit {

InitialRiseResult initialRise(const Curve&, const Constants&, double)
{
    return {};
}

PeakShapeResult peakShapeEnergies(const Curve&, const Constants&)
{
    return {};
}

HeatingRateResult heatingRateMethod(const std::vector<Curve>&, const std::vector<double>&,
                                    const Constants&)
{
    return {};
}

} // namespace tsc::fit
