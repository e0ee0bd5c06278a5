/*
 * Looks up a square matrix's entries by parameter name, scanning the names from the front on each
 * call. An unknown name turns into NaN in covariance(), and correlation() passes that on through
 * its arithmetic.
 */
#include "NamedCovariance.h"

#include <cmath>
#include <limits>

namespace tsc::fit {

std::optional<std::size_t> NamedCovariance::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    return std::nullopt;
}

double NamedCovariance::covariance(std::string_view a, std::string_view b) const
{
    const std::optional<std::size_t> i = indexOf(a), j = indexOf(b);
    if (!i || !j)
        return std::numeric_limits<double>::quiet_NaN();
    // Of three names, the second and third meet at 1·3 + 2 = 5.
    return values[*i * names.size() + *j];
}

double NamedCovariance::correlation(std::string_view a, std::string_view b) const
{
    // A zero variance (a fixed parameter) gives 0/0: NaN, as it should.
    return covariance(a, b) / std::sqrt(variance(a) * variance(b));
}

} // namespace tsc::fit
