#include "PeakDerivatives.h"

#include <cmath>

#include <ceres/jet.h>

#include "FrequencyParameter.h"
#include "PeakModel.h"

namespace tsc::fit {

namespace {

using PeakJet = ceres::Jet<double, kPeakParameters>;

// Where exp's result is 0 in double (below ln 2^-1075 ≈ −745.13, with a margin): a channel
// whose trap had emptied before it began holds nothing, and exp's underflow path is slow.
constexpr double kExpIsZero = -746;

// A value with its derivatives by θ, in θ's order (by Im only the area has one: Im
// scales a peak).
struct Slope {
    double a = 0;
    double d[kPeakParameters] = {0, 0, 0, 0};
};

// The value from the double path (Jet divides through the reciprocal, which rounds
// differently), the derivatives from the Jet.
Slope slopeOf(double value, const PeakJet& j)
{
    Slope s;
    s.a = value;
    for (int k = 0; k < kPeakParameters; ++k)
        s.d[k] = j.v[k];
    return s;
}

// The scaled G at one temperature and x = E/kT there, as a channel edge that the next
// channel may share.
struct Edge {
    Slope G;
    double x = 0;
    bool known = false;
};

// The per-reading half of PeakCurve for first and general order, with the terms the
// readings share taken from PeakCurve in double and on Jets.
class HandDerivedPeak {
public:
    HandDerivedPeak(const PeakCurve<double>& plain, const PeakCurve<PeakJet>& curve, bool general,
                    double Tm, double E, double T0, double kEv)
        : general_(general), Tm_(Tm), E_(E), T0_(T0), kEv_(kEv), perE_(1 / E), perKEv_(1 / kEv),
          kEvOverE_(kEv / E),
          xm_(slopeOf(plain.xm(), curve.xm())),
          sigma_(slopeOf(plain.sigma(), curve.sigma())),
          Gm_(slopeOf(plain.scaledGm(), curve.scaledGm())),
          Gs0_(slopeOf(plain.scaledG0(), curve.scaledG0())),
          area_(slopeOf(plain.totalArea(), curve.totalArea()))
    {
        if (general) {
            // As PeakCurve forms them, from its order parameter and σ.
            const double b1 = plain.order() - 1.0;
            const PeakJet b1Jet = curve.order() - 1.0;
            b1_ = slopeOf(b1, b1Jet);
            q_ = slopeOf(plain.order() / b1, curve.order() / b1Jet);
            c1_ = slopeOf(b1 * plain.sigma(), b1Jet * curve.sigma());
            logM_ = slopeOf(std::log1p(b1 * plain.sigma() * plain.Fm()),
                            log1p(b1Jet * curve.sigma() * curve.Fm()));
        }
    }

    // PeakCurve::value(T, spentFrom) (Im = `Im`) into `value`, its derivatives by θ into d[4].
    void point(double T, double Im, double& spentFrom, double& value, double* d) const
    {
        value = 0;
        clear(d);
        if (T < T0_ || T >= spentFrom)
            return;
        const double x = E_ / (kEv_ * T);
        const double shift = xm_.a - x;
        if (shift > kPeakOverExponent)
            return;
        const Slope s = shiftAt(x, shift);
        const Slope G = scaledG(T, x, s);
        Slope r;
        if (general_) {
            const Slope F = difference(G, Gs0_);
            const Slope A = product(c1_, F);
            const double lA = std::log1p(A.a);
            r.a = s.a - q_.a * (lA - logM_.a);
            for (int k = 0; k < kPeakParameters; ++k)
                r.d[k] = s.d[k] - q_.d[k] * (lA - logM_.a) - q_.a * (A.d[k] / (1 + A.a) - logM_.d[k]);
        } else {
            const Slope D = difference(G, Gm_);
            r.a = s.a - sigma_.a * D.a;
            for (int k = 0; k < kPeakParameters; ++k)
                r.d[k] = s.d[k] - sigma_.d[k] * D.a - sigma_.a * D.d[k];
        }
        if (r.a < kNoCurrentExponent) {
            if (r.a < kSpentCurrentExponent && T > Tm_)
                spentFrom = std::fmin(spentFrom, T);
            return;
        }
        const double e = std::exp(r.a);
        value = Im * e;
        for (int k = 0; k < kPeakParameters; ++k)
            d[k] = value * r.d[k];
        d[kIm] = e;
    }

