#include "Plausibility.h"

#include <algorithm>
#include <cmath>

#include "Covariance.h"
#include "FirstOrderLimit.h"
#include "OnePeakMore.h"
#include "ParameterBounds.h"
#include "PreparedCurve.h"
#include "Refinement.h"

namespace tsc::fit {

namespace {

// Two peaks closer than this share of the narrower one's full width at half height are
// one to the data: their sum is a single peak of another shape, within the noise.
constexpr double kResolvedShare = 1.0 / 3;

// A peak's energy and height must each be known to better than themselves (one standard
// error from none): a small peak's height trades with the background it stands on (a
// peak at the hot end with a black body's rise) and its energy with its neighbours', and
// the criterion has already judged whether the data need the peak at all. (At half of the
// energy, the truth's own nine peaks of LiF-like curves with a spread of depths were
// refused on every curve, and the natural-dose flint record fell from three peaks at FOM
// 1.5 % to two at 4.8 %.)
constexpr double kEnergyErrorShare = 1.0;
constexpr double kHeightErrorShare = 1.0;

// The peak the data pin least when one is not pinned: each free energy and each free height
// must be known to the shares above of themselves, by the fit's covariance.
// A peak the data do not pin (one of two that trade against each other, or one that only
// soaks up the model's error) is not one a researcher could report. kAllDetermined when
// every one is; −1 when the covariance cannot be formed at all.
constexpr int kAllDetermined = -2;

int leastDetermined(const Prepared& p, const Trial& t)
{
    const ParameterBox& box = t.config.box;
    const double dof = static_cast<double>(p.coarse.size()) - box.freeCount();
    if (t.config.models.empty() || !(dof > 0) || exact(t, p.coarse))
        return kAllDetermined;
    const Covariance cov = covarianceOf(layoutOf(p, t.config), p.coarse, box, t.squares / dof);
    if (!cov.ok)
        return -1;
    const auto error = [&](std::size_t j) {
        return cov.index[j] < 0 ? 0.0 : std::sqrt(cov.matrix(cov.index[j], cov.index[j]));
    };
    int worst = kAllDetermined;
    double worstShare = 1;
    for (std::size_t k = 0; k < t.config.models.size(); ++k) {
        const std::size_t j = kPeakParameters * k;
        const double share = std::max(error(j + kEt) / (kEnergyErrorShare * box.values[j + kEt]),
                                      error(j + kIm) / (kHeightErrorShare * box.values[j + kIm]));
        if (!(share <= worstShare)) {
            worst = static_cast<int>(k);
            worstShare = std::isnan(share) ? kInf : share;
        }
    }
    return worst;
}

} // namespace

bool belowNoise(const Prepared& p, const Trial& t, std::size_t k)
{
    const std::size_t j = kPeakParameters * k;
    return !t.config.box.fixed[j + kIm] &&
           t.config.box.values[j + kIm] < kNoiseHeights * noiseAt(p, t.config.box.values[j + kTm]);
}

double informationCriterion(double squares, double n, double k, Criterion criterion)
{
    const double mean = std::max(squares / n, kExactMeanSquares);
    const double penalty = criterion == Criterion::Aic ? 2 * k : k * std::log(n);
    return n * std::log(mean) + penalty;
}

double criterionOf(const Prepared& p, const Trial& t)
{
    double sum = 0;
    if (!exact(t, p.coarse)) {
        const std::vector<double> yhat = curveValues(layoutOf(p, t.config), p.coarse, t.config.box.values);
        for (std::size_t i = 0; i < yhat.size(); ++i) {
            const double r = (p.coarse.y[i] - yhat[i]) / p.noise[i];
            sum += r * r;
        }
    }
    return informationCriterion(sum, static_cast<double>(p.coarse.size()), t.config.box.freeCount(),
                                p.input->criterion);
}

double coarseFom(const Prepared& p, const Trial& t)
{
    return fomOn(p, t, p.coarse);
}

bool plausible(const Prepared& p, const Trial& t, Resolution resolution)
{
    return flawOf(p, t, resolution).kind == FlawKind::None;
}

std::string implausiblePeak(const Prepared& p, const Trial& t)
{
    return flawOf(p, t).reason;
}

std::vector<PeakFlaw> flawsOf(const Prepared& p, const Trial& t, Resolution resolution)
{
    const ParameterBox& box = t.config.box;
    const std::size_t peaks = t.config.models.size();
    const auto onBound = [&](std::size_t j) {
        if (box.fixed[j])
            return false;
        const double tol = 1e-4 * (box.upper[j] - box.lower[j]);
        return box.values[j] - box.lower[j] <= tol || box.upper[j] - box.values[j] <= tol;
    };
    const bool window = !std::isnan(p.logFrequencyLower);
    // In rising Tm, as the report numbers the peaks.
    std::vector<std::size_t> order(peaks);
    for (std::size_t k = 0; k < peaks; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return box.values[kPeakParameters * a + kTm] < box.values[kPeakParameters * b + kTm];
    });
    const auto rank = [&](std::size_t k) {
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), k) - order.begin()) + 1;
    };
    const auto label = [&](std::size_t k) { return "peak " + std::to_string(rank(k)); };
    std::vector<PeakFlaw> flaws;
    const auto flaw = [&](std::size_t k, FlawKind kind, const std::string& reason) {
        flaws.push_back({static_cast<int>(k), kind, reason});
    };
    std::vector<double> width(peaks);
    for (std::size_t k = 0; k < peaks; ++k) {
        const std::size_t j = kPeakParameters * k;
        const bool byFrequency = window && !t.config.ownEnergyBounds[k];
        const double Tm = box.values[j + kTm], Et = box.values[j + kEt];
        width[k] = chenWidth(Tm, Et, p.kEv);
        if (onBound(j + kTm))
            flaw(k, FlawKind::OnBound, label(k) + "'s Tm is on a bound");
        else if (byFrequency && frequencyBound(p, t.config, k, 1e-4) != 0)
            flaw(k, FlawKind::OnBound, label(k) + "'s frequency factor is on a bound of its window");
        else if (!byFrequency && onBound(j + kEt))
            flaw(k, FlawKind::OnBound, label(k) + "'s Et is on a bound");
        else if (orderOnOtherBound(t.config, k))
            flaw(k, FlawKind::OnBound, label(k) + "'s order is on a bound");
        else if (belowNoise(p, t, k))
            flaw(k, FlawKind::BelowNoise, label(k) + " is lower than three times the noise");
        // Both its half heights among the readings: a peak that only rises at the end of
        // the readings is the background's rise, or one that was never measured.
        else if (Tm - 0.5 * width[k] < p.Tlo || Tm + 0.5 * width[k] > p.Thi)
            flaw(k, FlawKind::OutsideReadings, label(k) + "'s half heights are not both among the readings");
    }
    const auto byShape = [&](std::size_t a, std::size_t b) {
        return resolution == Resolution::ByShape && t.config.models[a] == PeakModel::FirstOrder &&
               t.config.models[b] == PeakModel::FirstOrder &&
               std::max(width[a], width[b]) >= kResolvedWidths * std::min(width[a], width[b]);
    };
    for (std::size_t a = 0; a < peaks; ++a)
        for (std::size_t b = a + 1; b < peaks; ++b)
            if (std::fabs(box.values[kPeakParameters * a + kTm] - box.values[kPeakParameters * b + kTm]) <
                    kResolvedShare * std::min(width[a], width[b]) &&
                !byShape(a, b))
                flaw(box.values[kPeakParameters * a + kIm] < box.values[kPeakParameters * b + kIm] ? a : b,
                     FlawKind::Unresolved,
                     "peaks " + std::to_string(std::min(rank(a), rank(b))) + " and " +
                         std::to_string(std::max(rank(a), rank(b))) + " are closer than a third of a width");
    if (flaws.empty()) {
        const int loose = leastDetermined(p, t);
        if (loose != kAllDetermined)
            flaws.push_back({loose, FlawKind::NotPinned, "the data do not pin every peak's energy and height"});
    }
    return flaws;
}

PeakFlaw flawOf(const Prepared& p, const Trial& t, Resolution resolution)
{
    const std::vector<PeakFlaw> flaws = flawsOf(p, t, resolution);
    return flaws.empty() ? PeakFlaw{} : flaws.front();
}

} // namespace tsc::fit
