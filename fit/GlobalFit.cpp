#include "GlobalFit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "BackgroundModel.h"
#include "Covariance.h"
#include "FirstOrderLimit.h"
#include "ParameterBounds.h"
#include "PreparedCurve.h"
#include "Refinement.h"
#include "SeriesCountChoice.h"
#include "SeriesModel.h"
#include "SeriesPeak.h"
#include "UsableCores.h"

namespace tsc::fit {

namespace {

// Iterations of each solve with an energy held (profileWidening): from the covariance's line
// the others are a few steps from their optimum.
constexpr int kProfileIterations = 25;

std::string curveLabel(std::size_t k)
{
    return "curve " + std::to_string(k + 1);
}

std::vector<FitResult> singleFits(const std::vector<FitInput>& inputs, unsigned threads,
                                  const std::vector<std::size_t>& which)
{
    std::vector<FitInput> chosen;
    for (std::size_t k : which)
        chosen.push_back(inputs[k]);
    std::vector<FitOutcome> outcomes = fitMany(chosen, threads);
    std::vector<FitResult> results;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        // A curve that does not show the count asked for (a dark one of a dose series)
        // starts from the count it shows.
        if (!outcomes[i].result && chosen[i].peakCount) {
            FitInput own = chosen[i];
            own.peakCount.reset();
            outcomes[i] = fitMany({own}, 1).front();
        }
        if (!outcomes[i].result)
            throw FitError(curveLabel(which[i]) + ": " + outcomes[i].error);
        results.push_back(std::move(*outcomes[i].result));
    }
    return results;
}

// The count most curves that show a peak chose; the larger of a tie, whose extra peak the
// others can fit small. 0 when none shows one.
int commonCount(const std::vector<FitResult>& singles)
{
    std::map<int, int> votes;
    for (const FitResult& r : singles)
        if (!r.peaks.empty())
            ++votes[static_cast<int>(r.peaks.size())];
    int best = 0, most = 0;
    for (const auto& [count, n] : votes)
        if (n >= most) {
            best = count;
            most = n;
        }
    return best;
}

// The fit's background parameters (BackgroundModel.h) from the reported A, B, C, scaled.
void placeBackground(const BackgroundResult& b, const BackgroundFrame& frame, double yScale,
                     double* p)
{
    switch (b.kind) {
    case BackgroundKind::None:
        break;
    case BackgroundKind::Constant:
        p[0] = b.A.value / yScale;
        break;
    case BackgroundKind::Linear:
        p[0] = (b.A.value + b.B.value * frame.Tref) / yScale;
        p[1] = b.B.value * frame.span / yScale;
        break;
    case BackgroundKind::Exponential:
        p[0] = b.A.value / yScale;
        p[1] = b.B.value * std::exp(frame.Tref / b.C.value) / yScale;
        p[2] = b.C.value;
        break;
    }
}

// The curve whose own fit gave peak p the median energy: its E, ν and order belong
// together (their errors are strongly correlated on one curve).
std::size_t medianCurve(const std::vector<FitResult>& singles, const std::vector<std::size_t>& reference,
                        std::size_t p)
{
    std::vector<std::size_t> order = reference;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return singles[a].peaks[p].Et.value < singles[b].peaks[p].Et.value;
    });
    return order[order.size() / 2];
}

struct Problem {
    std::vector<SeriesCurve> curves;
    std::vector<SeriesCurve> fileCurves; // the same in file order, for the result
    CoarseSeries coarse;                 // the same on the coarse readings, for the count's choice
    std::vector<PeakModel> models;
    ParameterBox box;
    std::vector<std::size_t> reference; // the curves whose own fit has the series' count
};

void place(ParameterBox& box, std::size_t j, double value, double lower, double upper, bool fixed)
{
    box.values[j] = fixed ? value : std::min(std::max(value, lower), upper);
    box.lower[j] = lower;
    box.upper[j] = upper;
    box.fixed[j] = fixed;
}

// One shared peak's entries from a single fit's peak `start`; `first` (the first curve
// with the series' count) says what the user fixed (an energy the single fit held where its
// data did not fix it is free again: the series may).
void placeShared(ParameterBox& box, std::size_t p, PeakModel model, const PeakResult& start,
                 const PeakResult& first, const std::optional<FrequencyWindow>& window)
{
    const std::size_t j = kSharedParameters * p;
    place(box, j + kSharedE, start.Et.value, kEtLower, kEtUpper, first.Et.fixed && !first.Et.held);
    place(box, j + kSharedLogNu, std::log(start.nu->value), window ? std::log(window->lower) : -kInf,
          window ? std::log(window->upper) : kInf, false);
    double lower, upper, value;
    orderBounds(model, start.order.value, lower, upper, value);
    if (model == PeakModel::FirstOrder || model == PeakModel::SecondOrder)
        place(box, j + kSharedOrder, value, -kInf, kInf, true);
    else
        // A first-order start just off the order's first-order end, where it fitted.
        place(box, j + kSharedOrder, start.model == model ? start.order.value : offFirstOrderEnd(lower, upper),
              lower, upper, first.order.fixed && first.model == model);
}