    // PeakCurve::channelMean(Ta, Tb, spentFrom, Ga, Gb) into `value`, its derivatives by θ
    // into d[4].
    void channel(double Ta, double Tb, double& spentFrom, const Edge* Ga, Edge* Gb, double& value,
                 double* d) const
    {
        value = 0;
        clear(d);
        if (Gb)
            Gb->known = false;
        const double lo = Ta < T0_ ? T0_ : Ta;
        if (Tb <= lo || lo >= spentFrom)
            return;
        // The channel before left G and x at this channel's start.
        const bool shared = Ga && lo == Ta && Ga->known;
        const double xa = shared ? Ga->x : E_ / (kEv_ * lo);
        if (xm_.a - xa > kPeakOverExponent)
            return;
        const bool fromT0 = lo == T0_;
        const Slope Glo = fromT0   ? Gs0_
                          : shared ? Ga->G
                                   : scaledG(lo, xa, shiftAt(xa, xm_.a - xa));
        const Slope Fa = fromT0 ? Slope{} : difference(Glo, Gs0_);
        Slope A;       // general order: (b − 1)σ·Fa
        double la = 0; // general order: ln(1 + (b − 1)σ·Fa)
        const double arg = shareExponent(Fa, A, la);
        if (arg < kSpentShareExponent) {
            spentFrom = std::fmin(spentFrom, lo);
            return;
        }
        const double xb = E_ / (kEv_ * Tb);
        const double shiftB = xm_.a - xb;
        const bool over = shiftB > kPeakOverExponent;
        Slope dF;
        if (!over) {
            const Slope Ghi = scaledG(Tb, xb, shiftAt(xb, shiftB));
            dF = difference(Ghi, Glo);
            if (Gb) {
                Gb->G = Ghi;
                Gb->x = xb;
                Gb->known = true;
            }
        }
        const Slope rel = released(Fa, A, la, arg, dF, over);
        value = area_.a * rel.a / (Tb - Ta);
        const double perKelvin = 1 / (Tb - Ta);
        for (int k = 0; k < kPeakParameters; ++k)
            d[k] = (area_.d[k] * rel.a + area_.a * rel.d[k]) * perKelvin;
    }

private:
    static void clear(double* d)
    {
        for (int k = 0; k < kPeakParameters; ++k)
            d[k] = 0;
    }

    static Slope difference(const Slope& u, const Slope& v)
    {
        Slope s;
        s.a = u.a - v.a;
        for (int k = 0; k < kPeakParameters; ++k)
            s.d[k] = u.d[k] - v.d[k];
        return s;
    }

    static Slope product(const Slope& u, const Slope& v)
    {
        Slope s;
        s.a = u.a * v.a;
        for (int k = 0; k < kPeakParameters; ++k)
            s.d[k] = u.d[k] * v.a + u.a * v.d[k];
        return s;
    }

    // xm − x at x = E/kT, with its slope: dx/dE = x/E. The derivatives take the
    // reciprocals of the peak's constants, so that a reading costs no division of its own
    // beyond x.
    Slope shiftAt(double x, double shift) const
    {
        Slope s = xm_;
        s.a = shift;
        s.d[kEt] -= x * perE_;
        return s;
    }

    // Gs(T) = T·h(x)·e^(xm − x), h = e^x·E₂(x), with its slope; dh/dx = h − (1 − h)/x
    // follows from h, and T·(dh/dx)·(dx/dE) = (dh/dx)/k.
    Slope scaledG(double T, double x, const Slope& shift) const
    {
        const double h = scaledE2(x);
        const double e = std::exp(shift.a);
        Slope G;
        G.a = T * h * e;
        for (int k = 0; k < kPeakParameters; ++k)
            G.d[k] = G.a * shift.d[k];
        const double slope = h - (1 - h) * T * kEvOverE_;
        G.d[kEt] += e * slope * perKEv_;
        return G;
    }

    // ln(n(Ta)/n0) from Fs(Ta), as PeakCurve::remainingExponent; general order also
    // (b − 1)σ·Fa into `A` and ln(1 + (b − 1)σ·Fa) into `la`.
    double shareExponent(const Slope& Fa, Slope& A, double& la) const
    {
        if (!general_)
            return -sigma_.a * Fa.a;
        A = product(c1_, Fa);
        la = std::log1p(A.a);
        return -la / b1_.a;
    }

