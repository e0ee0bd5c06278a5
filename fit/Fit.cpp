#include "Fit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <random>
#include <sstream>
#include <thread>

#include <Eigen/Dense>
#include <ceres/jet.h>

#include "BackgroundModel.h"
#include "CurveModel.h"
#include "CurveSolver.h"
#include "FitFailure.h"
#include "PeakFinder.h"
#include "PeakModel.h"

namespace tsc::fit {

namespace {

constexpr int kMaxPeakCount = 15;
// Above this many readings the starts are found, and the peak count chosen, on a curve of
// channel means this long; the final fit uses every reading.
constexpr std::size_t kCoarsePoints = 2000;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Default bounds of the peak parameters (Tm's follow the data).
constexpr double kEtLower = 0.05, kEtUpper = 6;        // eV
constexpr double kImUpper = 10;                         // × the largest reading
constexpr double kOrderLowerGeneral = 1.0001, kOrderUpperGeneral = 4;
constexpr double kAlphaLower = 1e-4, kAlphaUpper = 1 - 1e-4;
constexpr double kRLowerBelow = 1e-4, kRUpperBelow = 1 - 1e-4;
constexpr double kRLowerAbove = 1 + 1e-4, kRUpperAbove = 100;

std::string number(double v)
{
    std::ostringstream s;
    s.precision(6);
    s << v;
    return s.str();
}

std::string peakLabel(int p)
{
    return "peak " + std::to_string(p + 1);
}

const char* const kPeakParameterNames[] = {"Tm", "Im", "Et", "order"};
const char* const kBackgroundParameterNames[] = {"A", "B", "C"};

// Everything about the input that the fits share.
struct Prepared {
    const FitInput* input = nullptr;
    Constants constants;
    double kEv = 0;
    double yScale = 1;
    double Tlo = 0, Thi = 0, span = 1;
    CurveLayout layout; // without its models
    CurveData data;
    CurveData coarse;
    std::vector<double> noise; // the coarse readings' noise, estimated from the data
    mutable FitProgressStep step; // where the fit is, for input->progress
};

struct Configuration {
    std::vector<PeakModel> models;
    ParameterBox box;
};

struct Trial {
    Configuration config;
    SolverSummary summary;
    double squares = kInf; // Σ (w·r)²
    int iterations = 0;
};

bool hasValue(const std::optional<double>& v)
{
    return v.has_value() && std::isfinite(*v);
}

void validate(const FitInput& in)
{
    if (in.T.size() != in.I.size())
        throw FitError("the temperatures and the signal differ in length (" +
                       std::to_string(in.T.size()) + " and " + std::to_string(in.I.size()) +
                       " values)");
    for (std::size_t i = 0; i < in.T.size(); ++i) {
        if (!std::isfinite(in.T[i]))
            throw FitError("temperature " + std::to_string(i + 1) + " is not a finite number");
        if (!std::isfinite(in.I[i]))
            throw FitError("signal value " + std::to_string(i + 1) + " is not a finite number");
        if (i > 0 && !(in.T[i] > in.T[i - 1]))
            throw FitError("temperatures must rise strictly: point " + std::to_string(i + 1) +
                           " (T = " + number(in.T[i]) + " K) follows " + number(in.T[i - 1]) +
                           " K");
    }
    if (in.T.size() < 2)
        throw FitError("too few points: " + std::to_string(in.T.size()));
    if (in.peakCount && (*in.peakCount < 1 || *in.peakCount > kMaxPeakCount))
        throw FitError("the peak count must be 1 to 15, not " + std::to_string(*in.peakCount));
    if (in.peaks.size() > static_cast<std::size_t>(kMaxPeakCount))
        throw FitError("at most 15 peaks");
    if (in.peakCount && in.peaks.size() > static_cast<std::size_t>(*in.peakCount))
        throw FitError("more peak set-ups (" + std::to_string(in.peaks.size()) +
                       ") than peaks (" + std::to_string(*in.peakCount) + ")");
    if (in.maxPeaks < 1 || in.maxPeaks > kMaxPeakCount)
        throw FitError("the largest peak count must be 1 to 15, not " + std::to_string(in.maxPeaks));
    if (in.betaKPerMin && !(*in.betaKPerMin > 0 && std::isfinite(*in.betaKPerMin)))
        throw FitError("the heating rate must be positive");
    if (in.areaCm2 && !(*in.areaCm2 > 0 && std::isfinite(*in.areaCm2)))
        throw FitError("the sample area must be positive");
    if (in.T0 && !(std::isfinite(*in.T0) && *in.T0 < in.T.back()))
        throw FitError("the start temperature T0 must lie below the last temperature");
    const auto checkSetting = [](const ParameterSetting& s, const std::string& what) {
        if (s.fixed && !hasValue(s.start))
            throw FitError(what + " is fixed without a value");
        if (s.lower && s.upper && !(*s.lower < *s.upper))
            throw FitError(what + ": the lower bound must lie below the upper");
        if (hasValue(s.start) && ((s.lower && *s.start < *s.lower) || (s.upper && *s.start > *s.upper)))
            throw FitError(what + ": the start " + number(*s.start) + " lies outside its bounds");
    };
    for (std::size_t p = 0; p < in.peaks.size(); ++p) {
        const std::string label = peakLabel(static_cast<int>(p)) + ": ";
        checkSetting(in.peaks[p].Tm, label + "Tm");
        checkSetting(in.peaks[p].Im, label + "Im");
        checkSetting(in.peaks[p].Et, label + "Et");
        checkSetting(in.peaks[p].order, label + "the order parameter");
    }
    checkSetting(in.background.A, "background A");
    checkSetting(in.background.B, "background B");
    checkSetting(in.background.C, "background C");
    double top = 0;
    for (double v : in.I)
        top = std::max(top, std::fabs(v));
    if (top == 0)
        throw FitError("the signal is zero everywhere");
}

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

// The guesses (in falling height) without those within half a width of a higher one:
// on a noisy curve one peak's top can show several curvature minima, and two starts on
// one peak lead the fit into a minimum it does not leave.
std::vector<PeakGuess> distinctGuesses(const std::vector<PeakGuess>& guesses)
{
    std::vector<PeakGuess> kept;
    for (const PeakGuess& g : guesses) {
        bool near = false;
        for (const PeakGuess& k : kept)
            near = near || std::fabs(g.Tm - k.Tm) < 0.5 * std::min(g.width, k.width);
        if (!near)
            kept.push_back(g);
    }
    return kept;
}

Prepared prepare(const FitInput& in)
{
    Prepared p;
    p.input = &in;
    p.constants = constantsOf(in.constants);
    p.kEv = p.constants.boltzmann / p.constants.elemCharge;
    double top = 0;
    for (double v : in.I)
        top = std::max(top, std::fabs(v));
    p.yScale = top;
    p.Tlo = in.T.front();
    p.Thi = in.T.back();
    p.span = p.Thi - p.Tlo;
    p.data.T = in.T;
    p.data.y.resize(in.I.size());
    for (std::size_t i = 0; i < in.I.size(); ++i)
        p.data.y[i] = in.I[i] / top;
    p.data.w = weightsOf(p.data.y, in.weighting);
    p.layout.channel = in.channel;
    p.layout.kEv = p.kEv;
    p.layout.background = in.background.kind;
    p.layout.T0 = in.T.front();
    if (in.channel == ChannelMode::ChannelMean) {
        p.data.start.resize(in.T.size());
        p.data.start[0] = in.T[0] - (in.T[1] - in.T[0]);
        for (std::size_t i = 1; i < in.T.size(); ++i)
            p.data.start[i] = in.T[i - 1];
        p.layout.T0 = p.data.start[0];
    }
    if (in.T0)
        p.layout.T0 = *in.T0;
    p.layout.frame.Tref = in.background.kind == BackgroundKind::Exponential
                              ? p.Thi
                              : 0.5 * (p.Tlo + p.Thi);
    p.layout.frame.span = p.span;
    p.coarse = coarsen(p.data, in.weighting);
    p.noise = noiseLevels(p.coarse.y);
    return p;
}

// The bounds and start of one setting, given the model's defaults, in the fit's units
// (`scale` divides the user's values: the signal's scale for Im).
void place(ParameterBox& box, std::size_t j, const ParameterSetting& s, double start,
           double lower, double upper, double scale = 1)
{
    if (s.lower)
        lower = std::max(lower, *s.lower / scale);
    if (s.upper)
        upper = std::min(upper, *s.upper / scale);
    if (hasValue(s.start))
        start = *s.start / scale;
    if (!s.fixed)
        start = std::min(std::max(start, lower), upper);
    box.values[j] = start;
    box.lower[j] = lower;
    box.upper[j] = upper;
    box.fixed[j] = s.fixed;
}

void orderBounds(PeakModel model, double start, double& lower, double& upper, double& value)
{
    switch (model) {
    case PeakModel::GeneralOrder:
        lower = kOrderLowerGeneral;
        upper = kOrderUpperGeneral;
        value = 1.5;
        break;
    case PeakModel::MixedOrder:
        lower = kAlphaLower;
        upper = kAlphaUpper;
        value = 0.5;
        break;
    case PeakModel::Otor:
        if (start > 1) {
            lower = kRLowerAbove;
            upper = kRUpperAbove;
            value = 2;
        } else {
            lower = kRLowerBelow;
            upper = kRUpperBelow;
            value = 0.5;
        }
        break;
    default:
        lower = 0;
        upper = 0;
        value = model == PeakModel::SecondOrder ? 2 : 1;
        break;
    }
}

// A peak's box entries from a guess and the user's set-up (null: none).
void placePeak(const Prepared& p, ParameterBox& box, int peak, PeakModel model,
               const PeakGuess& g, const PeakSetup* setup)
{
    static const PeakSetup kNone;
    const PeakSetup& s = setup ? *setup : kNone;
    const auto j = static_cast<std::size_t>(kPeakParameters * peak);
    const double TmLower = p.layout.T0 + 0.005 * p.span;
    const double TmUpper = p.Thi + 0.3 * p.span;
    place(box, j + kTm, s.Tm, g.Tm, TmLower, TmUpper);
    place(box, j + kIm, s.Im, g.Im, 0, kImUpper, p.yScale);
    place(box, j + kEt, s.Et, g.Et, kEtLower, kEtUpper);
    double lower, upper, value;
    orderBounds(model, hasValue(s.order.start) ? *s.order.start : 0, lower, upper, value);
    if (model == PeakModel::FirstOrder || model == PeakModel::SecondOrder) {
        box.values[j + kOrder] = value;
        box.lower[j + kOrder] = -kInf;
        box.upper[j + kOrder] = kInf;
        box.fixed[j + kOrder] = 1;
    } else {
        place(box, j + kOrder, s.order, value, lower, upper);
    }
}

void placeBackground(const Prepared& p, ParameterBox& box, std::size_t j)
{
    const BackgroundSetup& s = p.input->background;
    const double floor = *std::min_element(p.coarse.y.begin(), p.coarse.y.end());
    const double base = std::max(0.0, floor);
    const double y = p.yScale;
    switch (s.kind) {
    case BackgroundKind::None:
        break;
    case BackgroundKind::Constant:
        place(box, j, s.A, base, -kInf, kInf, y);
        break;
    case BackgroundKind::Linear: {
        // The user's A and B (A + B·T) in the fit's value at Tref and slope × span.
        ParameterSetting p0 = s.A, p1 = s.B;
        const double Tref = p.layout.frame.Tref, span = p.layout.frame.span;
        p0.lower.reset();
        p0.upper.reset();
        p1.lower.reset();
        p1.upper.reset();
        if (hasValue(s.A.start) || hasValue(s.B.start)) {
            const double A = hasValue(s.A.start) ? *s.A.start : base * y;
            const double B = hasValue(s.B.start) ? *s.B.start : 0;
            p0.start = A + B * Tref;
            p1.start = B * span;
        }
        place(box, j, p0, base, -kInf, kInf, y);
        place(box, j + 1, p1, 0, -kInf, kInf, y);
        break;
    }
    case BackgroundKind::Exponential: {
        ParameterSetting p1 = s.B;
        p1.lower.reset();
        p1.upper.reset();
        const double C0 = hasValue(s.C.start) ? *s.C.start : 0.1 * p.span;
        if (hasValue(s.B.start))
            p1.start = *s.B.start * std::exp(p.layout.frame.Tref / C0);
        place(box, j, s.A, base, -kInf, kInf, y);
        place(box, j + 1, p1, 0.01, 0, kInf, y);
        place(box, j + 2, s.C, C0, 0.01 * p.span, 10 * p.span);
        break;
    }
    }
}

// The set-ups matched to automatic guesses (sorted by Tm): a set-up with a Tm start takes
// the guess nearest to it, the others take the guesses left in rising Tm.
std::vector<const PeakSetup*> matchSetups(const FitInput& in, const std::vector<PeakGuess>& guesses)
{
    std::vector<const PeakSetup*> match(guesses.size(), nullptr);
    std::vector<const PeakSetup*> rest;
    for (const PeakSetup& s : in.peaks) {
        if (!hasValue(s.Tm.start)) {
            rest.push_back(&s);
            continue;
        }
        int best = -1;
        for (std::size_t g = 0; g < guesses.size(); ++g)
            if (!match[g] && (best < 0 || std::fabs(guesses[g].Tm - *s.Tm.start) <
                                              std::fabs(guesses[static_cast<std::size_t>(best)].Tm - *s.Tm.start)))
                best = static_cast<int>(g);
        if (best >= 0)
            match[static_cast<std::size_t>(best)] = &s;
    }
    std::size_t r = 0;
    for (std::size_t g = 0; g < guesses.size() && r < rest.size(); ++g)
        if (!match[g])
            match[g] = rest[r++];
    return match;
}

Configuration configure(const Prepared& p, std::vector<PeakGuess> guesses)
{
    std::sort(guesses.begin(), guesses.end(),
              [](const PeakGuess& a, const PeakGuess& b) { return a.Tm < b.Tm; });
    const auto setups = matchSetups(*p.input, guesses);
    Configuration c;
    CurveLayout layout = p.layout;
    for (std::size_t g = 0; g < guesses.size(); ++g)
        c.models.push_back(setups[g] ? setups[g]->model : p.input->model);
    layout.models = c.models;
    const auto n = static_cast<std::size_t>(layout.parameterCount());
    c.box.values.assign(n, 0);
    c.box.lower.assign(n, -kInf);
    c.box.upper.assign(n, kInf);
    c.box.fixed.assign(n, 0);
    for (std::size_t g = 0; g < guesses.size(); ++g)
        placePeak(p, c.box, static_cast<int>(g), c.models[g], guesses[g], setups[g]);
    placeBackground(p, c.box, static_cast<std::size_t>(layout.backgroundOffset()));
    return c;
}

CurveLayout layoutOf(const Prepared& p, const Configuration& c)
{
    CurveLayout layout = p.layout;
    layout.models = c.models;
    return layout;
}

SolverOptions leastSquares(const Prepared& p)
{
    SolverOptions o;
    o.maxIterations = p.input->maxIterations;
    o.cancel = p.input->cancel;
    if (p.input->progress)
        o.onIteration = [&p] {
            ++p.step.iterations;
            p.input->progress(p.step);
        };
    return o;
}

// A stage begins.
void announce(const Prepared& p, FitStage stage, int peakCount)
{
    p.step.stage = stage;
    p.step.peakCount = peakCount;
    if (p.input->progress)
        p.input->progress(p.step);
}

// Every solve passes here before and after it: the trials, the restarts and the final fit
// stop at the first of these once the flag is set.
void stopIfCancelled(const FitInput& in)
{
    if (in.cancel && in.cancel->load())
        throw FitCancelled();
}

Trial solve(const Prepared& p, Configuration c, const CurveData& data, int maxIterations)
{
    stopIfCancelled(*p.input);
    Trial t;
    const CurveLayout layout = layoutOf(p, c);
    SolverOptions o = leastSquares(p);
    o.maxIterations = maxIterations;
    t.summary = solveCurve(layout, data, c.box, o);
    stopIfCancelled(*p.input);
    t.iterations = t.summary.iterations;
    t.squares = weightedSquares(layout, data, c.box.values);
    t.config = std::move(c);
    return t;
}

// The peaks found on about kStartPoints means of the readings, in falling height, one per
// peak; where none are found, one at the highest reading.
std::vector<PeakGuess> startingGuesses(const Prepared& p)
{
    const CurveData starts = startCurve(p.coarse);
    std::vector<PeakGuess> guesses = distinctGuesses(findPeaks(starts.T, starts.y, p.kEv));
    if (guesses.empty()) {
        PeakGuess g;
        const auto top = std::max_element(p.coarse.y.begin(), p.coarse.y.end());
        g.Tm = p.coarse.T[static_cast<std::size_t>(top - p.coarse.y.begin())];
        g.Im = *top;
        g.Et = 1;
        guesses.push_back(g);
    }
    return guesses;
}

// The guesses a fitted configuration stands for, to start a changed one from.
std::vector<PeakGuess> guessesOf(const Prepared& p, const Configuration& c)
{
    std::vector<PeakGuess> g;
    for (std::size_t k = 0; k < c.models.size(); ++k) {
        const std::size_t j = kPeakParameters * k;
        PeakGuess q;
        q.Tm = c.box.values[j + kTm];
        q.Im = c.box.values[j + kIm];
        q.Et = c.box.values[j + kEt];
        q.width = 2.52 * p.kEv * q.Tm * q.Tm / (q.Et + 2 * p.kEv * q.Tm);
        g.push_back(q);
    }
    return g;
}

// A new peak where the fit falls furthest below the data (smoothed).
bool residualGuess(const Prepared& p, const Trial& t, PeakGuess& out)
{
    const CurveData& data = p.coarse;
    const CurveLayout layout = layoutOf(p, t.config);
    const std::vector<double> yhat = curveValues(layout, data, t.config.box.values);
    std::vector<double> r(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        r[i] = data.y[i] - yhat[i];
    const int n = static_cast<int>(data.size());
    const SmoothedCurve s = smoothCurve(data.T, r, smoothingHalfWindow(n, relativeNoise(data.y)));
    std::size_t best = 0;
    for (std::size_t i = 0; i < data.size(); ++i)
        if (s.value[i] > s.value[best])
            best = i;
    if (!(s.value[best] > 0))
        return false;
    const double half = 0.5 * s.value[best];
    std::size_t lo = best, hi = best;
    while (lo > 0 && s.value[lo - 1] > half)
        --lo;
    while (hi + 1 < data.size() && s.value[hi + 1] > half)
        ++hi;
    out.Tm = data.T[best];
    out.Im = s.value[best];
    out.width = std::max(data.T[hi] - data.T[lo], 2 * (data.T.back() - data.T.front()) / n);
    out.Et = 2.52 * p.kEv * out.Tm * out.Tm / out.width - 2 * p.kEv * out.Tm;
    if (!(out.Et > kEtLower))
        out.Et = 1;
    return true;
}

// Residuals below 1e-9 of the largest reading (mean squares below 1e-18) count as an
// exact fit: no measurement is that clean, and below it a fit's last digits (how far the
// solver went) would decide between peak counts.
constexpr double kExactMeanSquares = 1e-18;

bool exact(const Trial& t, const CurveData& data)
{
    return t.squares / static_cast<double>(data.size()) <= kExactMeanSquares;
}

// The criterion of a trial judged by the noise the data show, whatever the fit's weights:
// the Gaussian likelihood of the residuals over their estimated deviations, the overall
// level of the noise its own estimate (so that only the estimate's shape counts).
double criterionOf(const Prepared& p, const Trial& t)
{
    const double n = static_cast<double>(p.coarse.size());
    const double k = t.config.box.freeCount();
    double mean = kExactMeanSquares;
    if (!exact(t, p.coarse)) {
        const std::vector<double> yhat = curveValues(layoutOf(p, t.config), p.coarse, t.config.box.values);
        double sum = 0;
        for (std::size_t i = 0; i < yhat.size(); ++i) {
            const double r = (p.coarse.y[i] - yhat[i]) / p.noise[i];
            sum += r * r;
        }
        mean = std::max(sum / n, kExactMeanSquares);
    }
    const double penalty = p.input->criterion == Criterion::Aic ? 2 * k : k * std::log(n);
    return n * std::log(mean) + penalty;
}

// Why a peak of a trial is not one the data show, "" when every one is: none lower than
// three times the noise where it stands, none with its energy or its Tm on a bound, no two
// closer than a half the narrower one's width (the data cannot tell those from one).
//   "peak 1's Tm is on a bound", "peaks 1 and 2 are closer than half a width"
std::string unshownPeak(const Prepared& p, const Trial& t)
{
    const ParameterBox& box = t.config.box;
    const std::size_t peaks = t.config.models.size();
    const auto onBound = [&](std::size_t j) {
        if (box.fixed[j])
            return false;
        const double tol = 1e-4 * (box.upper[j] - box.lower[j]);
        return box.values[j] - box.lower[j] <= tol || box.upper[j] - box.values[j] <= tol;
    };
    // In rising Tm, as the report numbers the peaks.
    std::vector<std::size_t> order(peaks);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return box.values[kPeakParameters * a + kTm] < box.values[kPeakParameters * b + kTm];
    });
    const auto rank = [&](std::size_t k) {
        return static_cast<int>(std::find(order.begin(), order.end(), k) - order.begin());
    };
    const auto label = [&](std::size_t k) { return peakLabel(rank(k)); };
    std::vector<double> width(peaks);
    for (std::size_t k = 0; k < peaks; ++k) {
        const std::size_t j = kPeakParameters * k;
        if (onBound(j + kEt))
            return label(k) + "'s Et is on a bound";
        if (onBound(j + kTm))
            return label(k) + "'s Tm is on a bound";
        const double Tm = box.values[j + kTm], Et = box.values[j + kEt];
        const auto at = std::lower_bound(p.coarse.T.begin(), p.coarse.T.end(), Tm) - p.coarse.T.begin();
        const auto i = static_cast<std::size_t>(
            std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(p.coarse.size()) - 1));
        if (!box.fixed[j + kIm] && box.values[j + kIm] < 3 * p.noise[i])
            return label(k) + " is lower than three times the noise";
        width[k] = 2.52 * p.kEv * Tm * Tm / (Et + 2 * p.kEv * Tm);
    }
    for (std::size_t a = 0; a < peaks; ++a)
        for (std::size_t b = a + 1; b < peaks; ++b)
            if (std::fabs(box.values[kPeakParameters * a + kTm] - box.values[kPeakParameters * b + kTm]) <
                0.5 * std::min(width[a], width[b]))
                return "peaks " + std::to_string(std::min(rank(a), rank(b)) + 1) + " and " +
                       std::to_string(std::max(rank(a), rank(b)) + 1) + " are closer than half a width";
    return "";
}

bool significant(const Prepared& p, const Trial& t)
{
    return unshownPeak(p, t).empty();
}

// Fits `count` peaks from the guesses (the strongest first), adding peaks where the fit
// falls short when there are too few guesses.
Trial fitCount(const Prepared& p, std::vector<PeakGuess> guesses, int count, int& iterations)
{
    if (static_cast<int>(guesses.size()) > count)
        guesses.resize(static_cast<std::size_t>(count));
    announce(p, FitStage::TryingPeakCount, static_cast<int>(guesses.size()));
    Trial t = solve(p, configure(p, guesses), p.coarse, p.input->maxIterations);
    iterations += t.iterations;
    while (static_cast<int>(t.config.models.size()) < count) {
        std::vector<PeakGuess> next = guessesOf(p, t.config);
        PeakGuess extra;
        if (!residualGuess(p, t, extra))
            break;
        next.push_back(extra);
        announce(p, FitStage::TryingPeakCount, static_cast<int>(next.size()));
        t = solve(p, configure(p, next), p.coarse, p.input->maxIterations);
        iterations += t.iterations;
    }
    return t;
}

// Restarts from perturbed values: energies by up to ±15%, Tm by up to a fifth of the
// width, heights by up to ±20%, the order parameters within their bounds.
Trial multiStart(const Prepared& p, Trial best, const CurveData& data, int& iterations)
{
    // An exact fit has nothing left to find.
    if (exact(best, data))
        return best;
    std::mt19937_64 random(p.input->seed);
    // A uniform number in [−1, 1] from the raw bits, the same on every platform.
    const auto uniform = [&] { return static_cast<double>(random() >> 11) * 0x1p-52 - 1; };
    for (int s = 0; s < p.input->multiStarts; ++s) {
        Configuration c = best.config;
        for (std::size_t k = 0; k < c.models.size(); ++k) {
            const std::size_t j = kPeakParameters * k;
            const double width = 2.52 * p.kEv * c.box.values[j + kTm] * c.box.values[j + kTm] /
                                 (c.box.values[j + kEt] + 2 * p.kEv * c.box.values[j + kTm]);
            const double shift[kPeakParameters] = {0.2 * width * uniform(), 0.2 * uniform(),
                                                   0.15 * uniform(), 0.3 * uniform()};
            for (int q = 0; q < kPeakParameters; ++q) {
                const std::size_t i = j + static_cast<std::size_t>(q);
                if (c.box.fixed[i])
                    continue;
                double v = c.box.values[i];
                v = q == kTm ? v + shift[q] : v * (1 + shift[q]);
                c.box.values[i] = std::min(std::max(v, c.box.lower[i]), c.box.upper[i]);
            }
        }
        Trial t = solve(p, std::move(c), data, p.input->maxIterations);
        iterations += t.iterations;
        if (t.squares < best.squares)
            best = std::move(t);
    }
    return best;
}

// A count tried by the criterion gets this many iterations: a peak too many converges
// slowly, if at all, and the criterion needs its fit's size, not its last digits. The
// chosen count is solved to the end afterwards.
constexpr int kTrialIterations = 40;

int trialIterations(const Prepared& p)
{
    return std::min(p.input->maxIterations, kTrialIterations);
}

struct Choice {
    Trial trial;
    bool chosen = false;
    std::vector<int> counts;
    std::vector<double> values;
};

Choice choosePeaks(const Prepared& p, const std::vector<PeakGuess>& guesses, int& iterations)
{
    const FitInput& in = *p.input;
    Choice choice;
    if (in.peakCount) {
        choice.trial = fitCount(p, guesses, *in.peakCount, iterations);
        return choice;
    }
    choice.chosen = true;
    const int lo = std::max<int>(1, static_cast<int>(in.peaks.size()));
    const int hi = std::max(lo, in.maxPeaks);
    const int first = std::min(std::max(lo, static_cast<int>(guesses.size())), hi);
    std::vector<std::pair<int, double>> tried;
    Trial best = fitCount(p, guesses, first, iterations);
    double bestValue = criterionOf(p, best);
    bool bestShown = significant(p, best);
    // A count refused because the data do not show one of its peaks: its criterion ∞.
    tried.emplace_back(first, bestShown ? bestValue : kInf);
    // More peaks while the criterion falls and every peak is one the data show; then (if
    // more did not help) fewer while the criterion falls, or while a peak is not shown.
    bool grew = false;
    for (int n = first + 1; n <= hi && bestShown && !exact(best, p.coarse); ++n) {
        std::vector<PeakGuess> next = guessesOf(p, best.config);
        PeakGuess extra;
        if (!residualGuess(p, best, extra))
            break;
        next.push_back(extra);
        announce(p, FitStage::TryingPeakCount, n);
        Trial t = solve(p, configure(p, next), p.coarse, trialIterations(p));
        iterations += t.iterations;
        if (!significant(p, t)) {
            tried.emplace_back(n, kInf);
            break;
        }
        const double v = criterionOf(p, t);
        tried.emplace_back(n, v);
        if (!(v < bestValue))
            break;
        best = std::move(t);
        bestValue = v;
        grew = true;
    }
    if (!grew) {
        for (int n = first - 1; n >= lo; --n) {
            // Without the peak of the least area.
            std::vector<PeakGuess> next = guessesOf(p, best.config);
            const CurveLayout layout = layoutOf(p, best.config);
            std::size_t weakest = 0;
            double least = kInf;
            for (std::size_t k = 0; k < next.size(); ++k) {
                const std::size_t j = kPeakParameters * k;
                const auto& v = best.config.box.values;
                const double area = PeakCurve<double>(layout.models[k], v[j + kTm], v[j + kIm],
                                                      v[j + kEt], v[j + kOrder], layout.T0,
                                                      layout.kEv)
                                        .area();
                if (area < least) {
                    least = area;
                    weakest = k;
                }
            }
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(weakest));
            announce(p, FitStage::TryingPeakCount, n);
            Trial t = solve(p, configure(p, next), p.coarse, trialIterations(p));
            iterations += t.iterations;
            const double v = criterionOf(p, t);
            const bool shown = significant(p, t);
            tried.emplace_back(n, shown ? v : kInf);
            if (bestShown && !(shown && v < bestValue))
                break;
            best = std::move(t);
            bestValue = v;
            bestShown = shown;
        }
    }
    std::sort(tried.begin(), tried.end());
    for (const auto& [n, v] : tried) {
        choice.counts.push_back(n);
        choice.values.push_back(v);
    }
    choice.trial = std::move(best);
    return choice;
}

