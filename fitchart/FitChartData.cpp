#include "FitChartData.h"

namespace tsc::fitchart {

std::string signalTitle(const std::string& name, const std::string& unit)
{
    const std::string shownName = name.empty() ? "信号" : name;
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    // A column named after its unit ("counts") says it once.
    if (!name.empty() && lower(unit) == lower(name))
        return shownName;
    const std::string shownUnit = unit.empty() || unit == "arbitrary" ? "任意単位" : unit;
    return shownName + " (" + shownUnit + ")";
}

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
