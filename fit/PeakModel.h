#pragma once
// One peak of every kinetic model, in the peak's own parameters (Tm, Im, E, order) and
// evaluated exactly through the temperature integral F(T) = ∫ from T0 to T of
// exp(−E/kT′) dT′ = G(T) − G(T0), G(T) = T·E₂(E/kT).
//
// Every quantity is taken relative to the peak's maximum, where exp(−E/kT) is scaled away:
// with x = E/kT, xm = E/kTm and am = E/(k·Tm²),
//   Gs(T) = e^xm·G(T) = T·scaledE2(x)·e^(xm − x),   Fs(T) = Gs(T) − Gs(T0),
// and σ = (ν/β′)·e^(−xm) (ν the model's frequency, see FitTypes.h) fixed by dI/dT = 0 at
// Tm. Nothing then overflows for Et/kT up to the double range or frequencies up to 1e300:
//   first order:   I/Im = e^(xm − x)·exp(−σ·(Gs(T) − Gs(Tm))),        σ = am
//   general order: I/Im = e^(xm − x)·[(1 + (b−1)σFs)/(1 + (b−1)σFm)]^(−b/(b−1)),
//                  σ = am/(b − am·(b−1)·Fm)
//   mixed order:   u = α·exp(−σFs), I/Im = e^(xm − x)·(u/um)·((1 − um)/(1 − u))²,
//                  σ = am·(1 − um)/(1 + um)
//   OTOR:          c₀ = (1−R)/R, W + ln|W| = 1/c₀ − ln|c₀| + τ·Fs (W > 0 for R < 1, W < −1
//                  for R > 1), I/Im = e^(xm − x)·Wm(1 + Wm)/(W(1 + W)),
//                  τ = (s/(β′(1−R)))·e^(−xm) = am·(1 + Wm)²/(1 + 2Wm)
// The remaining share n(T)/n0 of each follows from the same terms; the area ∫ I dT from
// T0 on is β′·c·n0, and a channel mean is area·(n(Ta) − n(Tb))/(n0·(Tb − Ta)), formed so
// that it does not cancel.
//
// The scalar S is double or a ceres::Jet: the fit takes its derivatives by evaluating
// this same code on Jets. Mixed order and OTOR find σ (τ) in double by a safeguarded
// Newton iteration; one more Newton step in S then carries the exact derivatives of the
// root (the implicit function theorem) at no loss of value.
//
// Below T0 the trap has not started to empty: the current is 0 and n = n0.

#include <cmath>
#include <optional>

#include <ceres/jet.h>

#include "fit/FitTypes.h"
#include "fit/LambertW.h"
#include "fit/ScaledExpint.h"