// The covariance of the free parameters (in the fit's units), NaN-filled when singular.
struct Covariance {
    std::vector<int> index;       // per parameter of the box: its row, −1 when fixed
    Eigen::MatrixXd matrix;
    bool ok = false;
};

Covariance covarianceOf(const CurveLayout& layout, const CurveData& data, const ParameterBox& box,
                        double residualVariance)
{
    Covariance c;
    c.index.assign(box.size(), -1);
    int m = 0;
    for (std::size_t j = 0; j < box.size(); ++j)
        if (!box.fixed[j])
            c.index[j] = m++;
    const std::vector<double> jtj = normalMatrix(layout, data, box);
    Eigen::MatrixXd a(m, m);
    for (int r = 0; r < m; ++r)
        for (int k = 0; k < m; ++k)
            a(r, k) = jtj[static_cast<std::size_t>(r * m + k)];
    // Scaled to unit diagonal, so that the rank test does not depend on the units.
    Eigen::VectorXd d(m);
    for (int r = 0; r < m; ++r)
        d(r) = a(r, r) > 0 ? 1 / std::sqrt(a(r, r)) : 0;
    const Eigen::MatrixXd scaled = d.asDiagonal() * a * d.asDiagonal();
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(scaled);
    c.matrix = Eigen::MatrixXd::Constant(m, m, std::numeric_limits<double>::quiet_NaN());
    if (eig.info() != Eigen::Success || m == 0)
        return c;
    const double largest = eig.eigenvalues().maxCoeff();
    if (!(eig.eigenvalues().minCoeff() > 1e-13 * largest) || (d.array() == 0).any())
        return c;
    const Eigen::MatrixXd inverse = eig.eigenvectors() *
                                    eig.eigenvalues().cwiseInverse().asDiagonal() *
                                    eig.eigenvectors().transpose();
    c.matrix = residualVariance * (d.asDiagonal() * inverse * d.asDiagonal());
    c.ok = true;
    return c;
}

