/*
 * Turns a solved trial, whose heights and background are fractions of the largest reading, into
 * the result in the data's own units. buildResult() takes the covariance of the box's parameters
 * once and carries it through derivatives to the standard errors and to one named covariance
 * matrix. Peaks are renumbered in rising Tm, while the curves keep the readings' file order so
 * that they can be compared with the input. The warnings come last, since they draw on the peaks'
 * ranks, the covariance and the filled result.
 */
#include "ResultBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include <Eigen/Dense>
#include <ceres/jet.h>

#include "BackgroundModel.h"
#include "Covariance.h"
#include "FitFailure.h"
#include "HeldFrequency.h"
#include "ParameterBounds.h"
#include "PeakModel.h"

namespace tsc::fit {

namespace {

// Looked up by a parameter's place within its peak, so the order has to follow kTm, kIm, kEt,
// kOrder.
const char* const kPeakParameterNames[] = {"Tm", "Im", "Et", "order"};
const char* const kBackgroundParameterNames[] = {"A", "B", "C"};

// Goes through the box once: kPeakParameters values for each peak, then the background's. Peaks
// are named by `rank`, their place in rising Tm, not by their place in the box.
void warnOnBounds(const Prepared& p, const Configuration& c, const std::vector<int>& rank,
                  std::vector<FitWarning>& warnings)
{
    const ParameterBox& box = c.box;
    for (std::size_t j = 0; j < box.size(); ++j) {
        if (box.fixed[j])
            continue;
        const bool peak = j < static_cast<std::size_t>(kPeakParameters) * c.models.size();
        // With two peaks of four parameters, j = 6 gives q = 2, the second peak's Et, and j = 9
        // gives q = 1, the background's B.
        const int q = static_cast<int>(peak ? j % kPeakParameters : j - kPeakParameters * c.models.size());
        // Only where the fit's parameter is the reported one.
        if (!peak && !(c.background == BackgroundKind::Constant ||
                       (c.background == BackgroundKind::Exponential && q != 0)))
            continue;
        // An energy that moved through its frequency factor has the window as its bound.
        if (peak && q == kEt && !std::isnan(p.logFrequencyLower) && !c.ownEnergyBounds[j / kPeakParameters]) {
            const std::size_t k = j / kPeakParameters;
            // Negative at the lower end of the window, positive at the upper, 0 inside it. The
            // energy's own box limits are not looked at for such a peak.
            const int side = frequencyBound(p, c, k, 1e-6);
            if (side == 0)
                continue;
            FitWarning w;
            w.kind = WarningKind::OnBound;
            w.peak = rank[k];
            w.parameter = "nu";
            // logFrequencyLower is a number only where prepareCurve() was given a nuRange, so it
            // can be dereferenced here. The text quotes the input's Hz, not the solver's logarithm
            // over the heating rate.
            const double bound = side < 0 ? p.input->nuRange->lower : p.input->nuRange->upper;
            w.text = peakLabel(w.peak) + ": ν is on its " + (side < 0 ? "lower" : "upper") +
                     " bound " + number(bound) + " Hz";
            warnings.push_back(w);
            continue;
        }
        const double lo = box.lower[j], hi = box.upper[j], v = box.values[j];
        // The tolerance is a millionth of the window: 2e-4 K for a Tm between 300 and 500 K. Where
        // a side is open the width is infinite, and 1 stands in for it.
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
        // Heights and the background's A and B are held as fractions of the largest reading, so
        // their bounds are scaled back for the text: a bound of 2 at yScale 500 reads 1000.
        // Temperatures, energies, orders and C are quoted as they stand.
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

// Looks at each pair of parameters once (b > a) and warns where the correlation's size is above
// 0.99. Without a covariance there is nothing to judge.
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
            // A negative index marks a parameter without a row in the matrix, such as a fixed one.
            const int ia = cov.index[a], ib = cov.index[b];
            if (ia < 0 || ib < 0)
                continue;
            // Covariance over the product of the deviations: −1.99 with variances 4 and 1 gives
            // −1.99 / 2 = −0.995, which is reported.
            const double r = cov.matrix(ia, ib) / std::sqrt(cov.matrix(ia, ia) * cov.matrix(ib, ib));
            // Negated so that a NaN, from a variance that is not positive, is passed over as well.
            if (!(std::fabs(r) > 0.99))
                continue;
            FitWarning w;
            w.kind = WarningKind::Correlated;
            describe(a, w.peak, w.parameter);
            describe(b, w.otherPeak, w.otherParameter);
            const auto label = [](int peak, const std::string& name) {
                return (peak >= 0 ? peakLabel(peak) + " " : std::string("background ")) + name;
            };
            // The hint about telling peaks apart is added only for parameters of two different
            // peaks; within one peak, or with the background, a strong correlation does not say
            // that.
            w.text = label(w.peak, w.parameter) + " and " + label(w.otherPeak, w.otherParameter) +
                     " are correlated (" + number(r) + ")" +
                     (w.peak >= 0 && w.otherPeak >= 0 && w.peak != w.otherPeak
                          ? ": the two peaks are hard to tell apart"
                          : "");
            warnings.push_back(w);
        }
    }
}

// A FOM in three figures: 1.09, 30.2.
std::string fomText(double fom)
{
    // Three significant figures take ten characters at most (-1.23e-308), so the buffer cannot run
    // out. to_chars writes no terminator, hence the string is built from the end pointer.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, fom, std::chars_format::general, 3);
    return std::string(text, written.ptr);
}

// Tells of each peak whose energy the fit held (HeldFrequency.h).
void warnOnHeld(const Prepared& p, const Configuration& c, const std::vector<int>& rank,
                std::vector<FitWarning>& warnings)
{
    for (std::size_t k = 0; k < c.models.size(); ++k) {
        if (!heldByFit(p, c, k))
            continue;
        FitWarning w;
        w.kind = WarningKind::Held;
        w.peak = rank[k];
        w.parameter = "Et";
        w.text = peakLabel(w.peak) + ": the data do not fix its energy; Et is held at " +
                 number(c.box.values[kPeakParameters * k + kEt]) +
                 " eV, where its frequency factor is the mean of the other peaks'";
        warnings.push_back(w);
    }
}

// Tells of the refused count that fits best where it fits far better than the one chosen,
// so that the user can judge it: the search found no plausible fit of that count.
void warnOnRefusedCount(const CountChoice& choice, int chosen, std::vector<FitWarning>& warnings)
{
    // refusals[k] belongs to counts[k]; lists of different lengths cannot be matched up.
    if (!choice.chosen || choice.refusals.size() != choice.counts.size())
        return;
    const auto at = std::find(choice.counts.begin(), choice.counts.end(), chosen);
    if (at == choice.counts.end())
        return;
    const double chosenFom = choice.foms[static_cast<std::size_t>(at - choice.counts.begin())];
    // The list's size means "none found yet". An empty refusal marks a count that was not refused,
    // which is no candidate here.
    std::size_t best = choice.counts.size();
    for (std::size_t k = 0; k < choice.counts.size(); ++k)
        if (!choice.refusals[k].empty() && (best == choice.counts.size() || choice.foms[k] < choice.foms[best]))
            best = k;
    // The refused fit's FOM must stay below the chosen one's even after multiplying by
    // kRefusedFomRatio. The negated comparison also keeps quiet when a FOM is NaN.
    if (best == choice.counts.size() || !(kRefusedFomRatio * choice.foms[best] < chosenFom))
        return;
    FitWarning w;
    w.kind = WarningKind::BetterRefused;
    const int n = choice.counts[best];
    w.text = std::to_string(n) + (n == 1 ? " peak fits" : " peaks fit") + " far better (FOM " +
             fomText(choice.foms[best]) + " % against " + fomText(chosenFom) +
             " %) but " + (n == 1 ? "was" : "were") + " refused: " + choice.refusals[best] +
             "; the curve may hold more than the peaks found, or peaks of another kinetic order";
    warnings.push_back(w);
}

} // namespace