namespace tsc::fit {

// The double forms; ceres::Jet's are found by argument-dependent lookup.
using std::exp;
using std::log;
using std::log1p;
using std::expm1;

template <int N>
ceres::Jet<double, N> scaledE2(const ceres::Jet<double, N>& x)
{
    const double h = scaledE2(x.a);
    return ceres::Jet<double, N>(h, x.v * scaledE2Derivative(x.a, h));
}

template <int N>
ceres::Jet<double, N> lambertWOfExp(const ceres::Jet<double, N>& z, bool lowerBranch)
{
    const double w = lambertWOfExp(z.a, lowerBranch);
    return ceres::Jet<double, N>(w, z.v * (w / (1 + w)));
}

inline double valueOf(double s)
{
    return s;
}
template <int N>
double valueOf(const ceres::Jet<double, N>& s)
{
    return s.a;
}

// Beyond this, e^(xm − x) (a peak long over) is taken as the end of the peak: its share of
// the maximum is below e^(−700/(b−1)) in every model.
inline constexpr double kPeakOverExponent = 700;

// Below this, ln(I/Im) gives a share of the maximum under the smallest normal double
// (ln 2^-1022 ≈ −708.4): the current is taken as 0.
inline constexpr double kNoCurrentExponent = -708;

// A peak whose ln(I/Im) past Tm, or whose ln(n/n0) at a channel's start, lies below these
// is spent: a first-, second- or general-order peak has one maximum, and n/n0 only falls, so
// that every higher temperature gives a lower exponent still. One below the exponents that
// give 0 (kNoCurrentExponent; exp's result rounds to 0 below ln 2^-1075 ≈ −745.13), since
// rounding may lift a later exponent by far less than that, never by 1.
inline constexpr double kSpentCurrentExponent = kNoCurrentExponent - 1;
inline constexpr double kSpentShareExponent = -747;
// The start of PeakCurve's spentFrom: no temperature reaches it.
inline constexpr double kNeverSpent = HUGE_VAL;


// The order parameter's meaning: b (general), α (mixed), R (OTOR); first order ignores it,
// second order is b = 2.
template <class S>
class PeakCurve {
public:
    // kEv = k/q in eV/K. Needs T0 < Tm, E > 0, Im ≥ 0 and the order within its model's
    // range (b > 1, 0 < α < 1, R > 0 and R ≠ 1).
    PeakCurve(PeakModel model, const S& Tm, const S& Im, const S& E, const S& order,
              double T0, double kEv)
        : model_(model == PeakModel::SecondOrder ? PeakModel::GeneralOrder : model),
          Tm_(Tm), Im_(Im), E_(E), order_(model == PeakModel::SecondOrder ? S(2.0) : order),
          T0_(T0), kEv_(kEv)
    {
        xm_ = E_ / (kEv_ * Tm_);
        am_ = xm_ / Tm_;
        Gm_ = Tm_ * scaledE2(xm_);
        Gs0_ = scaledG(T0_);
        Fm_ = Gm_ - Gs0_;
        switch (model_) {
        case PeakModel::FirstOrder:
        case PeakModel::SecondOrder:
            sigma_ = am_;
            break;
        case PeakModel::GeneralOrder:
            sigma_ = am_ / (order_ - am_ * (order_ - 1.0) * Fm_);
            break;
        case PeakModel::MixedOrder:
            solveMixed();
            break;
        case PeakModel::Otor:
            solveOtor();
            break;
        }
        area_ = area();
    }

    // First, second and general order: past a temperature where the peak is spent
    // (kSpentCurrentExponent), every reading is 0, and readings beyond it need not be formed.
    bool spendsItself() const { return model_ == PeakModel::FirstOrder || model_ == PeakModel::GeneralOrder; }

    // I(T), in Im's unit.
    S value(double T) const
    {
        double spentFrom = kNeverSpent;
        return value(T, spentFrom);
    }

    // value(T), 0 at once where T ≥ `spentFrom`; a T where the peak is found spent is kept
    // in `spentFrom` (the least such T), so that a curve's readings cost nothing from there
    // on, in whatever order they come. Start it at kNeverSpent.
    //   value(700, s) -> 0 and s = 700 (a 1 eV first-order peak at Tm 400 K, s = kNeverSpent)
    //   value(650, s) -> value(650) and s = 700 (650 is below the 700 kept)
    S value(double T, double& spentFrom) const
    {
        if (T < T0_ || T >= spentFrom)
            return S(0.0);
        const S x = E_ / (kEv_ * T);
        const S shift = xm_ - x;
        if (valueOf(shift) > kPeakOverExponent)
            return S(0.0);
        const S r = logRatio(T, shift);
        // Far in a tail, I/Im is below the smallest normal double: 0, without the
        // underflow's slow path in exp.
        if (valueOf(r) < kNoCurrentExponent) {
            if (valueOf(r) < kSpentCurrentExponent && T > valueOf(Tm_) && spendsItself())
                spentFrom = std::fmin(spentFrom, T);
            return S(0.0);
        }
        return Im_ * exp(r);
    }

    // n(T)/n0.
    S remaining(double T) const
    {
        if (T <= T0_)
            return S(1.0);
        const S x = E_ / (kEv_ * T);
        if (valueOf(xm_ - x) > kPeakOverExponent)
            return S(0.0);
        return remainingAt(scaledG(T) - Gs0_);
    }

    // The mean of I over [Ta, Tb], Ta < Tb. Channels that follow each other share their
    // edge: `Ga`, when not null, is the scaled G at Ta that the channel before left in its
    // `Gb`; `Gb`, when not null, is set to the scaled G at Tb, or cleared where none was
    // needed. Either way the value is the same, bit for bit.
    S channelMean(double Ta, double Tb, const std::optional<S>* Ga = nullptr,
                  std::optional<S>* Gb = nullptr) const
    {
        double spentFrom = kNeverSpent;
        return channelMean(Ta, Tb, spentFrom, Ga, Gb);
    }