// A value and its standard error from a Jet over one peak's four parameters.
using PeakJet = ceres::Jet<double, kPeakParameters>;

Estimate propagate(const PeakJet& v, const Eigen::Matrix4d& cov, double scale = 1)
{
    Estimate e;
    e.value = v.a * scale;
    const Eigen::Vector4d g(v.v[0], v.v[1], v.v[2], v.v[3]);
    const double var = g.dot(cov * g);
    e.error = std::sqrt(std::max(0.0, var)) * std::fabs(scale);
    return e;
}

Estimate scaled(const Estimate& e, double factor)
{
    return {e.value * factor, e.error * std::fabs(factor)};
}

void warnOnBounds(const Prepared& p, const Configuration& c, const std::vector<int>& rank,
                  std::vector<FitWarning>& warnings)
{
    const ParameterBox& box = c.box;
    for (std::size_t j = 0; j < box.size(); ++j) {
        if (box.fixed[j])
            continue;
        const bool peak = j < static_cast<std::size_t>(kPeakParameters) * c.models.size();
        const int q = static_cast<int>(peak ? j % kPeakParameters : j - kPeakParameters * c.models.size());
        // Only where the fit's parameter is the reported one.
        if (!peak && !(p.layout.background == BackgroundKind::Constant ||
                       (p.layout.background == BackgroundKind::Exponential && q != 0)))
            continue;
        const double lo = box.lower[j], hi = box.upper[j], v = box.values[j];
        const double range = std::isfinite(hi - lo) ? hi - lo : 1;
        const double tol = 1e-6 * range;
        const bool atLower = std::isfinite(lo) && v - lo <= tol;
        const bool atUpper = std::isfinite(hi) && hi - v <= tol;
        if (!atLower && !atUpper)
            continue;
        FitWarning w;
        w.kind = WarningKind::OnBound;
        w.peak = peak ? rank[j / kPeakParameters] : -1;
        w.parameter = peak ? kPeakParameterNames[q] : kBackgroundParameterNames[q];
        double bound = atLower ? lo : hi;
        std::string unit;
        if (peak && q == kIm)
            bound *= p.yScale;
        else if (!peak && q != 2)
            bound *= p.yScale;
        if (peak && q == kTm)
            unit = " K";
        if (peak && q == kEt)
            unit = " eV";
        if (!peak && q == 2)
            unit = " K";
        w.text = (peak ? peakLabel(w.peak) + ": " : std::string("background: ")) + w.parameter +
                 " is on its " + (atLower ? "lower" : "upper") + " bound " + number(bound) + unit;
        warnings.push_back(w);
    }
}

