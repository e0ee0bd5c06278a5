/*
 * Computes a grid of first-order peaks over Tm and L and hands each to a visitor.
 * forEachDictionaryPeak() takes the grid from the curve's cache, which is keyed by the two grid
 * sizes and filled by laidPeaks() on a miss; without a cache it computes the grid for that call
 * alone.
 */
#include "PeakDictionary.h"

#include <cmath>
#include <memory>
#include <vector>

#include "FrequencyParameter.h"
#include "ParameterBounds.h"

namespace tsc::fit {

struct DictionaryPeak {
    double Tm, L, Et;
    std::vector<double> values;
};

struct DictionaryEntry {
    int temperatures, frequencies;
    std::vector<DictionaryPeak> peaks;
};

std::shared_ptr<CurveCache<DictionaryEntry>> emptyDictionaryCache()
{
    return std::make_shared<CurveCache<DictionaryEntry>>();
}

namespace {

std::vector<DictionaryPeak> laidPeaks(const Prepared& p, int temperatures, int frequencies)
{
    std::vector<DictionaryPeak> peaks;
    const CurveData& data = p.coarse;
    CurveLayout one = p.layout;
    one.models = {PeakModel::FirstOrder};
    one.background = BackgroundKind::None;
    // With this list empty, the third entry of theta is read as the energy E, not as L, which is
    // why L is converted below.
    one.logFrequency.clear();
    const bool window = !std::isnan(p.logFrequencyLower);
    const double Llo = window ? p.logFrequencyLower : logFrequencyOf(p.Tlo, 0.7, p.kEv);
    const double Lhi = window ? p.logFrequencyUpper : logFrequencyOf(p.Tlo, 1.8, p.kEv);
    std::vector<double> values(data.size());
    for (int a = 0; a <= temperatures; ++a) {
        const double Tm = p.Tlo + (p.Thi - p.Tlo) * a / temperatures;
        for (int b = 0; b < frequencies; ++b) {
            // Frequencies sit at the middle of equal strips, off the window's edges: 20 to 40 in
            // four gives 22.5, 27.5, 32.5 and 37.5.
            const double L = Llo + (Lhi - Llo) * (b + 0.5) / frequencies;
            const double theta[kPeakParameters] = {Tm, 1, energyOfLogFrequency(Tm, L, p.kEv), 1};
            // Written as negated comparisons so that a NaN energy is left out too.
            if (!(theta[kEt] > kEtLower) || !(Tm > one.T0))
                continue;
            peakContribution(one, data, 0, theta, values.data(), nullptr);
            peaks.push_back({Tm, L, theta[kEt], values});
        }
    }
    return peaks;
}

} // namespace

void forEachDictionaryPeak(const Prepared& p, int temperatures, int frequencies, const DictionaryVisit& visit)
{
    const std::vector<DictionaryPeak>* peaks = nullptr;
    std::vector<DictionaryPeak> own;
    if (p.dictionaries) {
        peaks = &p.dictionaries
                     ->entry([&](const DictionaryEntry& e) {
                         return e.temperatures == temperatures && e.frequencies == frequencies;
                     },
                     [&] {
                         return DictionaryEntry{temperatures, frequencies, laidPeaks(p, temperatures, frequencies)};
                     })
                     .peaks;
    } else {
        // `own` is declared outside this branch because `peaks` still points to it in the loop
        // below.
        own = laidPeaks(p, temperatures, frequencies);
        peaks = &own;
    }
    for (const DictionaryPeak& d : *peaks)
        visit(d.Tm, d.L, d.Et, d.values);
}

} // namespace tsc::fit