    // channelMean(Ta, Tb, Ga, Gb), 0 at once where the channel starts at or beyond
    // `spentFrom`, which keeps the least start at which the peak was found spent
    // (kSpentShareExponent), as value(T, spentFrom) does.
    S channelMean(double Ta, double Tb, double& spentFrom, const std::optional<S>* Ga,
                  std::optional<S>* Gb) const
    {
        if (Gb)
            Gb->reset();
        const double lo = Ta < T0_ ? T0_ : Ta;
        if (Tb <= lo || lo >= spentFrom)
            return S(0.0);
        const S xa = E_ / (kEv_ * lo);
        if (valueOf(xm_ - xa) > kPeakOverExponent)
            return S(0.0);
        const bool fromT0 = lo == T0_;
        const S Glo = fromT0 ? Gs0_ : Ga && lo == Ta && Ga->has_value() ? **Ga : scaledG(lo);
        const S Fa = fromT0 ? S(0.0) : Glo - Gs0_;
        S fa;
        if (spendsItself()) {
            const S la = remainingExponent(Fa);
            if (valueOf(la) < kSpentShareExponent) {
                spentFrom = std::fmin(spentFrom, lo);
                return S(0.0);
            }
            fa = exp(la);
        } else {
            fa = remainingAt(Fa);
        }
        const S xb = E_ / (kEv_ * Tb);
        // Past the end of the peak the channel holds all that is left.
        const bool over = valueOf(xm_ - xb) > kPeakOverExponent;
        S dF(0.0);
        if (!over) {
            const S Ghi = scaledG(Tb);
            dF = Ghi - Glo;
            if (Gb)
                *Gb = Ghi;
        }
        return area_ * released(fa, Fa, dF, over) / (Tb - Ta);
    }

    // ∫ I dT from T0 on, in Im's unit × K.
    S area() const
    {
        switch (model_) {
        case PeakModel::FirstOrder:
        case PeakModel::SecondOrder:
            return Im_ / sigma_ * exp(sigma_ * Fm_);
        case PeakModel::GeneralOrder: {
            const S b1 = order_ - 1.0;
            return Im_ / sigma_ * exp(order_ / b1 * log1p(b1 * sigma_ * Fm_));
        }
        case PeakModel::MixedOrder: {
            const S um = order_ * exp(-sigma_ * Fm_);
            const S oneMinusUm = 1.0 - um;
            return Im_ * oneMinusUm * oneMinusUm * order_ / (sigma_ * um * (1.0 - order_));
        }
        case PeakModel::Otor:
            return Im_ * Wm_ * (1.0 + Wm_) * (1.0 - order_) / (sigma_ * order_);
        }
        return S(0.0);
    }

    // ν/β′ in 1/K (ν as in FitTypes.h); beyond the double range only where ν is.
    S nuOverBeta() const
    {
        switch (model_) {
        case PeakModel::MixedOrder:
            return sigma_ * exp(xm_) / (1.0 - order_);
        case PeakModel::Otor:
            return sigma_ * exp(xm_) * (1.0 - order_);
        default:
            return sigma_ * exp(xm_);
        }
    }

    const S& sigma() const { return sigma_; }

    // The terms every reading shares (see the top of this file), for derivatives formed by
    // hand from them (PeakDerivatives.h): xm, Gs(Tm) and Gs(T0), Fm = Gs(Tm) − Gs(T0), the
    // order parameter in use (2 for second order) and area().
    const S& xm() const { return xm_; }
    const S& scaledGm() const { return Gm_; }
    const S& scaledG0() const { return Gs0_; }
    const S& Fm() const { return Fm_; }
    const S& order() const { return order_; }
    const S& totalArea() const { return area_; }

private:
    // T·scaledE2(E/kT)·e^(xm − x).
    S scaledG(double T) const
    {
        const S x = E_ / (kEv_ * T);
        return T * scaledE2(x) * exp(xm_ - x);
    }