void warnOnCorrelations(const Configuration& c, const Covariance& cov,
                        const std::vector<int>& rank, std::vector<FitWarning>& warnings)
{
    if (!cov.ok)
        return;
    const ParameterBox& box = c.box;
    const std::size_t peakEnd = static_cast<std::size_t>(kPeakParameters) * c.models.size();
    const auto describe = [&](std::size_t j, int& peak, std::string& name) {
        if (j < peakEnd) {
            peak = rank[j / kPeakParameters];
            name = kPeakParameterNames[j % kPeakParameters];
        } else {
            peak = -1;
            name = kBackgroundParameterNames[j - peakEnd];
        }
    };
    for (std::size_t a = 0; a < box.size(); ++a) {
        for (std::size_t b = a + 1; b < box.size(); ++b) {
            const int ia = cov.index[a], ib = cov.index[b];
            if (ia < 0 || ib < 0)
                continue;
            const double r = cov.matrix(ia, ib) / std::sqrt(cov.matrix(ia, ia) * cov.matrix(ib, ib));
            if (!(std::fabs(r) > 0.99))
                continue;
            FitWarning w;
            w.kind = WarningKind::Correlated;
            describe(a, w.peak, w.parameter);
            describe(b, w.otherPeak, w.otherParameter);
            const auto label = [](int peak, const std::string& name) {
                return (peak >= 0 ? peakLabel(peak) + " " : std::string("background ")) + name;
            };
            w.text = label(w.peak, w.parameter) + " and " + label(w.otherPeak, w.otherParameter) +
                     " are correlated (" + number(r) + ")" +
                     (w.peak >= 0 && w.otherPeak >= 0 && w.peak != w.otherPeak
                          ? ": the two peaks are hard to tell apart"
                          : "");
            warnings.push_back(w);
        }
    }
}