// Per curve, per shared peak, the index of its own fit's peak that starts it (−1: none).
// A curve with the series' count matches in rising Tm; another matches each of its peaks
// to the nearest maximum the shared starts predict at its rate, nearest pairs first.
std::vector<std::vector<int>> matchPeaks(const std::vector<FitResult>& singles, const ParameterBox& box,
                                         const std::vector<PeakModel>& models)
{
    const std::size_t P = models.size();
    std::vector<std::vector<int>> match(singles.size(), std::vector<int>(P, -1));
    for (std::size_t k = 0; k < singles.size(); ++k) {
        const FitResult& r = singles[k];
        if (r.peaks.size() == P) {
            for (std::size_t p = 0; p < P; ++p)
                match[k][p] = static_cast<int>(p);
            continue;
        }
        const double kEv = r.constants.boltzmann / r.constants.elemCharge;
        const double logRate = std::log(*r.betaKPerMin / 60);
        struct Pair {
            double distance;
            std::size_t own, shared;
        };
        std::vector<Pair> pairs;
        for (std::size_t p = 0; p < P; ++p) {
            const double* v = &box.values[kSharedParameters * p];
            const double Tm = maximumTemperature(models[p], v[kSharedE], v[kSharedLogNu] - logRate,
                                                 v[kSharedOrder], r.T0, kEv);
            for (std::size_t i = 0; i < r.peaks.size(); ++i)
                if (r.peaks[i].model == models[p])
                    pairs.push_back({std::fabs(r.peaks[i].Tm.value - Tm), i, p});
        }
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
        std::vector<char> taken(r.peaks.size(), 0);
        for (const Pair& q : pairs)
            if (!taken[q.own] && match[k][q.shared] < 0 && std::isfinite(q.distance)) {
                taken[q.own] = 1;
                match[k][q.shared] = static_cast<int>(q.own);
            }
    }
    return match;
}

// What the curve's own fit leaves at T, scaled, at least 0: a start for a peak it did not fit.
double leftOver(const FitInput& in, const FitResult& r, double T, double yScale)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < in.T.size(); ++i)
        if (std::fabs(in.T[i] - T) < std::fabs(in.T[best] - T))
            best = i;
    return std::max(0.0, in.I[best] - r.fitted[best]) / yScale;
}

Problem setUp(const SeriesInput& in, const std::vector<Prepared>& prepared, const std::vector<FitResult>& singles,
              int count, std::vector<std::vector<int>>& match)
{
    Problem pr;
    const auto P = static_cast<std::size_t>(count);
    std::vector<std::size_t> reference;
    for (std::size_t k = 0; k < singles.size(); ++k)
        if (singles[k].peaks.size() == P)
            reference.push_back(k);
    if (reference.empty())
        throw FitError("no curve's own fit has " + std::to_string(count) + (count == 1 ? " peak" : " peaks"));
    for (std::size_t p = 0; p < P; ++p) {
        // A first-order peak beside an order model's is that model's at its first-order end
        // (a single fit reports it first order there): the series shares the order model.
        PeakModel model = singles[reference.front()].peaks[p].model;
        for (std::size_t k : reference)
            if (model == PeakModel::FirstOrder && hasFirstOrderEnd(singles[k].peaks[p].model))
                model = singles[k].peaks[p].model;
        for (std::size_t k : reference)
            if (singles[k].peaks[p].model != model &&
                !(singles[k].peaks[p].model == PeakModel::FirstOrder && hasFirstOrderEnd(model)))
                throw FitError(peakLabel(static_cast<int>(p)) + " is " + modelName(model) + " in " +
                               curveLabel(reference.front()) + " but " + modelName(singles[k].peaks[p].model) +
                               " in " + curveLabel(k) + ": a series shares one model per peak");
        pr.models.push_back(model);
    }
    int offset = kSharedParameters * static_cast<int>(P);
    for (std::size_t k = 0; k < in.curves.size(); ++k) {
        const Prepared& curve = prepared[k];
        SeriesCurve c;
        c.layout = curve.layout;
        c.layout.models = pr.models;
        c.layout.background = singles[k].background.kind;
        c.layout.frame = backgroundFrame(curve, c.layout.background);
        c.data = curve.data;
        c.yScale = curve.yScale;
        c.logRate = std::log(*in.curves[k].betaKPerMin / 60);
        c.offset = offset;
        offset += c.blockSize();
        pr.curves.push_back(c);
        c.data = inFileOrder(curve);
        pr.fileCurves.push_back(c);
        c.data = curve.coarse;
        pr.coarse.curves.push_back(c);
        pr.coarse.noise.push_back(curve.noise);
    }
    const auto n = static_cast<std::size_t>(offset);
    pr.box.values.assign(n, 0);
    pr.box.lower.assign(n, -kInf);
    pr.box.upper.assign(n, kInf);
    pr.box.fixed.assign(n, 0);
    for (std::size_t p = 0; p < P; ++p)
        placeShared(pr.box, p, pr.models[p], singles[medianCurve(singles, reference, p)].peaks[p],
                    singles[reference.front()].peaks[p], in.curves.front().nuRange);
    pr.reference = reference;
    match = matchPeaks(singles, pr.box, pr.models);
    for (std::size_t k = 0; k < pr.curves.size(); ++k) {
        const SeriesCurve& c = pr.curves[k];
        const auto j = static_cast<std::size_t>(c.offset);
        for (std::size_t p = 0; p < P; ++p) {
            const int own = match[k][p];
            double Im = 0;
            if (own >= 0) {
                Im = singles[k].peaks[static_cast<std::size_t>(own)].Im.value / c.yScale;
            } else {
                const double* v = &pr.box.values[kSharedParameters * p];
                const double Tm = maximumTemperature(pr.models[p], v[kSharedE], v[kSharedLogNu] - c.logRate,
                                                     v[kSharedOrder], c.layout.T0, c.layout.kEv);
                Im = std::isfinite(Tm) ? leftOver(in.curves[k], singles[k], Tm, c.yScale) : 0.0;
            }
            place(pr.box, j + p, Im, 0, kInf, false);
        }
        placeBackground(singles[k].background, c.layout.frame, c.yScale, &pr.box.values[j + P]);
        if (c.layout.background == BackgroundKind::Exponential) {
            // As the single fit bounds them (ParameterBounds.cpp).
            const double span = c.layout.frame.span;
            pr.box.lower[j + P + 1] = 0;
            place(pr.box, j + P + 2, pr.box.values[j + P + 2], 0.01 * span, 10 * span, false);
        }
    }
    return pr;
}

