/*
 * Validates a FitInput and throws at the first fault, so a caller learns of one problem at a time.
 * The order matters: equal lengths come first because the loop reads both arrays by one index, and
 * later checks rely on finite values and on at least two points. Optional fields are tested only
 * when present. Many range tests are written as a negated condition, so that a NaN, which fails
 * every comparison, is rejected too.
 */
#include "InputCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "FitPipeline.h"

namespace tsc::fit {

void checkInput(const FitInput& in)
{
    if (in.T.size() != in.I.size())
        throw FitError("the temperatures and the signal differ in length (" +
                       std::to_string(in.T.size()) + " and " + std::to_string(in.I.size()) +
                       " values)");
    for (std::size_t i = 0; i < in.T.size(); ++i) {
        // Messages count points from 1, the index from 0. Finiteness is settled before the
        // comparisons below use the values.
        if (!std::isfinite(in.T[i]))
            throw FitError("temperature " + std::to_string(i + 1) + " is not a finite number");
        if (!std::isfinite(in.I[i]))
            throw FitError("signal value " + std::to_string(i + 1) + " is not a finite number");
        // Equal neighbouring edges are refused as well, since a channel between them would have no
        // width. Other modes are not tested for order here.
        if (in.channel == ChannelMode::ChannelMean && i > 0 && !(in.T[i] > in.T[i - 1]))
            throw FitError("channel edges must rise strictly: point " + std::to_string(i + 1) +
                           " (T = " + number(in.T[i]) + " K) follows " + number(in.T[i - 1]) +
                           " K");
        if (!(in.T[i] > 0))
            throw FitError("temperature " + std::to_string(i + 1) + " (" + number(in.T[i]) +
                           " K) is not above 0 K");
    }
    // Empty arrays pass the loop above untouched and are caught here.
    if (in.T.size() < 2)
        throw FitError("too few points: " + std::to_string(in.T.size()));
    if (in.peakCount && (*in.peakCount < 1 || *in.peakCount > kMaxPeakCount))
        throw FitError("the peak count must be 1 to 15, not " + std::to_string(*in.peakCount));
    if (in.peaks.size() > static_cast<std::size_t>(kMaxPeakCount))
        throw FitError("at most 15 peaks");
    // Fewer set-ups than peaks are accepted: with a count of 4, two set-ups pass and five throw.
    if (in.peakCount && in.peaks.size() > static_cast<std::size_t>(*in.peakCount))
        throw FitError("more peak set-ups (" + std::to_string(in.peaks.size()) +
                       ") than peaks (" + std::to_string(*in.peakCount) + ")");
    if (in.maxPeaks < 1 || in.maxPeaks > kMaxPeakCount)
        throw FitError("the largest peak count must be 1 to 15, not " + std::to_string(in.maxPeaks));
    // Infinity is greater than 0, so it needs the separate finiteness test.
    if (in.betaKPerMin && !(*in.betaKPerMin > 0 && std::isfinite(*in.betaKPerMin)))
        throw FitError("the heating rate must be positive");
    if (in.areaCm2 && !(*in.areaCm2 > 0 && std::isfinite(*in.areaCm2)))
        throw FitError("the sample area must be positive");
    // A finite upper end above the lower one makes the lower finite too, so only the upper is
    // tested for it. The lower must exceed 0 because the window is used as a logarithm.
    if (in.nuRange && !(in.nuRange->lower > 0 && in.nuRange->lower < in.nuRange->upper &&
                        std::isfinite(in.nuRange->upper)))
        throw FitError("the frequency window must be 0 < lower < upper");
    // The window is fitted as ln(ν/β′): a heating rate such as 1e-320 K/min puts it beyond
    // a double, where no model can be evaluated.
    if (in.nuRange && in.betaKPerMin && !std::isfinite(std::log(in.nuRange->upper / (*in.betaKPerMin / 60))))
        throw FitError("the heating rate is too small for the frequency window: ν/β′ is beyond the range of a double");
    // The highest temperature is searched for, as the points need not be in order in every mode.
    // T0 may lie above the first reading. The search result can be dereferenced only because fewer
    // than two points were refused earlier.
    if (in.T0 && !(std::isfinite(*in.T0) && *in.T0 < *std::max_element(in.T.begin(), in.T.end())))
        throw FitError("the start temperature T0 must lie below the last temperature");
    const auto checkSetting = [](const ParameterSetting& s, const std::string& what) {
        if (s.fixed && !hasValue(s.start))
            throw FitError(what + " is fixed without a value");
        // Either bound may be given alone. Two equal bounds are refused, so a parameter is pinned
        // with fixed and a start, not with a closed interval.
        if (s.lower && s.upper && !(*s.lower < *s.upper))
            throw FitError(what + ": the lower bound must lie below the upper");
        // A start on a bound is accepted: with bounds 0.5 and 1.5, a start of 1.5 passes and 1.6
        // throws. Fixed values go through the same test.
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
    // Magnitudes are compared, so a signal of 0, −2, 0 gives 2 and passes. Only a signal that is
    // exactly zero at every point is refused.
    for (double v : in.I)
        top = std::max(top, std::fabs(v));
    if (top == 0)
        throw FitError("the signal is zero everywhere");
}

} // namespace tsc::fit