FitResult buildResult(const Prepared& p, const Trial& trial, const Choice& choice)
{
    const FitInput& in = *p.input;
    FitResult r;
    r.constants = p.constants;
    r.channel = in.channel;
    r.T0 = p.layout.T0;
    r.betaKPerMin = in.betaKPerMin;
    r.peakCountChosen = choice.chosen;
    r.criterion = in.criterion;
    r.criterionCounts = choice.counts;
    r.criterionValues = choice.values;
    r.converged = trial.summary.converged;

    const Configuration& c = trial.config;
    const CurveLayout layout = layoutOf(p, c);
    const ParameterBox& box = c.box;
    const std::size_t n = p.data.size();
    const int free = box.freeCount();
    const double dof = static_cast<double>(n) - free;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double variance = dof > 0 ? trial.squares / dof : nan;
    const Covariance cov = covarianceOf(layout, p.data, box, variance);
    const auto covOf = [&](std::size_t a, std::size_t b) {
        const int ia = cov.index[a], ib = cov.index[b];
        if (ia < 0 || ib < 0)
            return 0.0;
        return cov.matrix(ia, ib);
    };

    // Peaks in rising Tm.
    std::vector<int> order(c.models.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return box.values[static_cast<std::size_t>(kPeakParameters * a + kTm)] <
               box.values[static_cast<std::size_t>(kPeakParameters * b + kTm)];
    });
    std::vector<int> rank(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        rank[static_cast<std::size_t>(order[k])] = static_cast<int>(k);

    const bool hasBeta = in.betaKPerMin.has_value();
    const double betaSec = hasBeta ? *in.betaKPerMin / 60 : 0; // K/s
    r.components.assign(order.size(), std::vector<double>(n));
    r.fitted.assign(n, 0.0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto src = static_cast<std::size_t>(order[k]);
        const std::size_t j = kPeakParameters * src;
        const PeakModel model = c.models[src];
        Eigen::Matrix4d C;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                C(a, b) = covOf(j + static_cast<std::size_t>(a), j + static_cast<std::size_t>(b));
        const auto& v = box.values;
        const PeakCurve<PeakJet> curve(model, PeakJet(v[j + kTm], kTm), PeakJet(v[j + kIm], kIm),
                                       PeakJet(v[j + kEt], kEt), PeakJet(v[j + kOrder], kOrder),
                                       layout.T0, layout.kEv);
        PeakResult pr;
        pr.model = model;
        const auto direct = [&](int q, double scale) {
            return Estimate{v[j + static_cast<std::size_t>(q)] * scale, std::sqrt(C(q, q)) * scale};
        };
        pr.Tm = direct(kTm, 1);
        pr.Im = direct(kIm, p.yScale);
        pr.Et = direct(kEt, 1);
        pr.order = direct(kOrder, 1);
        // Fixed in the box: by the user, or (first and second order) by the model.
        pr.Tm.fixed = box.fixed[j + kTm];
        pr.Im.fixed = box.fixed[j + kIm];
        pr.Et.fixed = box.fixed[j + kEt];
        pr.order.fixed = box.fixed[j + kOrder] && model != PeakModel::FirstOrder &&
                         model != PeakModel::SecondOrder;
        pr.area = propagate(curve.area(), C, p.yScale);
        pr.nuOverBeta = propagate(curve.nuOverBeta(), C);
        if (hasBeta) {
            const Estimate nu = scaled(pr.nuOverBeta, betaSec);
            pr.nu = nu;
            pr.tau0 = Estimate{1 / nu.value, nu.error / (nu.value * nu.value)};
            pr.charge = scaled(pr.area, 1 / betaSec);
            if (in.areaCm2)
                pr.Nt = scaled(*pr.charge, 1 / (p.constants.elemCharge * *in.areaCm2));
        }
        r.peaks.push_back(pr);
        peakContribution(layout, p.data, static_cast<int>(src), &v[j], r.components[k].data(), nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            r.components[k][i] *= p.yScale;
            r.fitted[i] += r.components[k][i];
        }
    }

    // The background, in its reported A, B, C.
    r.background.kind = in.background.kind;
    r.backgroundCurve.assign(n, 0.0);
    if (in.background.kind != BackgroundKind::None) {
        using BackgroundJet = ceres::Jet<double, 3>;
        const int m = backgroundParameterCount(in.background.kind);
        const auto j0 = static_cast<std::size_t>(layout.backgroundOffset());
        BackgroundJet q[3], abc[3];
        for (int k = 0; k < m; ++k)
            q[k] = BackgroundJet(box.values[j0 + static_cast<std::size_t>(k)], k);
        backgroundReported(in.background.kind, q, layout.frame, abc);
        Eigen::Matrix3d C = Eigen::Matrix3d::Zero();
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < m; ++b)
                C(a, b) = covOf(j0 + static_cast<std::size_t>(a), j0 + static_cast<std::size_t>(b));
        Estimate* out[3] = {&r.background.A, &r.background.B, &r.background.C};
        for (int k = 0; k < 3; ++k) {
            const Eigen::Vector3d g(abc[k].v[0], abc[k].v[1], abc[k].v[2]);
            const double scale = k == 2 ? 1 : p.yScale; // C is in K
            *out[k] = Estimate{abc[k].a * scale, std::sqrt(std::max(0.0, g.dot(C * g))) * scale};
        }
        r.background.A.fixed = in.background.A.fixed;
        r.background.B.fixed = in.background.B.fixed;
        r.background.C.fixed = in.background.C.fixed;
        if (in.background.kind != BackgroundKind::Exponential)
            r.background.C = Estimate{};
        if (in.background.kind == BackgroundKind::Constant)
            r.background.B = Estimate{};
        backgroundContribution(layout, p.data, &box.values[j0], r.backgroundCurve.data(), nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            r.backgroundCurve[i] *= p.yScale;
            r.fitted[i] += r.backgroundCurve[i];
        }
    }

    // The figures of the whole fit, in the data's units.
    double absSum = 0, fittedSum = 0, squares = 0, mean = 0;
    for (std::size_t i = 0; i < n; ++i)
        mean += in.I[i];
    mean /= static_cast<double>(n);
    double spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = in.I[i] - r.fitted[i];
        absSum += std::fabs(d);
        fittedSum += r.fitted[i];
        squares += d * d;
        spread += (in.I[i] - mean) * (in.I[i] - mean);
    }
    r.fom = 100 * absSum / fittedSum;
    r.rSquared = 1 - squares / spread;
    const double unit = in.weighting == Weighting::Unweighted ? p.yScale * p.yScale
                        : in.weighting == Weighting::Poisson  ? p.yScale
                                                              : 1;
    r.reducedChiSquare = variance * unit;

    if (!trial.summary.converged) {
        FitWarning w;
        w.kind = WarningKind::NotConverged;
        w.text = "the fit did not converge: " + trial.summary.message;
        r.warnings.push_back(w);
    }
    if (!cov.ok) {
        FitWarning w;
        w.kind = WarningKind::NoCovariance;
        w.text = "the fit's covariance is singular: no standard errors";
        r.warnings.push_back(w);
    }
    warnOnBounds(p, c, rank, r.warnings);
    warnOnCorrelations(c, cov, rank, r.warnings);
    warnOnOverflow(r);
    return r;
}

