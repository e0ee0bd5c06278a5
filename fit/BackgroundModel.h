#pragma once
// The background under the peaks, in parameters that keep the fit well conditioned:
//   Constant     p0
//   Linear       p0 + p1·(T − Tref)/span                  (p0 the value at Tref)
//   Exponential  p0 + p1·exp((T − Tref)/p2)               (p1 the exponential's value at Tref)
// and their conversion to the reported A, B, C (FitTypes.h): Linear A = p0 − p1·Tref/span,
// B = p1/span; Exponential A = p0, B = p1·e^(−Tref/p2), C = p2.
// The channel mean over [Ta, Tb] is exact for each.

#include <cmath>

#include "fit/FitTypes.h"

namespace tsc::fit {

// The double forms; ceres::Jet's are found by argument-dependent lookup.
using std::exp;
using std::expm1;

inline int backgroundParameterCount(BackgroundKind kind)
{
    switch (kind) {
    case BackgroundKind::None:
        return 0;
    case BackgroundKind::Constant:
        return 1;
    case BackgroundKind::Linear:
        return 2;
    case BackgroundKind::Exponential:
        return 3;
    }
    return 0;
}

struct BackgroundFrame {
    double Tref = 0; // K
    double span = 1; // K
};

template <class S>
S backgroundValue(BackgroundKind kind, const S* p, const BackgroundFrame& frame, double T)
{
    switch (kind) {
    case BackgroundKind::None:
        return S(0.0);
    case BackgroundKind::Constant:
        return p[0];
    case BackgroundKind::Linear:
        return p[0] + p[1] * ((T - frame.Tref) / frame.span);
    case BackgroundKind::Exponential:
        return p[0] + p[1] * exp((T - frame.Tref) / p[2]);
    }
    return S(0.0);
}

template <class S>
S backgroundChannelMean(BackgroundKind kind, const S* p, const BackgroundFrame& frame,
                        double Ta, double Tb)
{
    switch (kind) {
    case BackgroundKind::Exponential: {
        const double width = Tb - Ta;
        return p[0] + p[1] * exp((Ta - frame.Tref) / p[2]) * expm1(width / p[2]) * p[2] / width;
    }
    case BackgroundKind::Linear:
        return backgroundValue(kind, p, frame, 0.5 * (Ta + Tb));
    default:
        return backgroundValue(kind, p, frame, Tb);
    }
}

// The reported A, B, C from the fit's parameters.
template <class S>
void backgroundReported(BackgroundKind kind, const S* p, const BackgroundFrame& frame, S* abc)
{
    abc[0] = abc[1] = abc[2] = S(0.0);
    switch (kind) {
    case BackgroundKind::None:
        break;
    case BackgroundKind::Constant:
        abc[0] = p[0];
        break;
    case BackgroundKind::Linear:
        abc[1] = p[1] / frame.span;
        abc[0] = p[0] - abc[1] * frame.Tref;
        break;
    case BackgroundKind::Exponential:
        abc[0] = p[0];
        abc[1] = p[1] * exp(-frame.Tref / p[2]);
        abc[2] = p[2];
        break;
    }
}

} // namespace tsc::fit