// The shared peaks in rising Tm on the first curve, as a single fit lists them: the
// solve may carry two overlapping peaks past each other.
void sortByMaximum(Problem& pr, std::vector<std::vector<int>>& match)
{
    const std::size_t P = pr.models.size();
    const SeriesCurve& first = pr.curves.front();
    std::vector<double> Tm(P);
    for (std::size_t p = 0; p < P; ++p) {
        const double* v = &pr.box.values[kSharedParameters * p];
        Tm[p] = maximumTemperature(pr.models[p], v[kSharedE], v[kSharedLogNu] - first.logRate, v[kSharedOrder],
                                   first.layout.T0, first.layout.kEv);
    }
    std::vector<std::size_t> order(P);
    for (std::size_t p = 0; p < P; ++p)
        order[p] = p;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return Tm[a] < Tm[b]; });
    const ParameterBox old = pr.box;
    const std::vector<PeakModel> models = pr.models;
    const std::vector<std::vector<int>> oldMatch = match;
    const auto copy = [&](std::size_t to, std::size_t from) {
        pr.box.values[to] = old.values[from];
        pr.box.lower[to] = old.lower[from];
        pr.box.upper[to] = old.upper[from];
        pr.box.fixed[to] = old.fixed[from];
    };
    for (std::size_t p = 0; p < P; ++p) {
        const std::size_t q = order[p];
        pr.models[p] = models[q];
        for (int k = 0; k < kSharedParameters; ++k)
            copy(kSharedParameters * p + static_cast<std::size_t>(k), kSharedParameters * q + static_cast<std::size_t>(k));
        for (std::size_t c = 0; c < pr.curves.size(); ++c) {
            const auto j = static_cast<std::size_t>(pr.curves[c].offset);
            copy(j + p, j + q);
            match[c][p] = oldMatch[c][q];
        }
    }
    for (SeriesCurve& c : pr.curves)
        c.layout.models = pr.models;
    for (SeriesCurve& c : pr.fileCurves)
        c.layout.models = pr.models;
    for (SeriesCurve& c : pr.coarse.curves)
        c.layout.models = pr.models;
}

double covarianceAt(const Covariance& cov, std::size_t a, std::size_t b)
{
    const int ia = cov.index[a], ib = cov.index[b];
    return ia < 0 || ib < 0 ? 0.0 : cov.matrix(ia, ib);
}

Estimate estimateOf(const ParameterBox& box, const Covariance& cov, std::size_t j, double scale = 1)
{
    Estimate e;
    e.value = box.values[j] * scale;
    e.fixed = box.fixed[j];
    e.error = box.fixed[j] ? 0.0 : cov.ok ? std::sqrt(covarianceAt(cov, j, j)) * std::fabs(scale) : kNotAvailable;
    return e;
}

// A derived value and its error; NaN without the covariance.
Estimate derived(const SeriesJet& v, const Eigen::Matrix4d& C, const Covariance& cov, double scale = 1)
{
    Estimate e = propagate(v, C, scale);
    if (!cov.ok)
        e.error = kNotAvailable;
    return e;
}