// The robust refit from the least-squares one: the soft L1 loss at a tenth of the median
// residual, so that all but the smallest residuals count by their size.
Trial robustRefit(const Prepared& p, Trial t, int& iterations)
{
    const CurveLayout layout = layoutOf(p, t.config);
    std::vector<double> yhat;
    weightedSquares(layout, p.data, t.config.box.values, &yhat);
    std::vector<double> r(p.data.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = std::fabs(p.data.w[i] * (yhat[i] - p.data.y[i]));
    std::nth_element(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(r.size() / 2), r.end());
    SolverOptions o = leastSquares(p);
    o.loss = Loss::Robust;
    o.robustScale = std::max(1e-12, 0.1 * r[r.size() / 2]);
    t.summary = solveCurve(layout, p.data, t.config.box, o);
    stopIfCancelled(*p.input);
    iterations += t.summary.iterations;
    t.squares = weightedSquares(layout, p.data, t.config.box.values);
    return t;
}

// A chosen count must be one the data show, with a criterion that is a number: when every
// count tried was refused, there is no count to report.
void requireShownCount(const Prepared& p, const Choice& choice)
{
    if (!choice.chosen)
        return;
    const int count = static_cast<int>(choice.trial.config.models.size());
    const std::string peaks = std::to_string(count) + (count == 1 ? " peak" : " peaks");
    const std::string reason = unshownPeak(p, choice.trial);
    if (!reason.empty()) {
        const std::string tried = choice.counts.size() == 1
                                      ? std::to_string(choice.counts.front())
                                      : std::to_string(choice.counts.front()) + " to " +
                                            std::to_string(choice.counts.back());
        throw FitError("no peak count the data show: every count tried (" + tried +
                       ") was refused; at " + peaks + ", " + reason);
    }
    for (std::size_t k = 0; k < choice.counts.size(); ++k)
        if (choice.counts[k] == count && !std::isfinite(choice.values[k]))
            throw FitError("no peak count the data show: the criterion is not finite at " + peaks +
                           " (the readings show no noise to judge a count by)");
}

} // namespace

