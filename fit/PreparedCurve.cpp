#include "PreparedCurve.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "PeakDictionary.h"
#include "OrderChoice.h"
#include "PeakLadder.h"
#include "PeakPruning.h"

namespace tsc::fit {

namespace {

// Above this many readings the starts are found, and the peak count chosen, on a curve of
// channel means this long; the final fit uses every reading.
constexpr std::size_t kCoarsePoints = 500;

std::vector<double> weightsOf(const std::vector<double>& y, Weighting weighting)
{
    double top = 0;
    for (double v : y)
        top = std::max(top, std::fabs(v));
    const double floor = 0.01 * top;
    std::vector<double> w(y.size(), 1.0);
    if (weighting == Weighting::Unweighted)
        return w;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double m = std::max(std::fabs(y[i]), floor);
        w[i] = weighting == Weighting::Poisson ? 1 / std::sqrt(m) : 1 / m;
    }
    return w;
}

// About kCoarsePoints readings: of channel means, the means over the channels' union; of
// points, every k-th, which the model fits as well as the whole (means of points would
// bias it by their curvature, and the final fit would have that to undo).
CurveData coarsen(const CurveData& data, Weighting weighting)
{
    if (data.size() <= kCoarsePoints)
        return data;
    CurveData c;
    const std::size_t per = (data.size() + kCoarsePoints - 1) / kCoarsePoints;
    const bool channels = !data.start.empty();
    for (std::size_t first = 0; first < data.size(); first += per) {
        const std::size_t last = std::min(data.size(), first + per);
        if (!channels) {
            c.T.push_back(data.T[first]);
            c.y.push_back(data.y[first]);
            continue;
        }
        double y = 0, width = 0;
        for (std::size_t i = first; i < last; ++i) {
            const double w = data.T[i] - data.start[i];
            y += data.y[i] * w;
            width += w;
        }
        c.y.push_back(y / width);
        c.start.push_back(data.start[first]);
        c.T.push_back(data.T[last - 1]);
    }
    c.w = weightsOf(c.y, weighting);
    return c;
}

// The noise's standard deviation at every reading, from the data alone: the median of
// the fourth differences' sizes around it (noise gives them √70 times its deviation; a
// peak's own shape adds almost nothing where it spans more than a few readings), over a
// window of about a twentieth of the curve, so that noise that grows with the signal is
// seen where it grows. The smallest is held at a twentieth of the largest: readings that
// were never measured that cleanly would otherwise outweigh the whole curve.
std::vector<double> noiseLevels(const std::vector<double>& y)
{
    const std::size_t n = y.size();
    if (n < 9) {
        double top = 0;
        for (double v : y)
            top = std::max(top, std::fabs(v));
        return std::vector<double>(n, std::max(top, 1e-300));
    }
    std::vector<double> d(n);
    for (std::size_t i = 2; i + 2 < n; ++i)
        d[i] = std::fabs(y[i - 2] - 4 * y[i - 1] + 6 * y[i] - 4 * y[i + 1] + y[i + 2]);
    d[0] = d[1] = d[2];
    d[n - 1] = d[n - 2] = d[n - 3];
    const std::size_t half = std::max<std::size_t>(6, n / 40);
    const double scale = 1 / (0.6745 * std::sqrt(70.0));
    std::vector<double> sigma(n), window;
    for (std::size_t i = 0; i < n; ++i) {
        const auto lo = static_cast<std::ptrdiff_t>(i > half ? i - half : 0);
        const auto hi = static_cast<std::ptrdiff_t>(std::min(n, i + half + 1));
        window.assign(d.begin() + lo, d.begin() + hi);
        const auto mid = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
        std::nth_element(window.begin(), mid, window.end());
        sigma[i] = *mid * scale;
    }
    const double largest = *std::max_element(sigma.begin(), sigma.end());
    const double floor = std::max(0.05 * largest, 1e-300);
    for (double& v : sigma)
        v = std::max(v, floor);
    return sigma;
}

// The peaks are looked for on about this many readings: the finder's smoothing is made
// for curves of a few hundred, and on more its window is too narrow for their noise.
constexpr std::size_t kStartPoints = 250;

} // namespace

