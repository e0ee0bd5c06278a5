#pragma once
// One peak at every reading of a curve: its value at each temperature, or for channel
// means its mean over each channel, handed to `out(i, value)`. Channels that follow each
// other share the temperature integral at their common edge, so that a curve of n channels
// costs n + 1 integrals, not 2n; readings beyond the point where the peak is spent cost
// nothing (PeakCurve::value(T, spentFrom)). Either way each value is the one PeakCurve gives
// for its reading alone, bit for bit.

#include <cstddef>
#include <optional>

#include "fit/CurveModel.h"
#include "fit/PeakModel.h"

namespace tsc::fit {

template <class S, class Out>
void peakReadings(const PeakCurve<S>& curve, const CurveData& data, ChannelMode channel, Out out)
{
    const std::size_t n = data.size();
    double spentFrom = kNeverSpent;
    if (channel != ChannelMode::ChannelMean) {
        for (std::size_t i = 0; i < n; ++i)
            out(i, curve.value(data.T[i], spentFrom));
        return;
    }
    std::optional<S> edge, next;
    for (std::size_t i = 0; i < n; ++i) {
        const bool follows = i > 0 && data.start[i] == data.T[i - 1];
        out(i, curve.channelMean(data.start[i], data.T[i], spentFrom, follows ? &edge : nullptr,
                                 &next));
        edge = next;
    }
}

} // namespace tsc::fit