    S logRatio(double T, const S& shift) const
    {
        switch (model_) {
        case PeakModel::FirstOrder:
        case PeakModel::SecondOrder:
            return shift - sigma_ * (scaledG(T) - Gm_);
        case PeakModel::GeneralOrder: {
            const S b1 = order_ - 1.0;
            const S F = scaledG(T) - Gs0_;
            return shift - order_ / b1 * (log1p(b1 * sigma_ * F) - log1p(b1 * sigma_ * Fm_));
        }
        case PeakModel::MixedOrder: {
            const S F = scaledG(T) - Gs0_;
            const S u = order_ * exp(-sigma_ * F);
            const S um = order_ * exp(-sigma_ * Fm_);
            return shift - sigma_ * (F - Fm_) - 2.0 * (log1p(-u) - log1p(-um));
        }
        case PeakModel::Otor: {
            const S W = otorW(scaledG(T) - Gs0_);
            return shift - logAbs(W) - logAbs(1.0 + W) + logAbs(Wm_) + logAbs(1.0 + Wm_);
        }
        }
        return S(0.0);
    }

    // ln(n/n0) at Fs = F, first, second and general order.
    S remainingExponent(const S& F) const
    {
        if (model_ == PeakModel::GeneralOrder) {
            const S b1 = order_ - 1.0;
            return -log1p(b1 * sigma_ * F) / b1;
        }
        return -sigma_ * F;
    }

    S remainingAt(const S& F) const
    {
        switch (model_) {
        case PeakModel::FirstOrder:
        case PeakModel::SecondOrder:
        case PeakModel::GeneralOrder:
            return exp(remainingExponent(F));
        case PeakModel::MixedOrder: {
            const S u = order_ * exp(-sigma_ * F);
            return u / (1.0 - u) * ((1.0 - order_) / order_);
        }
        case PeakModel::Otor:
            return 1.0 / (c0_ * otorW(F));
        }
        return S(1.0);
    }

    // n(Ta)/n0 − n(Tb)/n0 from fa = n(Ta)/n0, Fs(Ta) = Fa and dF = Fs(Tb) − Fs(Ta) ≥ 0,
    // without the cancellation of subtracting the two; `over`: n(Tb) = 0.
    S released(const S& fa, const S& Fa, const S& dF, bool over) const
    {
        if (over)
            return fa;
        switch (model_) {
        case PeakModel::FirstOrder:
        case PeakModel::SecondOrder:
            return fa * -expm1(-sigma_ * dF);
        case PeakModel::GeneralOrder: {
            const S b1 = order_ - 1.0;
            const S step = log1p(b1 * sigma_ * dF / (1.0 + b1 * sigma_ * Fa));
            return fa * -expm1(-step / b1);
        }
        case PeakModel::MixedOrder: {
            const S ua = order_ * exp(-sigma_ * Fa);
            const S ub = ua * exp(-sigma_ * dF);
            const S du = ua * -expm1(-sigma_ * dF);
            return du / ((1.0 - ua) * (1.0 - ub)) * ((1.0 - order_) / order_);
        }
        case PeakModel::Otor: {
            // Wb − Wa = d solves d + ln(1 + d/Wa) = τ·dF.
            const S Wa = otorW(Fa);
            const S dz = sigma_ * dF;
            const S d = otorStep(Wa, dz);
            return d / (c0_ * Wa * (Wa + d));
        }
        }
        return S(0.0);
    }

    static S logAbs(const S& v) { return valueOf(v) < 0 ? log(-v) : log(v); }

    bool lowerBranch() const { return valueOf(order_) > 1; }

    S otorW(const S& F) const { return lambertWOfExp(z0_ + sigma_ * F, lowerBranch()); }

    S otorStep(const S& Wa, const S& dz) const
    {
        const double wa = valueOf(Wa);
        const double z = valueOf(dz);
        double d = z * wa / (1 + wa);
        for (int i = 0; i < 50; ++i) {
            const double f = d + std::log1p(d / wa) - z;
            const double step = f / (1 + 1 / (wa + d));
            double next = d - step;
            // Keep Wa + d on Wa's side of 0 (and of −1 on the lower branch).
            if (lowerBranch() ? !(wa + next < -1) : !(wa + next > 0))
                next = d / 2;
            if (next == d)
                break;
            d = next;
            if (std::fabs(step) <= 1e-16 * std::fabs(d))
                break;
        }
        const S dS(d);
        return dS - (dS + log1p(dS / Wa) - dz) / (1 + 1 / (wa + d));
    }