// One curve's result under the shared parameters, as a single fit's reads.
FitResult curveResult(const SeriesInput& in, const Problem& pr, std::size_t k,
                      const std::vector<SeriesPeak>& shared, const Covariance& cov)
{
    const FitInput& input = in.curves[k];
    const SeriesCurve& c = pr.fileCurves[k];
    const ParameterBox& box = pr.box;
    const std::size_t P = pr.models.size();
    const auto j0 = static_cast<std::size_t>(c.offset);
    const double betaSec = *input.betaKPerMin / 60;
    const Constants constants = constantsOf(input.constants);
    FitResult r;
    for (std::size_t p = 0; p < P; ++p) {
        const double* s = &box.values[kSharedParameters * p];
        const double Im = box.values[j0 + p];
        // (E, ln ν, order, Im) of this peak at this curve.
        const std::size_t at[4] = {kSharedParameters * p + kSharedE, kSharedParameters * p + kSharedLogNu,
                                   kSharedParameters * p + kSharedOrder, j0 + p};
        Eigen::Matrix4d C;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                C(a, b) = covarianceAt(cov, at[a], at[b]);
        const SeriesJet E(s[kSharedE], 0), logNu(s[kSharedLogNu], 1), order(s[kSharedOrder], 2),
            ImJet(Im, 3);
        const SeriesJet L = logNu - c.logRate;
        const SeriesJet Tm = maximumTemperature(pr.models[p], E, L, order, c.layout.T0, c.layout.kEv);
        const PeakCurve<SeriesJet> curve(pr.models[p], Tm, ImJet, E, order, c.layout.T0, c.layout.kEv);
        PeakResult peak;
        peak.model = pr.models[p];
        peak.Tm = derived(Tm, C, cov);
        peak.Im = estimateOf(box, cov, j0 + p, c.yScale);
        peak.Et = shared[p].Et;
        peak.order = shared[p].order;
        peak.area = derived(curve.area(), C, cov, c.yScale);
        peak.nuOverBeta = derived(exp(L), C, cov);
        peak.nu = shared[p].nu;
        peak.tau0 = Estimate{1 / shared[p].nu.value, shared[p].nu.error / (shared[p].nu.value * shared[p].nu.value)};
        peak.charge = scaled(peak.area, 1 / betaSec);
        if (input.areaCm2)
            peak.Nt = scaled(*peak.charge, 1 / (constants.elemCharge * *input.areaCm2));
        r.peaks.push_back(peak);
    }
    const int m = backgroundParameterCount(c.layout.background);
    r.background.kind = c.layout.background;
    if (m > 0) {
        using BJet = ceres::Jet<double, 3>;
        BJet q[3], abc[3];
        for (int a = 0; a < 3; ++a)
            q[a] = BJet(a < m ? box.values[j0 + P + static_cast<std::size_t>(a)] : 0.0, a);
        backgroundReported(c.layout.background, q, c.layout.frame, abc);
        Eigen::Matrix3d C = Eigen::Matrix3d::Zero();
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < m; ++b)
                C(a, b) = covarianceAt(cov, j0 + P + static_cast<std::size_t>(a), j0 + P + static_cast<std::size_t>(b));
        Estimate* out[3] = {&r.background.A, &r.background.B, &r.background.C};
        for (int a = 0; a < m; ++a) {
            const Eigen::Vector3d g(abc[a].v[0], abc[a].v[1], abc[a].v[2]);
            const double scale = a == 2 ? 1 : c.yScale; // C is in K
            const bool held = cov.index[j0 + P + static_cast<std::size_t>(a)] < 0;
            *out[a] = Estimate{abc[a].a * scale,
                               cov.ok && !held ? std::sqrt(std::max(0.0, g.dot(C * g))) * scale : kNotAvailable};
        }
    }
    r.fitted = seriesValues(c, box.values, &r.components, &r.backgroundCurve);
    const std::size_t n = input.I.size();
    double absSum = 0, fittedSum = 0, squares = 0, weighted = 0, mean = 0, spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
        r.fitted[i] *= c.yScale;
        r.backgroundCurve[i] *= c.yScale;
        for (auto& component : r.components)
            component[i] *= c.yScale;
        mean += input.I[i];
    }
    mean /= static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double d = input.I[i] - r.fitted[i];
        absSum += std::fabs(d);
        fittedSum += r.fitted[i];
        squares += d * d;
        spread += (input.I[i] - mean) * (input.I[i] - mean);
        const double wr = c.data.w[i] * d / c.yScale;
        weighted += wr * wr;
    }
    r.fom = 100 * absSum / fittedSum;
    r.rSquared = 1 - squares / spread;
    // Σ (w·r)² over this curve's readings alone, per reading, in its units (as
    // ResultBuilder.cpp scales a single fit's): its part of the series' figure.
    const double unit = input.weighting == Weighting::Unweighted ? c.yScale * c.yScale
                        : input.weighting == Weighting::Poisson  ? c.yScale
                                                                 : 1;
    r.reducedChiSquare = weighted / static_cast<double>(n) * unit;
    r.constants = constants;
    r.channel = input.channel;
    r.T0 = c.layout.T0;
    r.betaKPerMin = input.betaKPerMin;
    r.nuRange = input.nuRange;
    r.nuRangeBetaKPerMin = *input.betaKPerMin;
    return r;
}

// A count's series solved, its peaks in rising Tm.
struct Solved {
    Problem pr;
    SolverSummary summary;
    int iterations = 0;
    std::vector<std::vector<int>> matches; // against the curves' own fits
};

