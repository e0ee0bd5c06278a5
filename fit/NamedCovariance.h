#pragma once
// The covariance of a fit's reported parameters, each row named as a reader looks it up:
// "peak 1 Tm", "peak 1 Im", "peak 1 Et", "peak 1 order" (peaks numbered from 1 in rising
// Tm; order only for a model with an order parameter), then "background A", "background B",
// "background C" (those its kind has). In the reported units: K, the signal's unit, eV; A
// and B in the signal's unit (B per K for a linear background), C in K.
//
//   cov.variance("peak 1 Et")                  -> σ², r.peaks[0].Et.error squared
//   cov.correlation("peak 1 Tm", "peak 2 Tm")  -> 0.995
//   cov.correlation("peak 1 Tm", "peak 9 Tm")  -> NaN: no such parameter
//
// A fixed parameter's row is 0 and its correlations NaN; without a covariance (singular)
// every value is NaN.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsc::fit {

struct NamedCovariance {
    std::vector<std::string> names;
    std::vector<double> values; // names.size() × names.size(), row after row

    std::optional<std::size_t> indexOf(std::string_view name) const;
    // NaN for a name not in `names`.
    double covariance(std::string_view a, std::string_view b) const;
    double variance(std::string_view name) const { return covariance(name, name); }
    double correlation(std::string_view a, std::string_view b) const;
};

} // namespace tsc::fit