// `trial` must have been solved on p.data, not on the coarse curve: its squares are divided by the
// degrees of freedom of every reading, and the covariance is taken on p.data too.
FitResult buildResult(const Prepared& p, const Trial& trial, const CountChoice& choice)
{
    const FitInput& in = *p.input;
    const Configuration& c = trial.config;
    FitResult r;
    r.constants = p.constants;
    r.channel = in.channel;
    // Taken from the layout because the input may give none; prepareCurve() then uses the lowest
    // temperature, or the first channel's start.
    r.T0 = p.layout.T0;
    r.betaKPerMin = in.betaKPerMin;
    r.nuRange = in.nuRange;
    // The same fallback rate prepareCurve() used to turn the Hz window into the solver's, so the
    // result tells which rate the window rests on.
    r.nuRangeBetaKPerMin = in.betaKPerMin.value_or(kAssumedBetaKPerMin);
    r.automaticBackground = in.automaticBackground;
    r.automaticModel = in.automaticModel && in.peaks.empty();
    r.setups = in.peaks;
    r.weighting = in.weighting;
    r.loss = in.loss;
    r.areaCm2 = in.areaCm2;
    r.peakCountChosen = choice.chosen;
    r.criterion = in.criterion;
    r.criterionCounts = choice.counts;
    r.criterionValues = choice.values;
    r.criterionFoms = choice.foms;
    r.converged = trial.summary.converged;

    const CurveLayout layout = layoutOf(p, c);
    const ParameterBox& box = c.box;
    const CurveData& readings = inFileOrder(p);
    const std::size_t n = readings.size();
    const int free = box.freeCount();
    const double dof = static_cast<double>(n) - free;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The weighted squares per degree of freedom scale the covariance. 250 readings with two
    // first-order peaks (three free values each) and a constant background leave 250 − 7 = 243.
    // With none left the variance is NaN, as no error can be estimated.
    const double variance = dof > 0 ? trial.squares / dof : nan;
    const Covariance cov = covarianceOf(layout, p.data, box, variance);
    // A fixed parameter has no row in the matrix and counts as exactly known: its variance and
    // covariances are 0.
    const auto covOf = [&](std::size_t a, std::size_t b) {
        const int ia = cov.index[a], ib = cov.index[b];
        if (ia < 0 || ib < 0)
            return 0.0;
        return cov.matrix(ia, ib);
    };
    // Each reported parameter's derivatives by the box's, for the named covariance.
    std::vector<Eigen::VectorXd> reported;
    // Adds a name and its zero row together, so names and rows stay in step. The reference holds
    // only until the next call, which may move the vector's rows; fill the row at once.
    const auto report = [&](std::string name) -> Eigen::VectorXd& {
        r.covariance.names.push_back(std::move(name));
        return reported.emplace_back(Eigen::VectorXd::Zero(static_cast<Eigen::Index>(box.size())));
    };

    // Peaks in rising Tm.
    std::vector<int> order(c.models.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return box.values[static_cast<std::size_t>(kPeakParameters * a + kTm)] <
               box.values[static_cast<std::size_t>(kPeakParameters * b + kTm)];
    });
    // The inverse of `order`: box peaks at 480, 400 and 440 K give order {1, 2, 0} and rank {2, 0,
    // 1}.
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
        // Each jet is seeded in the slot of its own parameter, so the area and ν/β carry their
        // derivatives in the order of C's rows. propagate() depends on the two orders agreeing.
        const PeakCurve<PeakJet> curve(model, PeakJet(v[j + kTm], kTm), PeakJet(v[j + kIm], kIm),
                                       PeakJet(v[j + kEt], kEt), PeakJet(v[j + kOrder], kOrder),
                                       layout.T0, layout.kEv);
        PeakResult pr;
        pr.model = model;
        pr.setup = c.setup[src];
        // The scale multiplies the deviation, not the variance; a fixed parameter comes out with
        // an error of 0.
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
        pr.Et.held = heldByFit(p, c, src);
        pr.order.fixed = box.fixed[j + kOrder] && model != PeakModel::FirstOrder &&
                         model != PeakModel::SecondOrder;
        // The area grows with the height and needs yScale; ν/β does not depend on the signal's
        // unit.
        pr.area = propagate(curve.area(), C, p.yScale);
        pr.nuOverBeta = propagate(curve.nuOverBeta(), C);
        if (hasBeta) {
            const Estimate nu = scaled(pr.nuOverBeta, betaSec);
            pr.nu = nu;
            // The error of 1/ν is σ/ν²: ν = 1e10 ± 1e9 Hz gives 1e-10 ± 1e-11 s.
            pr.tau0 = Estimate{1 / nu.value, nu.error / (nu.value * nu.value)};
            // Current times kelvin over K/s is a charge: 2e-9 A·K at 6 K/min (0.1 K/s) makes 2e-8
            // C. Over the elementary charge and the area in cm² it becomes a density.
            pr.charge = scaled(pr.area, 1 / betaSec);
            if (in.areaCm2)
                pr.Nt = scaled(*pr.charge, 1 / (p.constants.elemCharge * *in.areaCm2));
        }
        r.peaks.push_back(pr);
        const std::string label = peakLabel(static_cast<int>(k)) + " ";
        report(label + "Tm")(static_cast<Eigen::Index>(j + kTm)) = 1;
        report(label + "Im")(static_cast<Eigen::Index>(j + kIm)) = p.yScale;
        report(label + "Et")(static_cast<Eigen::Index>(j + kEt)) = 1;
        // First and second order have their order set by the model, so it gets no row in the named
        // covariance.
        if (model != PeakModel::FirstOrder && model != PeakModel::SecondOrder)
            report(label + "order")(static_cast<Eigen::Index>(j + kOrder)) = 1;
        // Evaluated in file order, so that entry i of the components and of `fitted` belongs to
        // in.I[i]. The sum is built up from the scaled components.
        peakContribution(layout, readings, static_cast<int>(src), &v[j], r.components[k].data(), nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            r.components[k][i] *= p.yScale;
            r.fitted[i] += r.components[k][i];
        }
    }

    // The background, in its reported A, B, C.
    r.background.kind = c.background;
    r.backgroundCurve.assign(n, 0.0);
    if (c.background != BackgroundKind::None) {
        using BackgroundJet = ceres::Jet<double, 3>;
        const int m = backgroundParameterCount(c.background);
        const auto j0 = static_cast<std::size_t>(layout.backgroundOffset());
        // Jets start at zero with no derivatives, so the places beyond this kind's m parameters
        // enter as the constant 0.
        BackgroundJet q[3], abc[3];
        for (int k = 0; k < m; ++k)
            q[k] = BackgroundJet(box.values[j0 + static_cast<std::size_t>(k)], k);
        backgroundReported(c.background, q, layout.frame, abc);
        Eigen::Matrix3d C = Eigen::Matrix3d::Zero();
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < m; ++b)
                C(a, b) = covOf(j0 + static_cast<std::size_t>(a), j0 + static_cast<std::size_t>(b));
        Estimate* out[3] = {&r.background.A, &r.background.B, &r.background.C};
        for (int k = 0; k < 3; ++k) {
            const Eigen::Vector3d g(abc[k].v[0], abc[k].v[1], abc[k].v[2]);
            const double scale = k == 2 ? 1 : p.yScale; // C is in K
            // Rounding may leave a variance just below zero, which the next line counts as 0; a
            // NaN fails that comparison and stays visible in the error.
            const double var = g.dot(C * g); // NaN where the covariance is singular
            *out[k] = Estimate{abc[k].a * scale, std::sqrt(var < 0 ? 0.0 : var) * scale};
            if (k >= m)
                continue;
            Eigen::VectorXd& row = report(std::string("background ") + kBackgroundParameterNames[k]);
            for (int a = 0; a < m; ++a)
                row(static_cast<Eigen::Index>(j0) + a) = g(a) * scale;
        }
        // Set after the loop, which replaces each whole estimate and would wipe the flags. The
        // resets below come later still, so a parameter this kind lacks loses its flag too.
        r.background.A.fixed = in.background.A.fixed;
        r.background.B.fixed = in.background.B.fixed;
        r.background.C.fixed = in.background.C.fixed;
        if (c.background != BackgroundKind::Exponential)
            r.background.C = Estimate{};
        if (c.background == BackgroundKind::Constant)
            r.background.B = Estimate{};
        backgroundContribution(layout, readings, &box.values[j0], r.backgroundCurve.data(), nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            r.backgroundCurve[i] *= p.yScale;
            r.fitted[i] += r.backgroundCurve[i];
        }
    }

    // J Σ Jᵀ over the box, Σ 0 in a fixed parameter's row and column.
    Eigen::MatrixXd J(static_cast<Eigen::Index>(reported.size()), static_cast<Eigen::Index>(box.size()));
    for (std::size_t i = 0; i < reported.size(); ++i)
        J.row(static_cast<Eigen::Index>(i)) = reported[i].transpose();
    Eigen::MatrixXd S(J.cols(), J.cols());
    for (std::size_t a = 0; a < box.size(); ++a)
        for (std::size_t b = 0; b < box.size(); ++b)
            S(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)) = covOf(a, b);
    // Scaled rows scale the variance by the square: a height's deviation of 0.002 at yScale 500
    // gives 4e-6 · 250000 = 1, a deviation of 1 in the data's units.
    const Eigen::MatrixXd JSJ = J * S * J.transpose();
    // Symmetric to the last digit, whichever way a reader asks; the diagonal as it was.
    const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> R = 0.5 * (JSJ + JSJ.transpose());
    // With m names, the covariance of names i and j stands at values[i·m + j].
    r.covariance.values.assign(R.data(), R.data() + R.size());

    // The figures of the whole fit, in the data's units.
    double absSum = 0, fittedSum = 0, squares = 0, mean = 0;
    for (std::size_t i = 0; i < n; ++i)
        mean += in.I[i];
    mean /= static_cast<double>(n);
    double spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Plain residuals, whatever weights the fit used, so the FOM and R² of differently
        // weighted fits can be compared.
        const double d = in.I[i] - r.fitted[i];
        absSum += std::fabs(d);
        fittedSum += r.fitted[i];
        squares += d * d;
        spread += (in.I[i] - mean) * (in.I[i] - mean);
    }
    // Relative to the fitted curve's sum, not the data's: deviations adding up to 5 under a fitted
    // sum of 500 give 1 %.
    r.fom = 100 * absSum / fittedSum;
    r.rSquared = 1 - squares / spread;
    // The fit saw readings divided by yScale. Unweighted squares therefore lack yScale²; Poisson
    // weights divide the square by a reading, leaving one factor; relative weights cancel the
    // unit. At yScale 100 the factors are 10000, 100 and 1.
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
    warnOnHeld(p, c, rank, r.warnings);
    // The trial's own number of peaks is the chosen count, to be found again among those the
    // search tried.
    warnOnRefusedCount(choice, static_cast<int>(c.models.size()), r.warnings);
    warnOnCorrelations(c, cov, rank, r.warnings);
    warnOnOverflow(in, r);
    return r;
}

} // namespace tsc::fit