// The series at `count` from `starts`: the single fits, or the same with one curve's fit at
// this count in place of its own (a count no own fit has). The matches name the peaks of
// the curves' own fits, `singles`.
Solved solveAt(const SeriesInput& in, const std::vector<Prepared>& prepared, const std::vector<FitResult>& singles,
               const std::vector<FitResult>& starts, int count, int threads)
{
    Solved s;
    Problem& pr = s.pr;
    pr = setUp(in, prepared, starts, count, s.matches);
    s.matches = matchPeaks(singles, pr.box, pr.models);
    // From the median energies, and from the first and the last curve with the series'
    // count as they fitted alone: a series of overlapping peaks has local minima that one
    // start can fall into; the least sum of squares is kept.
    std::vector<ParameterBox> boxes = {pr.box};
    for (std::size_t r : {pr.reference.front(), pr.reference.back()}) {
        ParameterBox box = pr.box;
        for (std::size_t p = 0; p < static_cast<std::size_t>(count); ++p)
            placeShared(box, p, pr.models[p], starts[r].peaks[p], starts[pr.reference.front()].peaks[p],
                        in.curves.front().nuRange);
        if (std::none_of(boxes.begin(), boxes.end(), [&](const ParameterBox& b) { return b.values == box.values; }))
            boxes.push_back(box);
    }
    double best = kInf;
    for (ParameterBox& box : boxes) {
        const SolverSummary tried = solveSeries(pr.curves, count, box, in.maxIterations, threads);
        s.iterations += tried.iterations;
        if (tried.failed)
            continue;
        const double squares = seriesSquares(pr.curves, box.values);
        if (squares < best) {
            best = squares;
            s.summary = tried;
            pr.box = box;
        }
    }
    if (!(best < kInf))
        throw FitError("no fit: the series could not be evaluated at the single fits' values");
    sortByMaximum(pr, s.matches);
    return s;
}

std::string peaksText(int n)
{
    return std::to_string(n) + (n == 1 ? " peak" : " peaks");
}

// The curve with a peak of its own whose largest reading is the largest: the one that
// shows the most of a count.
std::size_t brightestCurve(const SeriesInput& in, const std::vector<FitResult>& singles)
{
    std::size_t best = 0;
    double most = -kInf;
    for (std::size_t k = 0; k < singles.size(); ++k) {
        const double top = *std::max_element(in.curves[k].I.begin(), in.curves[k].I.end());
        if (!singles[k].peaks.empty() && top > most) {
            best = k;
            most = top;
        }
    }
    return best;
}

// Peaks of the curves' own fits of one model whose energies agree within this share and
// whose frequency factors within this factor's logarithm are one trap.
constexpr double kSameTrapEnergyShare = 0.05;
constexpr double kSameTrapLogNu = 2.3; // a factor of ten

// The brightest curve's own fit with the distinct traps of all the curves' own fits for its
// peaks (its own first, with their heights; the others' at no height): the start of a count
// no curve's own fit has where that many traps show — curves that each show a trap of
// their own. Fitted alone at that count, the brightest curve adds a peak of no height
// whose place rounding decides, and the other curve's trap may not find it. None where the
// traps are not as many as `count` or a peak has no ν.
std::optional<FitResult> withDistinctTraps(const std::vector<FitResult>& singles, std::size_t bright, int count)
{
    std::vector<std::size_t> curves = {bright};
    for (std::size_t k = 0; k < singles.size(); ++k)
        if (k != bright)
            curves.push_back(k);
    std::vector<PeakResult> traps;
    for (std::size_t k : curves)
        for (const PeakResult& q : singles[k].peaks) {
            if (!q.nu)
                return std::nullopt;
            const bool known = std::any_of(traps.begin(), traps.end(), [&](const PeakResult& t) {
                return t.model == q.model && std::fabs(t.Et.value - q.Et.value) <= kSameTrapEnergyShare * q.Et.value &&
                       std::fabs(std::log(t.nu->value / q.nu->value)) <= kSameTrapLogNu;
            });
            if (known)
                continue;
            traps.push_back(q);
            if (k != bright)
                traps.back().Im.value = 0;
        }
    if (static_cast<int>(traps.size()) != count)
        return std::nullopt;
    FitResult r = singles[bright];
    r.peaks = std::move(traps);
    return r;
}

bool exactSeries(const Problem& pr)
{
    int readings = 0;
    for (const SeriesCurve& c : pr.curves)
        readings += static_cast<int>(c.data.size());
    return seriesSquares(pr.curves, pr.box.values) / readings <= kExactMeanSquares;
}