    // Mixed order: σ solves σ·(1 + α·e^(−σFm)) = am·(1 − α·e^(−σFm)) in (0, am); the left
    // minus the right rises steadily in σ there.
    void solveMixed()
    {
        const double a = valueOf(am_), al = valueOf(order_), F = valueOf(Fm_);
        const auto g = [&](double s) {
            const double e = al * std::exp(-s * F);
            return s * (1 + e) - a * (1 - e);
        };
        const auto dg = [&](double s) {
            const double e = al * std::exp(-s * F);
            return 1 + e * (1 - (s + a) * F);
        };
        const double s = safeRoot(g, dg, 0, a, a * (1 - al) / (1 + al));
        const S sS(s);
        const S e = order_ * exp(-sS * Fm_);
        sigma_ = sS - (sS * (1.0 + e) - am_ * (1.0 - e)) / dg(s);
    }

    // OTOR: τ solves τ·(1 + 2Wm) = am·(1 + Wm)², Wm = W(z0 + τ·Fm); τ > 0 for R < 1,
    // τ < 0 for R > 1.
    void solveOtor()
    {
        c0_ = (1.0 - order_) / order_;
        z0_ = 1.0 / c0_ - logAbs(c0_);
        const bool lower = lowerBranch();
        const double a = valueOf(am_), F = valueOf(Fm_), z0 = valueOf(z0_);
        const auto w = [&](double t) { return lambertWOfExp(z0 + t * F, lower); };
        const auto g = [&](double t) {
            const double W = w(t);
            return t * (1 + 2 * W) - a * (1 + W) * (1 + W);
        };
        const auto dg = [&](double t) {
            const double W = w(t);
            return (1 + 2 * W) + (2 * t - 2 * a * (1 + W)) * F * W / (1 + W);
        };
        const double W0 = w(0);
        const double start = a * (1 + W0) * (1 + W0) / (1 + 2 * W0);
        // The root lies between 0 and a point where g has the other sign, found by doubling.
        double far = start;
        for (int i = 0; i < 200 && (g(far) > 0) == (g(0) > 0); ++i)
            far *= 2;
        const double t = lower ? safeRoot(g, dg, far, 0, start) : safeRoot(g, dg, 0, far, start);
        const S tS(t);
        const S W = lambertWOfExp(z0_ + tS * Fm_, lower);
        const S onePlusW = 1.0 + W;
        sigma_ = tS - (tS * (1.0 + 2.0 * W) - am_ * onePlusW * onePlusW) / dg(t);
        Wm_ = lambertWOfExp(z0_ + sigma_ * Fm_, lower);
    }

    // Newton's iteration kept inside [lo, hi], where g changes sign, by bisection.
    template <class G, class DG>
    static double safeRoot(const G& g, const DG& dg, double lo, double hi, double x)
    {
        double glo = g(lo);
        if (!(x > lo && x < hi))
            x = 0.5 * (lo + hi);
        for (int i = 0; i < 200; ++i) {
            const double gx = g(x);
            if (gx == 0)
                return x;
            if ((gx > 0) == (glo > 0)) {
                lo = x;
                glo = gx;
            } else {
                hi = x;
            }
            double next = x - gx / dg(x);
            if (!(next > lo && next < hi))
                next = 0.5 * (lo + hi);
            if (std::fabs(next - x) <= 4e-16 * std::fabs(x) || next == x)
                return next;
            x = next;
        }
        return x;
    }

    PeakModel model_;
    S Tm_, Im_, E_, order_;
    double T0_, kEv_;
    S xm_{0.0}, am_{0.0}, Gm_{0.0}, Gs0_{0.0}, Fm_{0.0};
    S sigma_{0.0};
    S c0_{0.0}, z0_{0.0}, Wm_{0.0}; // OTOR only
    S area_{0.0};                   // area(), which every channel mean scales
};

} // namespace tsc::fit