    // n(Ta)/n0 − n(Tb)/n0 from Fs(Ta) and Fs(Tb) − Fs(Ta), as PeakCurve::released, with
    // arg = shareExponent(Fa, A, la).
    Slope released(const Slope& Fa, const Slope& A, double la, double arg, const Slope& dF,
                   bool over) const
    {
        Slope fa;
        if (general_) {
            if (arg < kExpIsZero)
                return Slope{};
            fa.a = std::exp(arg);
            for (int k = 0; k < kPeakParameters; ++k)
                fa.d[k] = -fa.a * (A.d[k] / (1 + A.a) * b1_.a - la * b1_.d[k]) / (b1_.a * b1_.a);
        } else {
            if (arg < kExpIsZero)
                return Slope{};
            fa.a = std::exp(arg);
            for (int k = 0; k < kPeakParameters; ++k)
                fa.d[k] = -fa.a * (sigma_.d[k] * Fa.a + sigma_.a * Fa.d[k]);
        }
        if (over)
            return fa;
        Slope z; // the exponent of what stays over the channel
        if (general_) {
            const Slope num = product(c1_, dF);
            const double den = 1.0 + A.a;
            const double B = num.a / den;
            const double step = std::log1p(B);
            z.a = -step / b1_.a;
            for (int k = 0; k < kPeakParameters; ++k) {
                const double dB = (num.d[k] - B * A.d[k]) / den;
                const double dStep = dB / (1 + B);
                z.d[k] = -(dStep * b1_.a - step * b1_.d[k]) / (b1_.a * b1_.a);
            }
        } else {
            z.a = -sigma_.a * dF.a;
            for (int k = 0; k < kPeakParameters; ++k)
                z.d[k] = -(sigma_.d[k] * dF.a + sigma_.a * dF.d[k]);
        }
        const double em = std::expm1(z.a);
        Slope rel;
        rel.a = fa.a * -em;
        for (int k = 0; k < kPeakParameters; ++k)
            rel.d[k] = -fa.d[k] * em - fa.a * (1 + em) * z.d[k];
        return rel;
    }

    bool general_;
    double Tm_, E_, T0_, kEv_;
    double perE_, perKEv_, kEvOverE_; // 1/E, 1/k, k/E
    Slope xm_, sigma_, Gm_, Gs0_, area_;
    Slope b1_, q_, c1_, logM_; // general order: b − 1, b/(b − 1), (b − 1)σ, ln(1 + (b − 1)σFm)
};

} // namespace

bool derivedByHand(PeakModel model)
{
    return model == PeakModel::FirstOrder || model == PeakModel::SecondOrder ||
           model == PeakModel::GeneralOrder;
}

void peakWithDerivatives(const CurveLayout& layout, const CurveData& data, int peak,
                         const double* theta, double* values, double* jacobian)
{
    const PeakModel model = layout.models[static_cast<std::size_t>(peak)];
    const bool byFrequency = !layout.logFrequency.empty() &&
                             layout.logFrequency[static_cast<std::size_t>(peak)];
    // By L: E = E(Tm, L), and d/dTm at fixed L takes E's share.
    double E = theta[kEt], dEdTm = 0, dEdL = 1;
    if (byFrequency) {
        E = energyOfLogFrequency(theta[kTm], theta[kEt], layout.kEv);
        const PeakJet e = energyOfLogFrequency(PeakJet(theta[kTm], kTm), PeakJet(theta[kEt], kEt),
                                               layout.kEv);
        dEdTm = e.v[kTm];
        dEdL = e.v[kEt];
    }
    const PeakCurve<double> plain(model, theta[kTm], theta[kIm], E, theta[kOrder], layout.T0,
                                  layout.kEv);
    const PeakCurve<PeakJet> curve(model, PeakJet(theta[kTm], kTm), PeakJet(theta[kIm], kIm),
                                   PeakJet(E, kEt), PeakJet(theta[kOrder], kOrder), layout.T0,
                                   layout.kEv);
    const HandDerivedPeak hand(plain, curve, model != PeakModel::FirstOrder, theta[kTm], E,
                               layout.T0, layout.kEv);
    // By L, the row by E turned into the row by L in place.
    const auto byL = [&](double* row) {
        if (byFrequency) {
            row[kTm] += row[kEt] * dEdTm;
            row[kEt] *= dEdL;
        }
    };
    const std::size_t n = data.size();
    double spentFrom = kNeverSpent;
    if (layout.channel != ChannelMode::ChannelMean) {
        for (std::size_t i = 0; i < n; ++i) {
            double* row = jacobian + kPeakParameters * i;
            hand.point(data.T[i], theta[kIm], spentFrom, values[i], row);
            byL(row);
        }
        return;
    }
    // Channels that follow each other share their edge, as in peakReadings.
    Edge edge, next;
    for (std::size_t i = 0; i < n; ++i) {
        const bool follows = i > 0 && data.start[i] == data.T[i - 1];
        double* row = jacobian + kPeakParameters * i;
        hand.channel(data.start[i], data.T[i], spentFrom, follows ? &edge : nullptr, &next, values[i], row);
        byL(row);
        edge = next;
    }
}

} // namespace tsc::fit