// The series at every count from the fewest peaks a curve's own fit chose to one more than
// the most, rising until one is exact, into result.countsTried; the chosen one, or where every one
// is refused the count most curves chose, with a warning.
Solved chooseCount(const SeriesInput& in, const std::vector<Prepared>& prepared, SeriesResult& result, int threads)
{
    const std::vector<FitResult>& singles = result.singles;
    result.commonCount = commonCount(singles);
    if (result.commonCount == 0)
        throw FitError("no curve of the series shows a peak");
    result.criterion = in.curves.front().criterion;
    int fewest = kMaxPeakCount, most = 0;
    for (const FitResult& r : singles)
        if (!r.peaks.empty()) {
            fewest = std::min(fewest, static_cast<int>(r.peaks.size()));
            most = std::max(most, static_cast<int>(r.peaks.size()));
        }
    // One more than any curve's own fit: all curves together may show a peak that none
    // shows alone (within the inputs' largest count).
    const int highest = std::max(most, std::min(most + 1, in.curves.front().maxPeaks));
    // The counts no curve's own fit has, each from the brightest curve fitted alone at
    // it: all of them at once, on every core.
    const std::size_t bright = brightestCurve(in, singles);
    std::vector<FitInput> alone;
    std::vector<int> aloneCounts;
    for (int n = fewest; n <= highest; ++n)
        if (std::none_of(singles.begin(), singles.end(), [&](const FitResult& r) { return r.peaks.size() == static_cast<std::size_t>(n); })) {
            alone.push_back(in.curves[bright]);
            alone.back().peakCount = n;
            aloneCounts.push_back(n);
        }
    const std::vector<FitOutcome> aloneFits = alone.empty() ? std::vector<FitOutcome>{} : fitMany(alone, in.threads);
    std::vector<std::optional<Solved>> solved;
    std::string commonError;
    for (int n = fewest; n <= highest; ++n) {
        SeriesCountTrial t;
        t.count = n;
        t.criterion = kInf;
        try {
            const auto at = std::find(aloneCounts.begin(), aloneCounts.end(), n);
            if (at == aloneCounts.end()) {
                solved.push_back(solveAt(in, prepared, singles, singles, n, threads));
            } else {
                const FitOutcome& o = aloneFits[static_cast<std::size_t>(at - aloneCounts.begin())];
                if (!o.result)
                    throw FitError(curveLabel(bright) + " fitted alone at " + peaksText(n) + ": " + o.error);
                std::vector<FitResult> starts = singles;
                starts[bright] = *o.result;
                Solved s = solveAt(in, prepared, singles, starts, n, threads);
                if (std::optional<FitResult> traps = withDistinctTraps(singles, bright, n)) {
                    starts[bright] = std::move(*traps);
                    try {
                        Solved other = solveAt(in, prepared, singles, starts, n, threads);
                        if (seriesSquares(other.pr.curves, other.pr.box.values) <
                            seriesSquares(s.pr.curves, s.pr.box.values))
                            std::swap(s, other);
                        // The one left counts too; the one kept is counted below.
                        result.iterations += other.iterations;
                    } catch (const FitError&) {
                    }
                }
                solved.push_back(std::move(s));
            }
            const Problem& pr = solved.back()->pr;
            result.iterations += solved.back()->iterations;
            t.fom = seriesFom(pr.curves, pr.box.values);
            const SeriesWarning flaw = seriesImplausibility(pr.coarse, pr.box, n);
            t.refusal = flaw.text;
            t.curve = flaw.curve;
            if (t.refusal.empty())
                t.criterion = seriesCriterion(pr.coarse, pr.box, result.criterion);
        } catch (const FitError& e) {
            solved.resize(static_cast<std::size_t>(n - fewest + 1));
            t.refusal = e.what();
            if (n == result.commonCount)
                commonError = e.what();
        }
        result.countsTried.push_back(t);
        // An exact series leaves nothing for another peak to describe.
        const int best = chooseSeriesCount(result.countsTried);
        if (best >= 0 && exactSeries(solved[static_cast<std::size_t>(best)]->pr))
            break;
    }
    int chosen = chooseSeriesCount(result.countsTried);
    if (chosen < 0) {
        chosen = result.commonCount - fewest;
        if (!solved[static_cast<std::size_t>(chosen)])
            throw FitError(commonError);
        result.warnings.push_back({-1, "no count from " + std::to_string(fewest) + " to " +
                                           std::to_string(result.countsTried.back().count) +
                                           " holds shared peaks the data show: the count most curves chose, " +
                                           std::to_string(result.commonCount) + ", stands"});
    }
    return std::move(*solved[static_cast<std::size_t>(chosen)]);
}

} // namespace

