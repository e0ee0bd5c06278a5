#include "TstopAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tsc::fit {

namespace {

// A maximum lower than this share of the tallest is passed over: on the linear plot the
// Tm–Tstop method is read from it is a pixel or two high, and the fit of a noiseless
// curve may keep the remnant of a trap the preheat has all but emptied.
constexpr double kFaintestMaximum = 0.01;

// Readings where the remnants below the first remaining peak give more than this share of
// the fitted peaks are left out of its initial rise: ln I there is theirs by more than 0.01.
constexpr double kRemnantShare = 0.01;

void checkCurve(const TstopCurve& c, std::size_t index)
{
    const std::string which = "Tstop curve " + std::to_string(index + 1) + ": ";
    if (!(std::isfinite(c.Tstop) && c.Tstop > 0))
        throw FitError(which + "Tstop must be a temperature above 0 K");
    if (!c.input || !c.fit)
        throw FitError(which + "no readings or fit");
    if (c.fit->peaks.empty() || c.fit->components.size() != c.fit->peaks.size())
        throw FitError(which + "the fit has no peaks");
    const std::size_t n = c.input->T.size();
    if (n == 0 || c.input->I.size() != n)
        throw FitError(which + "the readings and the signal differ in length");
    for (const std::vector<double>& component : c.fit->components)
        if (component.size() != n)
            throw FitError(which + "the fit's peaks were not drawn at the readings");
    if (!c.fit->backgroundCurve.empty() && c.fit->backgroundCurve.size() != n)
        throw FitError(which + "the fit's background was not drawn at the readings");
}

// The readings in rising temperature; a reading that falls below the one before (a
// thermometer's jitter, kept by the import) takes its place in that order.
std::vector<std::size_t> risingOrder(const std::vector<double>& T)
{
    std::vector<std::size_t> order(T.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&T](std::size_t a, std::size_t b) { return T[a] < T[b]; });
    return order;
}

// The position in `order` of the first maximum of the peaks' sum that is not faint.
std::size_t firstMaximum(const std::vector<double>& sum, const std::vector<std::size_t>& order)
{
    const std::size_t n = order.size();
    std::vector<std::size_t> maxima;
    for (std::size_t j = 0; j < n; ++j) {
        const double s = sum[order[j]];
        const bool aboveLeft = j == 0 || s > sum[order[j - 1]];
        const bool notBelowRight = j + 1 == n || s >= sum[order[j + 1]];
        if (aboveLeft && notBelowRight && s > 0)
            maxima.push_back(j);
    }
    if (maxima.empty())
        return 0;
    double tallest = 0;
    for (std::size_t j : maxima)
        tallest = std::max(tallest, sum[order[j]]);
    for (std::size_t j : maxima)
        if (sum[order[j]] >= kFaintestMaximum * tallest)
            return j;
    return maxima.front();
}

TstopRow rowOf(const TstopCurve& c, std::size_t index, const Constants& constants, double fraction)
{
    const FitInput& in = *c.input;
    const FitResult& fit = *c.fit;
    const std::size_t n = in.T.size();
    std::vector<double> sum(n, 0.0);
    for (const std::vector<double>& component : fit.components)
        for (std::size_t i = 0; i < n; ++i)
            sum[i] += component[i];
    const std::vector<std::size_t> order = risingOrder(in.T);
    const std::size_t top = firstMaximum(sum, order);
    const std::size_t at = order[top];

    TstopRow row;
    row.curve = index;
    row.Tstop = c.Tstop;
    std::size_t peak = 0;
    for (std::size_t p = 1; p < fit.components.size(); ++p)
        if (fit.components[p][at] > fit.components[peak][at])
            peak = p;
    row.peak = static_cast<int>(peak);
    row.Tm = fit.peaks[peak].Tm;

    // The low side up to the maximum, from where the peaks below the first remaining one
    // (remnants passed over) have faded, the background taken off; a temperature read
    // twice keeps its first reading, as the line needs rising temperatures.
    std::vector<double> below(n, 0.0);
    for (std::size_t p = 0; p < fit.peaks.size(); ++p)
        if (fit.peaks[p].Tm.value < row.Tm.value)
            for (std::size_t i = 0; i < n; ++i)
                below[i] += fit.components[p][i];
    std::size_t from = top;
    while (from > 0 && sum[order[from - 1]] <= sum[order[from]] &&
           below[order[from - 1]] <= kRemnantShare * sum[order[from - 1]])
        --from;
    Curve low;
    for (std::size_t j = from; j <= top; ++j) {
        const std::size_t i = order[j];
        if (!low.T.empty() && !(in.T[i] > low.T.back()))
            continue;
        low.T.push_back(in.T[i]);
        low.I.push_back(in.I[i] - (fit.backgroundCurve.empty() ? 0.0 : fit.backgroundCurve[i]));
    }
    try {
        row.rise = initialRise(low, constants, fraction);
    } catch (const FitError& e) {
        row.rise = InitialRiseResult{};
        row.riseNote = e.what();
    }
    return row;
}

} // namespace

std::vector<TstopRow> tstopAnalysis(const std::vector<TstopCurve>& curves, const Constants& constants, double fraction)
{
    std::vector<TstopRow> rows;
    rows.reserve(curves.size());
    for (std::size_t k = 0; k < curves.size(); ++k) {
        checkCurve(curves[k], k);
        rows.push_back(rowOf(curves[k], k, constants, fraction));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TstopRow& a, const TstopRow& b) { return a.Tstop < b.Tstop; });
    return rows;
}

} // namespace tsc::fit
