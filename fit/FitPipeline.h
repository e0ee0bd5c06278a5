#pragma once
// What the stages of one fit share: the prepared curve, a configuration of peaks and
// background in the solver's box, a solved trial, and the small helpers every stage uses.
// The stages, in order: InputCheck, PreparedCurve, Starts, ParameterBounds, Refinement,
// PeakLadder, CountChoice (with OrderChoice), Covariance, ResultBuilder.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit/ChenPeakShape.h"
#include "fit/CurveCache.h"
#include "fit/CurveModel.h"
#include "fit/CurveSolver.h"
#include "fit/FitTypes.h"

namespace tsc::fit {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr int kMaxPeakCount = 15;

// Everything about the input that the fits share.
struct DictionaryEntry; // PeakDictionary.h
struct ChainEntry;      // PeakPruning.h
struct LadderEntry;     // PeakLadder.h
struct OrderEntry;      // OrderChoice.h

struct Prepared {
    const FitInput* input = nullptr;
    Constants constants;
    double kEv = 0;
    double yScale = 1;
    double Tlo = 0, Thi = 0, span = 1; // the readings' range, K
    CurveLayout layout;  // without its models
    CurveData data;      // every reading, in rising temperature, divided by yScale
    CurveData fileData;  // the same in file order, where that differs (else empty)
    CurveData coarse;    // at most kCoarsePoints of them
    std::vector<double> noise; // the coarse readings' noise, estimated from the data
    // The window of L = ln(ν/β′ · 1 K) every free energy moves in; NaN: none.
    double logFrequencyLower = std::numeric_limits<double>::quiet_NaN();
    double logFrequencyUpper = std::numeric_limits<double>::quiet_NaN();
    unsigned threads = 1;         // for solves that can run at once (solveEach)
    mutable FitProgressStep step; // where the fit is, for input->progress
    mutable int iterations = 0;   // solver iterations, every solve of the fit together
    // The dictionary peaks once laid along the coarse readings, shared by the copies.
    std::shared_ptr<CurveCache<DictionaryEntry>> dictionaries;
    // The chains' steps down from every peak the curve shows, shared by the copies.
    std::shared_ptr<CurveCache<ChainEntry>> chains;
    // The ladders' counts below their seeds, shared by the copies.
    std::shared_ptr<CurveCache<LadderEntry>> ladders;
    // The given counts' order choices from the fewest peaks up, shared by the copies.
    std::shared_ptr<CurveCache<OrderEntry>> orders;
    // A fit with a value on a bound may stand on a simpler background than the
    // exponential, as one with a peak the data do not pin always may (simplerBackground):
    // the count choice's second search, where the first fits far worse than the counts it
    // refused (choosePeakCount).
    bool simplerForBoundValues = false;
    // A given count's fit without a window is never worse than the default window's
    // (Fit.cpp): the curve prepared with that window, its caches shared by every count's
    // answer; none where it is not asked.
    std::shared_ptr<const Prepared> windowed;
};

struct Configuration {
    std::vector<PeakModel> models;
    BackgroundKind background = BackgroundKind::None;
    ParameterBox box;
    // Per peak: the user bounded its energy, which then moves within those bounds and not
    // through the frequency window.
    std::vector<char> ownEnergyBounds;
    // Per peak: the index into the input's set-ups of the one it follows, −1 for none.
    std::vector<int> setup;
};

struct Trial {
    Configuration config;
    SolverSummary summary;
    double squares = kInf; // Σ (w·r)²
};

bool hasValue(const std::optional<double>& v);

// The same peaks and background with the same values, to the last bit.
bool sameFit(const Trial& a, const Trial& b);

// 6 significant digits: number(0.000123456789) -> "0.000123457".
std::string number(double v);
// peakLabel(0) -> "peak 1".
std::string peakLabel(int p);

CurveLayout layoutOf(const Prepared& p, const Configuration& c);

// Every reading in file order: fileData, or data where they are the same.
inline const CurveData& inFileOrder(const Prepared& p)
{
    return p.fileData.T.empty() ? p.data : p.fileData;
}

// A stage begins: told to input->progress.
void announce(const Prepared& p, FitStage stage, int peakCount);

// Throws FitCancelled once input.cancel is set; every solve passes here before and after.
void stopIfCancelled(const FitInput& in);

} // namespace tsc::fit