FitResult fitCurve(const FitInput& input)
{
    const auto started = std::chrono::steady_clock::now();
    validate(input);
    stopIfCancelled(input);
    const Prepared p = prepare(input);
    int iterations = 0;
    announce(p, FitStage::FindingPeaks, 0);
    const std::vector<PeakGuess> guesses = startingGuesses(p);
    stopIfCancelled(input);
    Choice choice = choosePeaks(p, guesses, iterations);
    if (choice.trial.summary.failed)
        throw FitError(unevaluableStarts(input));
    requireShownCount(p, choice);
    // The chosen count to the end, the restarts, then (when the starts were found on a
    // coarser curve) every reading.
    announce(p, FitStage::FinalFit, static_cast<int>(choice.trial.config.models.size()));
    Trial trial = solve(p, std::move(choice.trial.config), p.coarse, input.maxIterations);
    iterations += trial.iterations;
    trial = multiStart(p, std::move(trial), p.coarse, iterations);
    if (p.coarse.size() < p.data.size()) {
        trial = solve(p, trial.config, p.data, input.maxIterations);
        iterations += trial.iterations;
    }
    if (input.loss == Loss::Robust)
        trial = robustRefit(p, std::move(trial), iterations);
    if (trial.summary.failed)
        throw FitError(unevaluableStarts(input));
    FitResult result = buildResult(p, trial, choice);
    const std::string figures =
        infiniteFigures(result, static_cast<int>(input.T.size()) > trial.config.box.freeCount());
    if (!figures.empty())
        throw FitError("no fit: a figure of the fit is not a finite number (" + figures + ")");
    result.iterations = iterations;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

std::vector<PeakSetup> automaticStarts(const FitInput& input)
{
    validate(input);
    const Prepared p = prepare(input);
    std::vector<PeakGuess> guesses = startingGuesses(p);
    if (input.peakCount && static_cast<int>(guesses.size()) > *input.peakCount)
        guesses.resize(static_cast<std::size_t>(*input.peakCount));
    const Configuration c = configure(p, guesses);
    std::vector<PeakSetup> starts;
    for (std::size_t k = 0; k < c.models.size(); ++k) {
        const auto& v = c.box.values;
        const std::size_t j = kPeakParameters * k;
        PeakSetup s;
        s.model = c.models[k];
        s.Tm.start = v[j + kTm];
        s.Im.start = v[j + kIm] * p.yScale;
        s.Et.start = v[j + kEt];
        if (s.model != PeakModel::FirstOrder && s.model != PeakModel::SecondOrder)
            s.order.start = v[j + kOrder];
        starts.push_back(s);
    }
    return starts;
}

std::vector<FitOutcome> fitMany(const std::vector<FitInput>& inputs, unsigned threads,
                                const FitProgress& progress)
{
    std::vector<FitOutcome> outcomes(inputs.size());
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, inputs.size()));
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex progressMutex;
    const auto work = [&] {
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            try {
                outcomes[i].result = fitCurve(inputs[i]);
            } catch (const FitError& e) {
                outcomes[i].error = e.what();
            } catch (const std::exception& e) {
                outcomes[i].error = std::string("the fit failed: ") + e.what();
            }
            const std::lock_guard<std::mutex> lock(progressMutex);
            ++done;
            if (progress)
                progress(done, inputs.size());
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return outcomes;
}

} // namespace tsc::fit
