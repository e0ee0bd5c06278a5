#pragma once
// The fitted curve: a sum of peaks and a background at the data's temperatures (or
// channel means over their channels), with the derivatives the solver needs.
//
// Parameters, in one flat vector: for every peak Tm (K), Im (signal), E (eV), order (see
// PeakModel.h), then the background's (BackgroundModel.h). A peak marked in
// CurveLayout::logFrequency has L = ln(ν/β′ · 1 K) in E's place (FrequencyParameter.h).

#include <cstddef>
#include <vector>

#include "fit/BackgroundModel.h"
#include "fit/FitTypes.h"

namespace tsc::fit {

inline constexpr int kPeakParameters = 4;
enum PeakParameterIndex { kTm = 0, kIm = 1, kEt = 2, kOrder = 3 };

struct CurveLayout {
    std::vector<PeakModel> models;
    BackgroundKind background = BackgroundKind::None;
    BackgroundFrame frame;
    ChannelMode channel = ChannelMode::Point;
    double T0 = 0;  // K
    double kEv = 0; // k/q, eV/K
    std::vector<char> logFrequency; // per peak: its third parameter is L, not E (empty: none)

    int peakCount() const { return static_cast<int>(models.size()); }
    int backgroundOffset() const { return kPeakParameters * peakCount(); }
    int parameterCount() const
    {
        return backgroundOffset() + backgroundParameterCount(background);
    }
};

struct CurveData {
    std::vector<double> T;     // K, the readings' temperatures, rising
    std::vector<double> start; // K, each channel's start (channel means only)
    std::vector<double> y;     // the readings
    std::vector<double> w;     // each residual's weight

    std::size_t size() const { return T.size(); }
};

// One peak's contribution at every reading into `values` (n), and if `jacobian` is not
// null its derivatives by Tm, Im, E, order (n × 4, row by row).
void peakContribution(const CurveLayout& layout, const CurveData& data, int peak,
                      const double* theta, double* values, double* jacobian);

// The background's contribution, derivatives n × its parameter count.
void backgroundContribution(const CurveLayout& layout, const CurveData& data,
                            const double* theta, double* values, double* jacobian);

// The whole curve at every reading.
std::vector<double> curveValues(const CurveLayout& layout, const CurveData& data,
                                const std::vector<double>& parameters);

} // namespace tsc::fit