SeriesResult fitSeries(const SeriesInput& in)
{
    const auto started = std::chrono::steady_clock::now();
    if (in.curves.size() < 2)
        throw FitError("a series needs at least two curves");
    for (std::size_t k = 0; k < in.curves.size(); ++k)
        if (!in.curves[k].betaKPerMin)
            throw FitError(curveLabel(k) + ": a series needs every curve's heating rate");
    if (in.peakCount && (*in.peakCount < 1 || *in.peakCount > kMaxPeakCount))
        throw FitError("the peak count must be 1 to 15, not " + std::to_string(*in.peakCount));

    std::vector<FitInput> inputs = in.curves;
    if (in.peakCount)
        for (FitInput& f : inputs)
            f.peakCount = in.peakCount;
    std::vector<std::size_t> all(inputs.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k] = k;
    SeriesResult result;
    result.singles = singleFits(inputs, in.threads, all);
    result.singleSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.peakCountChosen = !in.peakCount;
    std::vector<Prepared> prepared;
    for (const FitInput& f : in.curves)
        prepared.push_back(prepareCurve(f));
    // The series' solves share the cores among the curves' residuals; more threads than
    // curves would idle.
    const int threads = static_cast<int>(std::min<std::size_t>(
        in.threads ? in.threads : usableCores(), in.curves.size()));
    Solved solved = in.peakCount ? solveAt(in, prepared, result.singles, result.singles, *in.peakCount, threads)
                                 : chooseCount(in, prepared, result, threads);
    Problem& pr = solved.pr;
    const SolverSummary summary = solved.summary;
    result.matches = solved.matches;
    const int P = static_cast<int>(pr.models.size());
    if (in.peakCount)
        result.iterations += solved.iterations;
    result.converged = summary.converged;
    for (const SeriesCurve& c : pr.curves)
        result.readings += static_cast<int>(c.data.size());
    result.freeParameters = pr.box.freeCount();
    const double squares = seriesSquares(pr.curves, pr.box.values);
    const int dof = result.readings - result.freeParameters;
    const double variance = dof > 0 ? squares / dof : kNotAvailable;
    result.reducedChiSquare = variance;
    Covariance cov = covarianceOfNormal(seriesNormalMatrix(pr.curves, P, pr.box), pr.box.fixed, variance);
    bool backgroundsHeld = false;
    if (!cov.ok) {
        // A background the data do not pin (an exponential of no height, whose C is then
        // free) leaves JᵀJ singular though the peaks are well determined: their errors
        // with the backgrounds held where they are.
        ParameterBox held = pr.box;
        for (const SeriesCurve& c : pr.curves)
            for (int q = 0; q < backgroundParameterCount(c.layout.background); ++q)
                held.fixed[static_cast<std::size_t>(c.offset + P + q)] = 1;
        cov = covarianceOfNormal(seriesNormalMatrix(pr.curves, P, held), held.fixed, variance);
        backgroundsHeld = cov.ok;
    }

    // The curvature's errors hold for a valley that is a parabola out to three of them; a
    // free order parameter trading against its neighbours' bends it, and there the sum of
    // squares lets the energy and ln ν (nearly one direction) stray further: both widened
    // by what holding the energy three errors away shows. Peaks of fixed order keep the
    // parabola (series of first-order peaks cover their traps as the curvature says), and
    // an exact series has no valley but the solver's last digits.
    bool orderFree = false;
    for (int p = 0; p < P; ++p)
        orderFree = orderFree || !pr.box.fixed[static_cast<std::size_t>(kSharedParameters * p) + kSharedOrder];
    std::vector<double> widening(static_cast<std::size_t>(P), 1.0);
    if (cov.ok && orderFree && squares / result.readings > kExactMeanSquares)
        for (int p = 0; p < P; ++p) {
            const std::size_t j = static_cast<std::size_t>(kSharedParameters * p) + kSharedE;
            if (pr.box.fixed[j])
                continue;
            std::vector<double> column(pr.box.size());
            for (std::size_t i = 0; i < column.size(); ++i)
                column[i] = covarianceAt(cov, i, j);
            widening[static_cast<std::size_t>(p)] =
                profileWidening(pr.curves, P, pr.box, j, column, variance, squares, kProfileIterations,
                                threads);
        }
    for (int p = 0; p < P; ++p) {
        const std::size_t j = static_cast<std::size_t>(kSharedParameters * p);
        SeriesPeak peak;
        peak.model = pr.models[static_cast<std::size_t>(p)];
        peak.Et = estimateOf(pr.box, cov, j + kSharedE);
        peak.logNu = estimateOf(pr.box, cov, j + kSharedLogNu);
        peak.Et.error *= widening[static_cast<std::size_t>(p)];
        peak.logNu.error *= widening[static_cast<std::size_t>(p)];
        peak.widening = widening[static_cast<std::size_t>(p)];
        const double nu = std::exp(peak.logNu.value);
        peak.nu = Estimate{nu, nu * peak.logNu.error};
        peak.order = estimateOf(pr.box, cov, j + kSharedOrder);
        if (peak.model == PeakModel::FirstOrder || peak.model == PeakModel::SecondOrder)
            peak.order = Estimate{peak.model == PeakModel::FirstOrder ? 1.0 : 2.0, 0.0, false};
        result.peaks.push_back(peak);
        static const char* const kNames[] = {" Et", " ln nu", " order"};
        for (int q = 0; q < kSharedParameters; ++q)
            if (!pr.box.fixed[j + static_cast<std::size_t>(q)])
                result.correlationNames.push_back(peakLabel(p) + kNames[q]);
    }
    std::vector<std::size_t> sharedFree;
    for (std::size_t j = 0; j < static_cast<std::size_t>(kSharedParameters * P); ++j)
        if (!pr.box.fixed[j])
            sharedFree.push_back(j);
    for (std::size_t a : sharedFree) {
        std::vector<double> row;
        for (std::size_t b : sharedFree)
            row.push_back(cov.ok ? covarianceAt(cov, a, b) /
                                       std::sqrt(covarianceAt(cov, a, a) * covarianceAt(cov, b, b))
                                 : kNotAvailable);
        result.correlations.push_back(row);
    }

    double absSum = 0, fittedSum = 0;
    for (std::size_t k = 0; k < in.curves.size(); ++k) {
        FitResult r = curveResult(in, pr, k, result.peaks, cov);
        r.converged = summary.converged;
        r.peakCountChosen = result.peakCountChosen;
        for (std::size_t i = 0; i < r.fitted.size(); ++i) {
            absSum += std::fabs(in.curves[k].I[i] - r.fitted[i]);
            fittedSum += r.fitted[i];
        }
        const double own = result.singles[k].fom;
        if (r.fom > kSeriesFomRatio * own && r.fom - own > kSeriesFomExcess)
            result.warnings.push_back(
                {static_cast<int>(k), curveLabel(k) + ": FOM " + number(r.fom) +
                                          " % with the shared parameters against " + number(own) +
                                          " % fitted alone: one set of parameters does not describe it"});
        result.curves.push_back(std::move(r));
    }
    result.fom = 100 * absSum / fittedSum;
    // The chosen count's line is the result's own, to the last digit.
    for (SeriesCountTrial& t : result.countsTried)
        if (t.count == P)
            t.fom = result.fom;
    std::vector<double> betas;
    for (const FitInput& f : in.curves)
        betas.push_back(*f.betaKPerMin);
    if (std::any_of(betas.begin(), betas.end(), [&](double b) { return b != betas.front(); }))
        for (int p = 0; p < P; ++p) {
            // Through the curves whose own fit has this peak.
            std::vector<double> Tm, rates;
            for (std::size_t k = 0; k < result.singles.size(); ++k) {
                const int own = result.matches[k][static_cast<std::size_t>(p)];
                if (own < 0)
                    continue;
                Tm.push_back(result.singles[k].peaks[static_cast<std::size_t>(own)].Tm.value);
                rates.push_back(betas[k]);
            }
            HeatingRateResult line;
            if (std::any_of(rates.begin(), rates.end(), [&](double b) { return b != rates.front(); }))
                line = heatingRateOfMaxima(Tm, rates, constantsOf(in.curves.front().constants));
            result.heatingRates.push_back(line);
        }
    // A peak only one curve has charge of, among curves with charge: the others do not
    // show it, and it may be that curve's own trap rather than a shared one.
    std::vector<std::vector<char>> charged;
    std::vector<char> anyCharge(pr.curves.size(), 0);
    for (int p = 0; p < P; ++p) {
        charged.push_back(chargedCurves(pr.coarse, pr.box, p));
        for (std::size_t k = 0; k < anyCharge.size(); ++k)
            anyCharge[k] = anyCharge[k] || charged.back()[k];
    }
    if (std::count(anyCharge.begin(), anyCharge.end(), 1) > 1)
        for (int p = 0; p < P; ++p) {
            const std::vector<char>& c = charged[static_cast<std::size_t>(p)];
            if (std::count(c.begin(), c.end(), 1) != 1)
                continue;
            const auto k = static_cast<std::size_t>(std::find(c.begin(), c.end(), 1) - c.begin());
            result.warnings.push_back({static_cast<int>(k), curveLabel(k) + ": the only curve with " + peakLabel(p) +
                                                                "'s charge: the others do not show it, and one set of "
                                                                "parameters may not describe the series"});
        }
    if (!summary.converged)
        result.warnings.push_back({-1, "the series fit did not converge: " + summary.message});
    if (!cov.ok)
        result.warnings.push_back({-1, "the series fit's covariance is singular: no standard errors"});
    if (backgroundsHeld)
        result.warnings.push_back({-1, "the series fit's covariance is singular with every background free: "
                                       "the standard errors hold the backgrounds at their values"});
    for (int p = 0; p < P; ++p) {
        const std::size_t j = static_cast<std::size_t>(kSharedParameters * p);
        static const char* const kNames[] = {"Et", "ν", "order"};
        for (int q = 0; q < kSharedParameters; ++q) {
            const std::size_t at = j + static_cast<std::size_t>(q);
            if (pr.box.fixed[at])
                continue;
            const double lo = pr.box.lower[at], hi = pr.box.upper[at], v = pr.box.values[at];
            const double tol = 1e-6 * (std::isfinite(hi - lo) ? hi - lo : 1);
            const bool atLower = std::isfinite(lo) && v - lo <= tol, atUpper = std::isfinite(hi) && hi - v <= tol;
            if (atLower || atUpper)
                result.warnings.push_back(
                    {-1, peakLabel(p) + ": " + kNames[q] + " is on its " + (atLower ? "lower" : "upper") +
                             " bound " + number(q == kSharedLogNu ? std::exp(atLower ? lo : hi) : atLower ? lo : hi) +
                             (q == kSharedE ? " eV" : q == kSharedLogNu ? " Hz" : "")});
        }
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Each curve's report tells of the series' solve it came out of.
    for (FitResult& r : result.curves) {
        r.iterations = result.iterations;
        r.seconds = result.seconds;
    }
    return result;
}

} // namespace tsc::fit
