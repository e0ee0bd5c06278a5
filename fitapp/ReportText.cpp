/*
 * Builds the export texts in memory and returns them as strings; writing them out is left to the
 * caller. reportCsv and reportJson take their peak values from the same list, peakValues, so a
 * value added there appears in both. componentsCsv works apart from it, going point by point along
 * the temperatures and filling in where another curve is shorter.
 */
#include "ReportText.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <optional>

namespace tsc::fitapp {

namespace {

std::string number(double value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// JSON has no NaN or infinity, so those become null; the empty text from number would leave a key
// without a value.
std::string jsonNumber(double value)
{
    return std::isfinite(value) ? number(value) : "null";
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a byte of a UTF-8 sequence is negative and would pass for a
        // control character in the test below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            // The escape's six characters and the terminating null take 7 of the 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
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

fit::Estimate orMissing(const std::optional<fit::Estimate>& e) { return e ? *e : fit::Estimate{}; }

struct Named {
    const char* name;
    fit::Estimate value;
};

// The order here is the CSV's column order, and the names serve as the JSON keys too.
std::vector<Named> peakValues(const fit::PeakResult& p)
{
    return {{"Tm", p.Tm}, {"Im", p.Im}, {"Et", p.Et}, {"order", p.order}, {"nu", orMissing(p.nu)},
            {"Nt", orMissing(p.Nt)}};
}

} // namespace

std::string reportCsv(const fit::FitResult& result)
{
    std::string out = "peak,model";
    for (const Named& n : peakValues(fit::PeakResult{}))
        out += std::string(",") + n.name + "," + n.name + "_error";
    out += "\n";
    for (std::size_t i = 0; i < result.peaks.size(); ++i) {
        out += std::to_string(i + 1) + "," + csvField(fit::modelName(result.peaks[i].model));
        for (const Named& n : peakValues(result.peaks[i]))
            out += "," + number(n.value.value) + "," + number(n.value.error);
        out += "\n";
    }
    out += "FOM," + number(result.fom) + "\n";
    out += "R2," + number(result.rSquared) + "\n";
    for (const fit::FitWarning& w : result.warnings)
        out += "warning," + csvField(w.text) + "\n";
    return out;
}

std::string reportJson(const fit::FitResult& result)
{
    std::string out = "{\n  \"peaks\": [";
    for (std::size_t i = 0; i < result.peaks.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"model\": " + jsonString(fit::modelName(result.peaks[i].model));
        for (const Named& n : peakValues(result.peaks[i]))
            out += std::string(", \"") + n.name + "\": {\"value\": " + jsonNumber(n.value.value) +
                   ", \"error\": " + jsonNumber(n.value.error) + "}";
        out += "}";
    }
    // Without peaks the bracket closes on the same line, as an empty array.
    out += result.peaks.empty() ? "],\n" : "\n  ],\n";
    out += "  \"fom\": " + jsonNumber(result.fom) + ",\n";
    out += "  \"rSquared\": " + jsonNumber(result.rSquared) + ",\n";
    out += std::string("  \"converged\": ") + (result.converged ? "true" : "false") + ",\n";
    out += "  \"warnings\": [";
    for (std::size_t i = 0; i < result.warnings.size(); ++i)
        out += (i == 0 ? "" : ", ") + jsonString(result.warnings[i].text);
    out += "]\n}\n";
    return out;
}

// T alone sets the number of rows. With 3 temperatures and 2 fitted values, the third row takes
// kNotAvailable for the fitted value, and the row keeps its number of fields.
std::string componentsCsv(const std::vector<double>& T, const std::vector<double>& I,
                          const fit::FitResult& result)
{
    std::string out = "T,measured,fitted,residual,background";
    for (std::size_t p = 0; p < result.components.size(); ++p)
        out += ",peak" + std::to_string(p + 1);
    out += "\n";
    for (std::size_t i = 0; i < T.size(); ++i) {
        const double fitted = i < result.fitted.size() ? result.fitted[i] : fit::kNotAvailable;
        const double measured = i < I.size() ? I[i] : fit::kNotAvailable;
        // The residual is worked out here, 5 measured and 4.5 fitted giving 0.5. Where either is
        // not finite, neither is the difference, and number leaves the field empty.
        out += number(T[i]) + "," + number(measured) + "," + number(fitted) + "," +
               number(measured - fitted) + "," +
               number(i < result.backgroundCurve.size() ? result.backgroundCurve[i] : fit::kNotAvailable);
        for (const std::vector<double>& c : result.components)
            out += "," + number(i < c.size() ? c[i] : fit::kNotAvailable);
        out += "\n";
    }
    return out;
}

} // namespace tsc::fitapp
