/*
 * Builds the box a fit moves in: each parameter's start, bounds and fixed flag, in the fit's
 * units. configure() sorts the guesses by Tm, pairs them with the user's set-ups, then writes four
 * entries per peak and the background's at the offset the layout gives. Most entries go through
 * place(), which merges defaults with the user's setting; first and second order bypass it.
 * setModel() and frequencyBound() later work on a box built this way.
 */
#include "ParameterBounds.h"

#include <algorithm>
#include <cmath>

#include "FrequencyParameter.h"
#include "PreparedCurve.h"

namespace tsc::fit {

namespace {

// Default bounds of the peak parameters (Tm's follow the data, E's bounds are
// kEtLower and kEtUpper), each wide enough for every trap of the literature.
constexpr double kImUpper = 10;                         // × the largest reading
constexpr double kOrderLowerGeneral = 1.0001, kOrderUpperGeneral = 4;
constexpr double kAlphaLower = 1e-4, kAlphaUpper = 1 - 1e-4;
constexpr double kRLowerBelow = 1e-4, kRUpperBelow = 1 - 1e-4;
constexpr double kRLowerAbove = 1 + 1e-4, kRUpperAbove = 100;

} // namespace

// The user's bounds can narrow the default range but not widen it: with `scale` 1000, an upper
// bound of 50000 becomes 50 and a default of 10 stays, while 5000 becomes 5 and replaces it.
void place(ParameterBox& box, std::size_t j, const ParameterSetting& s, double start,
           double lower, double upper, double scale)
{
    if (s.lower)
        lower = std::max(lower, *s.lower / scale);
    if (s.upper)
        upper = std::min(upper, *s.upper / scale);
    if (hasValue(s.start))
        start = *s.start / scale;
    // A free start is pulled into the range; a fixed one is kept as given, even outside it.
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

namespace {

// A peak's order parameter: fixed for first and second order (1 or 2), else the user's
// setting within the model's range.
void placeOrder(ParameterBox& box, std::size_t j, PeakModel model, const ParameterSetting& s)
{
    double lower, upper, value;
    // No start counts as 0, which puts an OTOR peak below 1 (start 0.5). A start of 3 picks the
    // range above 1, and place() then puts 3 in the stead of the default 2.
    orderBounds(model, hasValue(s.start) ? *s.start : 0, lower, upper, value);
    if (model == PeakModel::FirstOrder || model == PeakModel::SecondOrder) {
        // orderBounds() gives 0 … 0 here, which would exclude the value 1 or 2, so the fixed entry
        // gets open bounds instead.
        box.values[j] = value;
        box.lower[j] = -kInf;
        box.upper[j] = kInf;
        box.fixed[j] = 1;
    } else {
        place(box, j, s, value, lower, upper);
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
    // A peak whose maximum lies outside the readings is not one the data show.
    const double TmUpper = p.Thi;
    place(box, j + kTm, s.Tm, g.Tm, TmLower, TmUpper);
    place(box, j + kIm, s.Im, g.Im, 0, kImUpper, p.yScale);
    place(box, j + kEt, s.Et, g.Et, kEtLower, kEtUpper);
    placeOrder(box, j + kOrder, model, s.order);
}

void placeBackground(const Prepared& p, ParameterBox& box, std::size_t j, BackgroundKind kind)
{
    const BackgroundSetup& s = p.input->background;
    const BackgroundFrame frame = backgroundFrame(p, kind);
    // The default level is the lowest coarse reading, or 0 if that is negative. At least one
    // reading is needed, since the minimum is dereferenced.
    const double floor = *std::min_element(p.coarse.y.begin(), p.coarse.y.end());
    const double base = std::max(0.0, floor);
    const double y = p.yScale;
    switch (kind) {
    case BackgroundKind::None:
        break;
    case BackgroundKind::Constant:
        place(box, j, s.A, base, -kInf, kInf, y);
        break;
    case BackgroundKind::Linear: {
        // The user's A and B (A + B·T) in the fit's value at Tref and slope × span.
        ParameterSetting p0 = s.A, p1 = s.B;
        const double Tref = frame.Tref, span = frame.span;
        // The first parameter becomes A + B·Tref, which a bound on A alone does not limit; the
        // user's bounds are dropped here, the fixed flags kept.
        p0.lower.reset();
        p0.upper.reset();
        p1.lower.reset();
        p1.upper.reset();
        if (hasValue(s.A.start) || hasValue(s.B.start)) {
            // In the user's units, as place() divides by y afterwards: A = 100, B = 2, Tref = 400
            // and span = 200 give 900 and 400, so 0.9 and 0.4 at y = 1000.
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
        // The parameter is B·exp(Tref/C), which moves with C, so bounds on B do not carry over. B
        // = 0.01, Tref = 300 and C0 = 50 give 0.01·e^6 ≈ 4.03.
        ParameterSetting p1 = s.B;
        p1.lower.reset();
        p1.upper.reset();
        const double C0 = hasValue(s.C.start) ? *s.C.start : 0.1 * p.span;
        if (hasValue(s.B.start))
            p1.start = *s.B.start * std::exp(frame.Tref / C0);
        place(box, j, s.A, base, -kInf, kInf, y);
        place(box, j + 1, p1, 0.01, 0, kInf, y);
        place(box, j + 2, s.C, C0, 0.01 * p.span, 10 * p.span);
        break;
    }
    }
}

// The set-ups matched to automatic guesses (sorted by Tm): a set-up with a Tm start takes
// the guess nearest to it, the others take the guesses left in rising Tm.
} // namespace

// Set-ups with a Tm start choose first, in the user's order, and a taken guess is gone: of guesses
// at 400 and 500 K, starts of 410 and 420 get 400 and 500. Set-ups beyond the number of guesses
// are left out. The pointers lead into `in.peaks`, which must outlive them.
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

Configuration configure(const Prepared& p, std::vector<PeakGuess> guesses, BackgroundKind background)
{
    // Has to come before matchSetups(), which hands out the remaining guesses in the order it
    // finds them; it also sets the peaks' order in the box.
    std::sort(guesses.begin(), guesses.end(),
              [](const PeakGuess& a, const PeakGuess& b) { return a.Tm < b.Tm; });
    const auto setups = matchSetups(*p.input, guesses);
    Configuration c;
    c.background = background;
    CurveLayout layout = p.layout;
    layout.background = background;
    for (std::size_t g = 0; g < guesses.size(); ++g) {
        c.models.push_back(setups[g] ? setups[g]->model : p.input->model);
        c.ownEnergyBounds.push_back(setups[g] && (setups[g]->Et.lower || setups[g]->Et.upper));
        // A pointer difference, valid because the match points into this same array; −1 marks a
        // peak without a set-up.
        c.setup.push_back(setups[g] ? static_cast<int>(setups[g] - p.input->peaks.data()) : -1);
    }
    layout.models = c.models;
    const auto n = static_cast<std::size_t>(layout.parameterCount());
    c.box.values.assign(n, 0);
    c.box.lower.assign(n, -kInf);
    c.box.upper.assign(n, kInf);
    c.box.fixed.assign(n, 0);
    for (std::size_t g = 0; g < guesses.size(); ++g)
        placePeak(p, c.box, static_cast<int>(g), c.models[g], guesses[g], setups[g]);
    placeBackground(p, c.box, static_cast<std::size_t>(layout.backgroundOffset()), background);
    return c;
}

// The empty setting drops what the user set for the order.
void setModel(Configuration& c, std::size_t peak, PeakModel model)
{
    c.models[peak] = model;
    placeOrder(c.box, kPeakParameters * peak + kOrder, model, ParameterSetting{});
}

int frequencyBound(const Prepared& p, const Configuration& c, std::size_t peak, double tolerance)
{
    if (std::isnan(p.logFrequencyLower))
        return 0;
    const std::size_t j = kPeakParameters * peak;
    if (c.box.fixed[j + kEt] || c.ownEnergyBounds[peak])
        return 0;
    // In a window of 20 to 40, tolerance 0.01 makes a margin of 0.2: L = 20.15 gives −1, 30 gives
    // 0. An L outside the window also counts as on its edge.
    const double L = logFrequencyOf(c.box.values[j + kTm], c.box.values[j + kEt], p.kEv);
    const double tol = tolerance * (p.logFrequencyUpper - p.logFrequencyLower);
    if (L - p.logFrequencyLower <= tol)
        return -1;
    if (p.logFrequencyUpper - L <= tol)
        return 1;
    return 0;
}

} // namespace tsc::fit
