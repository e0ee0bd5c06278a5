#include "FitChartData.h"

namespace tsc::fitchart {

std::vector<double> residuals(const FitChartData& data)
{
    std::vector<double> r;
    if (data.fitted.size() != data.I.size())
        return r;
    r.reserve(data.I.size());
    for (std::size_t i = 0; i < data.I.size(); ++i)
        r.push_back(data.I[i] - data.fitted[i]);
    return r;
}

} // namespace tsc::fitchart