// The curve the starts are found on: means of neighbouring readings (of their temperatures
// and their values) down to about kStartPoints; a peak's curvature over so few readings
// moves its top by far less than the fit moves it anyway.
CurveData startCurve(const CurveData& data)
{
    if (data.size() <= 2 * kStartPoints)
        return data;
    const std::size_t per = data.size() / kStartPoints;
    CurveData c;
    for (std::size_t first = 0; first + per <= data.size(); first += per) {
        double T = 0, y = 0;
        for (std::size_t i = first; i < first + per; ++i) {
            T += data.T[i];
            y += data.y[i];
        }
        c.T.push_back(T / static_cast<double>(per));
        c.y.push_back(y / static_cast<double>(per));
    }
    return c;
}

Prepared prepareCurve(const FitInput& in)
{
    Prepared p;
    p.input = &in;
    p.constants = constantsOf(in.constants);
    p.kEv = p.constants.boltzmann / p.constants.elemCharge;
    double top = 0;
    for (double v : in.I)
        top = std::max(top, std::fabs(v));
    p.yScale = top;
    // The fit's own stages (noise, starts, coarse curves) read the readings in rising
    // temperature; a thermometer that jitters only changes their order, which the sum of
    // squares does not see. The result is given in file order again.
    std::vector<std::size_t> order(in.T.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return in.T[a] < in.T[b]; });
    p.data.T.resize(in.T.size());
    p.data.y.resize(in.I.size());
    for (std::size_t i = 0; i < in.I.size(); ++i) {
        p.data.T[i] = in.T[order[i]];
        p.data.y[i] = in.I[order[i]] / top;
    }
    p.Tlo = p.data.T.front();
    p.Thi = p.data.T.back();
    p.span = p.Thi - p.Tlo;
    p.data.w = weightsOf(p.data.y, in.weighting);
    // Only readings out of order need a copy in file order.
    if (!std::is_sorted(order.begin(), order.end())) {
        p.fileData.T = in.T;
        p.fileData.y.resize(in.I.size());
        for (std::size_t i = 0; i < in.I.size(); ++i)
            p.fileData.y[i] = in.I[i] / top;
        p.fileData.w = weightsOf(p.fileData.y, in.weighting);
    }
    p.layout.channel = in.channel;
    p.layout.kEv = p.kEv;
    p.layout.background = in.background.kind;
    p.layout.T0 = p.Tlo;
    if (in.channel == ChannelMode::ChannelMean) {
        p.data.start.resize(in.T.size());
        p.data.start[0] = in.T[0] - (in.T[1] - in.T[0]);
        for (std::size_t i = 1; i < in.T.size(); ++i)
            p.data.start[i] = in.T[i - 1];
        p.layout.T0 = p.data.start[0];
        if (!p.fileData.T.empty())
            p.fileData.start = p.data.start;
    }
    if (in.T0)
        p.layout.T0 = *in.T0;
    p.layout.frame = backgroundFrame(p, in.background.kind);
    if (in.nuRange) {
        const double betaSec = in.betaKPerMin.value_or(kAssumedBetaKPerMin) / 60;
        p.logFrequencyLower = std::log(in.nuRange->lower / betaSec);
        p.logFrequencyUpper = std::log(in.nuRange->upper / betaSec);
    }
    p.coarse = coarsen(p.data, in.weighting);
    p.noise = noiseLevels(p.coarse.y);
    p.dictionaries = emptyDictionaryCache();
    p.chains = emptyChainCache();
    p.ladders = emptyLadderCache();
    p.orders = emptyOrderCache();
    return p;
}

BackgroundFrame backgroundFrame(const Prepared& p, BackgroundKind kind)
{
    BackgroundFrame frame;
    // An exponential rise is measured from the hottest reading, where it is largest.
    frame.Tref = kind == BackgroundKind::Exponential ? p.Thi : 0.5 * (p.Tlo + p.Thi);
    frame.span = p.span;
    return frame;
}

double noiseAt(const Prepared& p, double T)
{
    const auto at = std::lower_bound(p.coarse.T.begin(), p.coarse.T.end(), T) - p.coarse.T.begin();
    return p.noise[static_cast<std::size_t>(
        std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(p.coarse.size()) - 1))];
}

} // namespace tsc::fit
