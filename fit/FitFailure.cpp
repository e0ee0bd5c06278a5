/*
 * Words the outcomes of a fit that went out of numeric range, in terms of what the user entered.
 * Two of the texts are for errors: fitCurve throws unevaluableStarts when a solve fails at its
 * starting values, and throws on the list from infiniteFigures unless it is empty. Overflowing
 * peak figures are milder: warnOnOverflow appends warnings to the result and leaves its values
 * alone. Nothing is kept between calls, and the texts share the same number formatting and list
 * joining.
 */
#include "FitFailure.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace tsc::fit {

namespace {

// The shortest text that reads back the same: a value the user gave reads as typed
// (1e-320, not 9.99989e-321).
std::string number(double v)
{
    // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so
    // the buffer cannot run out. to_chars writes no terminating zero, hence the string built from
    // the end pointer.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

std::string joined(const std::vector<std::string>& items, const std::string& separator,
                   const std::string& last)
{
    std::string out;
    // The first item is tested before the last, so a lone item gets no separator. With ", " and "
    // and ", three items read "ν, Q and Nt".
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? last : separator) + items[i];
    return out;
}

void addSetting(std::vector<std::string>& items, const std::string& name, const ParameterSetting& s,
                const std::string& unit)
{
    if (!s.start)
        return;
    items.push_back(name + " = " + number(*s.start) + unit + (s.fixed ? " fixed" : ""));
}

std::string orderName(PeakModel model)
{
    switch (model) {
    case PeakModel::GeneralOrder: return "b";
    case PeakModel::MixedOrder: return "alpha";
    case PeakModel::Otor: return "R";
    case PeakModel::FirstOrder:
    case PeakModel::SecondOrder: break;
    }
    // Empty means the model has no order parameter; givenStarts then leaves the order out, even if
    // one was set.
    return "";
}

} // namespace

std::string givenStarts(const FitInput& input)
{
    std::vector<std::string> setups;
    for (const PeakSetup& p : input.peaks) {
        std::vector<std::string> items;
        addSetting(items, "Tm", p.Tm, " K");
        addSetting(items, "Im", p.Im, "");
        addSetting(items, "Et", p.Et, " eV");
        if (!orderName(p.model).empty())
            addSetting(items, orderName(p.model), p.order, "");
        // Pushed even when empty, so that an index here stays the set-up's place in the input: if
        // the second of three has no starts, the others are still numbered 1 and 3.
        setups.push_back(joined(items, ", ", ", "));
    }
    std::string out;
    for (std::size_t i = 0; i < setups.size(); ++i) {
        if (setups[i].empty())
            continue;
        if (setups.size() > 1)
            setups[i] = "peak set-up " + std::to_string(i + 1) + ": " + setups[i];
        out += (out.empty() ? "" : "; ") + setups[i];
    }
    std::vector<std::string> background;
    addSetting(background, "A", input.background.A, "");
    addSetting(background, "B", input.background.B, "");
    addSetting(background, "C", input.background.C, " K");
    if (input.background.kind != BackgroundKind::None && !background.empty())
        out += (out.empty() ? "" : "; ") + ("background " + joined(background, ", ", ", "));
    return out;
}

std::string unevaluableStarts(const FitInput& input)
{
    const std::string given = givenStarts(input);
    return "no fit: the solver could not evaluate the model at the " +
           (given.empty() ? std::string("automatic starts") : "starts given (" + given + ")");
}

std::string infiniteFigures(const FitResult& result, bool hasDegreesOfFreedom)
{
    std::vector<std::string> figures;
    if (!std::isfinite(result.fom))
        figures.push_back("FOM " + (std::isnan(result.fom) ? std::string("n/a") : number(result.fom) + " %"));
    if (!std::isfinite(result.rSquared))
        figures.push_back("R² " + (std::isnan(result.rSquared) ? std::string("n/a") : number(result.rSquared)));
    // Unless readings outnumber free parameters, reduced χ² has no positive divisor, so a
    // non-finite value there does not count as a failure.
    if (hasDegreesOfFreedom && !std::isfinite(result.reducedChiSquare))
        figures.push_back("reduced χ² " + (std::isnan(result.reducedChiSquare) ? std::string("n/a")
                                                                                : number(result.reducedChiSquare)));
    return joined(figures, ", ", ", ");
}

void warnOnOverflow(const FitInput& input, FitResult& result)
{
    for (std::size_t k = 0; k < result.peaks.size(); ++k) {
        const PeakResult& p = result.peaks[k];
        std::vector<std::string> names;
        const auto check = [&names](const std::optional<Estimate>& e, const char* name) {
            // Only infinities count: a NaN or an absent estimate raises no warning.
            if (e && std::isinf(e->value))
                names.emplace_back(name);
        };
        check(p.nu, "ν");
        check(p.tau0, "τ0");
        check(p.charge, "Q");
        check(p.Nt, "Nt");
        if (names.empty())
            continue;
        FitWarning w;
        w.kind = WarningKind::Overflow;
        // Zero-based here, while the text counts peaks from 1.
        w.peak = static_cast<int>(k);
        w.parameter = names.front();
        w.text = "peak " + std::to_string(k + 1) + ": " + joined(names, ", ", " and ") +
                 (names.size() == 1 ? " is" : " are") + " beyond the range of a double";
        std::vector<std::string> given;
        if (input.betaKPerMin)
            given.push_back("heating rate " + number(*input.betaKPerMin) + " K/min");
        // The area is quoted only when Nt itself overflowed; the heating rate goes with any
        // overflow.
        if (input.areaCm2 && p.Nt && std::isinf(p.Nt->value))
            given.push_back("area " + number(*input.areaCm2) + " cm²");
        if (!given.empty())
            w.text += " (" + joined(given, ", ", ", ") + ")";
        result.warnings.push_back(w);
    }
}

} // namespace tsc::fit
