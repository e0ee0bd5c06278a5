/*
 * Turns a fit result into one CSV string, built from top to bottom: header, peak rows, background,
 * fit-wide figures, warnings. The header and the peak rows both walk the list that peakValues
 * returns, so their columns cannot fall out of step. The rows after the peaks have shorter layouts
 * of their own, so a reader has to go by the first field of a row and not by the header.
 */
#include "ReportCsv.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace tsc::fitapp {

namespace {

// std::to_chars ignores the locale, and 32 characters hold any double in its shortest form, so its
// error code is not looked at. NaN and the infinities give "".
std::string number(double value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// A CSV field: quoted where it holds a comma, a quote or a line end.
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// An absent value still yields an Estimate, so its two columns stay in the row and the later ones
// do not shift.
fit::Estimate orMissing(const std::optional<fit::Estimate>& e) { return e ? *e : fit::Estimate{}; }

struct Named {
    const char* name;
    fit::Estimate value;
};

std::vector<Named> peakValues(const fit::PeakResult& p)
{
    return {{"Tm", p.Tm},
            {"Im", p.Im},
            {"Et", p.Et},
            {"order", p.order},
            {"area", p.area},
            {"nuOverBeta", p.nuOverBeta},
            {"nu", orMissing(p.nu)},
            {"tau0", orMissing(p.tau0)},
            {"charge", orMissing(p.charge)},
            {"Nt", orMissing(p.Nt)}};
}

} // namespace

std::string reportCsv(const fit::FitResult& result)
{
    std::string out = "peak,model";
    // A default PeakResult serves for the names alone; ten values with an error each, after peak
    // and model, make 22 columns.
    for (const Named& n : peakValues(fit::PeakResult{}))
        out += std::string(",") + n.name + "," + n.name + "_error";
    out += "\n";
    for (std::size_t i = 0; i < result.peaks.size(); ++i) {
        out += std::to_string(i + 1) + "," + csvField(fit::modelName(result.peaks[i].model));
        for (const Named& n : peakValues(result.peaks[i]))
            out += "," + number(n.value.value) + "," + number(n.value.error);
        out += "\n";
    }
    const fit::BackgroundResult& bg = result.background;
    out += "background," + csvField(fit::backgroundName(bg.kind));
    for (const fit::Estimate& e : {bg.A, bg.B, bg.C})
        out += "," + number(e.value) + "," + number(e.error);
    out += "\n";
    out += "FOM," + number(result.fom) + "\n";
    out += "R2," + number(result.rSquared) + "\n";
    out += "reducedChiSquare," + number(result.reducedChiSquare) + "\n";
    out += "T0," + number(result.T0) + "\n";
    out += "beta," + (result.betaKPerMin ? number(*result.betaKPerMin) : std::string()) + "\n";
    out += "iterations," + std::to_string(result.iterations) + "\n";
    out += std::string("converged,") + (result.converged ? "true" : "false") + "\n";
    for (const fit::FitWarning& w : result.warnings)
        out += "warning," + csvField(w.text) + "\n";
    return out;
}

} // namespace tsc::fitapp
