/*
 * Prepares what the chart shows beyond the raw numbers: the wording of the signal axis, and the
 * point-by-point differences that both residuals() overloads take from one shared helper.
 */
#include "FitChartData.h"

namespace tsc::fitchart {

std::string signalTitle(const std::string& name, const std::string& unit)
{
    const std::string shownName = name.empty() ? "信号" : name;
    // ASCII letters alone are lowered, so the bytes of a UTF-8 name pass through unchanged.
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

namespace {

std::vector<double> difference(const std::vector<double>& measured, const std::vector<double>& fitted)
{
    std::vector<double> r;
    // An empty `fitted` ends here, as does any other difference in length, so the loop below stays
    // within both vectors.
    if (fitted.size() != measured.size())
        return r;
    r.reserve(measured.size());
    for (std::size_t i = 0; i < measured.size(); ++i)
        r.push_back(measured[i] - fitted[i]);
    return r;
}

} // namespace

std::vector<double> residuals(const FitChartData& data) { return difference(data.I, data.fitted); }

std::vector<double> residuals(const OverlayCurve& curve) { return difference(curve.I, curve.fitted); }

} // namespace tsc::fitchart
