/*
 * Turns a finished series fit into a text table for reading and a JSON text for programs. Both
 * walk the same SeriesResult, reached through pointers that the caller owns, so inputs and result
 * must be set and stay alive during the call. names, inputs, curves, singles and matches share the
 * index k of a file; peaks and heatingRates share the index p of a shared peak. The table rounds
 * estimates by their errors, while the JSON keeps the digits that read back to the same double.
 * seriesWarningText puts file names into the warnings and refusals of both.
 */
#include "SeriesReport.h"

#include <algorithm>
#include <cmath>

#include "FitReport.h"
#include "ImportChoices.h"
#include "ReportNumbers.h"
#include "TstopReport.h"
#include "calc/EscapedText.h"

namespace tsc::fitio {

namespace {

using fit::Estimate;

constexpr std::size_t kNameWidth = 7;

std::string plain(double value, std::string_view separator)
{
    return generalText(value, separator);
}

std::string withError(const Estimate& e, std::string_view separator)
{
    // An error of 0 that is no fixed value's (an exact line): six digits, as without one.
    ValueText text = valueWithError(e.value, e.error, separator);
    // valueWithError takes an error of 0 as a fixed value's and writes the shortest round-trip
    // text, which can run to 17 digits for a computed value. The second call supplies the value's
    // text only: 0.8 reads "0.800000 ± 0" here, but "0.8 ± 0" when fixed.
    if (e.error == 0 && !e.fixed)
        text = {valueWithError(e.value, fit::kNotAvailable, separator).value, "0"};
    return text.value + (text.error.empty() ? "" : " ± " + text.error);
}

std::string lineOf(std::string_view name, const Estimate& e, std::string_view unit, std::string_view separator)
{
    std::string line = "  " + std::string(name);
    std::size_t columns = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are left
    // out. "ν" is two bytes but one column, so it gets six spaces and "Et" five, and the numbers
    // line up.
    for (char c : name)
        columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    line.append(columns < kNameWidth ? kNameWidth - columns : 1, ' ');
    line += withError(e, separator);
    if (e.fixed)
        line += " (fixed)";
    else if (!unit.empty())
        line += " " + std::string(unit);
    return line + "\n";
}

// An empty text means that no order is shown for the model; seriesTable then leaves the line out.
std::string orderName(fit::PeakModel model)
{
    switch (model) {
    case fit::PeakModel::GeneralOrder: return "b";
    case fit::PeakModel::MixedOrder: return "α";
    case fit::PeakModel::Otor: return "R";
    default: return "";
    }
}

// A value or error that is not finite becomes null through jsonNumber, since JSON has no NaN or
// infinity. The fixed flag is not written.
std::string json(const Estimate& e)
{
    return "{\"value\":" + jsonNumber(e.value) + ",\"error\":" + jsonNumber(e.error) + "}";
}

// Quotes only the key; the value must already be JSON text, such as a number, a jsonString or a
// joined object.
std::string field(std::string_view key, const std::string& value)
{
    return jsonString(key) + ":" + value;
}

// No items give just the two marks, such as [], which is still valid JSON.
std::string joined(const std::vector<std::string>& items, char open, char close)
{
    std::string out(1, open);
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + close;
}

std::string unitOf(const SeriesReport& report)
{
    return report.signalUnit.empty() ? std::string(kArbitraryUnit) : report.signalUnit;
}

std::string peaksText(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " peak" : " peaks");
}

// As a single fit's report says how its count came about (FitReport.cpp), on every file
// together: "3 peaks (chosen by joint BIC from 2 to 4: -1250.5 -1602.25 inf)".
std::string countText(const fit::SeriesResult& r, std::string_view separator)
{
    const std::string peaks = peaksText(r.peaks.size());
    if (!r.peakCountChosen)
        return peaks + " (as given)";
    // This return has to come before front() and back() below, which need at least one trial.
    if (r.countsTried.empty())
        return peaks + " (the count most files chose)";
    // The first and last trials are taken as the ends of the range, so the trials must stand in
    // ascending order of count.
    const std::string range = std::to_string(r.countsTried.front().count) + " to " +
                              std::to_string(r.countsTried.back().count);
    // True when no trial has an empty refusal, that is, when every count was refused. The text
    // then names the count most files chose and lists no criterion values.
    const bool refused = std::none_of(r.countsTried.begin(), r.countsTried.end(),
                                      [](const fit::SeriesCountTrial& t) { return t.refusal.empty(); });
    if (refused)
        return peaks + " (the count most files chose; every count from " + range + " refused)";
    std::string text = peaks + " (chosen by joint " + fit::criterionName(r.criterion) + " from " + range + ":";
    for (const fit::SeriesCountTrial& t : r.countsTried)
        text += " " + plain(t.criterion, separator);
    return text + ")";
}

// Each count tried with its joint FOM and criterion, or why it was refused.
std::string countsTable(const SeriesReport& report, std::string_view separator)
{
    const fit::SeriesResult& r = *report.result;
    const std::string criterion = fit::criterionName(r.criterion);
    std::string out = "\ncounts tried (joint FOM and " + criterion +
                      " over every file; the count most files chose alone: " + std::to_string(r.commonCount) +
                      "):\n";
    for (const fit::SeriesCountTrial& t : r.countsTried) {
        out += "  " + peaksText(static_cast<std::size_t>(t.count)) + ": FOM " + plain(t.fom, separator) + " %";
        // The refusal is wrapped as a SeriesWarning, so that a leading "curve 2" in it becomes the
        // file's name, as in a warning.
        out += t.refusal.empty() ? ", " + criterion + " " + plain(t.criterion, separator)
                                 : ", refused: " + escapedText(seriesWarningText({t.curve, t.refusal}, report.names));
        if (static_cast<std::size_t>(t.count) == r.peaks.size())
            out += " (fitted)";
        out += "\n";
    }
    return out;
}

} // namespace

std::string seriesWarningText(const fit::SeriesWarning& warning, const std::vector<std::string>& names)
{
    // A negative curve stands for no single file; the range test also guards names[] below.
    if (warning.curve < 0 || static_cast<std::size_t>(warning.curve) >= names.size())
        return warning.text;
    const std::string label = "curve " + std::to_string(warning.curve + 1);
    // rfind from position 0 can match only at the start. Curve index 1 gives the label "curve 2";
    // a text that does not begin with its label is returned unchanged.
    if (warning.text.rfind(label, 0) != 0)
        return warning.text;
    return names[static_cast<std::size_t>(warning.curve)] + warning.text.substr(label.size());
}

std::string seriesTable(const SeriesReport& report, std::string_view separator)
{
    const fit::SeriesResult& r = *report.result;
    const std::vector<fit::FitInput>& inputs = *report.inputs;
    const std::string unit = escapedText(unitOf(report));
    // Only a current in amperes integrates over time to coulombs. For other units the charge is
    // written as the unit times s, so V gives V·s, and Nt is left out.
    const bool amperes = unit == "A";
    const std::size_t P = r.peaks.size();
    std::string out = "series of " + std::to_string(report.names.size()) + " files fitted together: " +
                      std::to_string(r.readings) + " points, " + countText(r, separator) +
                      " with Et, ν and order shared, " + std::to_string(r.freeParameters) + " free parameters\n";
    out += "joint FOM " + plain(r.fom, separator) + " %, reduced χ² " + plain(r.reducedChiSquare, separator) +
           " (scaled signal), " + std::to_string(r.iterations) + " iterations, " + plain(r.seconds, separator) +
           " s (the single fits " + plain(r.singleSeconds, separator) + " s), " + (r.converged ? "converged" : "not converged") + "\n";
    if (!r.countsTried.empty())
        out += countsTable(report, separator);
    for (std::size_t p = 0; p < P; ++p) {
        const fit::SeriesPeak& peak = r.peaks[p];
        out += "\nshared peak " + std::to_string(p + 1) + ": " + fit::modelName(peak.model) + "\n";
        out += lineOf("Et", peak.Et, "eV", separator);
        out += lineOf("ν", peak.nu, "Hz", separator);
        if (!orderName(peak.model).empty())
            out += lineOf(orderName(peak.model), peak.order, "", separator);
    }
    if (!r.correlationNames.empty()) {
        out += "\ncorrelations of the shared parameters:\n";
        for (std::size_t a = 0; a < r.correlationNames.size(); ++a) {
            std::string line = "  " + r.correlationNames[a];
            line.append(line.size() < 18 ? 18 - line.size() : 1, ' ');
            // A correlation matrix is symmetric, so the lower triangle with its diagonal is
            // enough: row a has a + 1 cells.
            for (std::size_t b = 0; b <= a; ++b) {
                std::string cell = generalText(r.correlations[a][b], separator, 4);
                // Right-aligns the cell in nine places: "-0.9876" gets two spaces in front. A cell
                // of nine or more gets one, so neighbours never run together.
                cell.insert(0, cell.size() < 9 ? 9 - cell.size() : 1, ' ');
                line += cell;
            }
            out += line + "\n";
        }
    }
    out += "\nper file (the single fit's Et beside):\n";
    for (std::size_t k = 0; k < r.curves.size(); ++k) {
        const fit::FitResult& c = r.curves[k];
        const fit::FitResult& alone = r.singles[k];
        // Needs betaKPerMin set for each file. Fifteen digits show the rate as given instead of
        // rounding it to six: 1.2345678 stays whole.
        out += "  " + escapedText(report.names[k]) + ": β " + generalText(*inputs[k].betaKPerMin, separator, 15) +
               " K/min, FOM " + plain(c.fom, separator) + " % (alone " + plain(alone.fom, separator) +
               " %), background " + fit::backgroundName(c.background.kind) + "\n";
        for (std::size_t p = 0; p < c.peaks.size(); ++p) {
            const fit::PeakResult& peak = c.peaks[p];
            out += "    peak " + std::to_string(p + 1) + ": Tm " + withError(peak.Tm, separator) + " K, Im " +
                   withError(peak.Im, separator) + " " + unit;
            if (peak.charge)
                out += ", Q " + withError(*peak.charge, separator) + " " + (amperes ? "C" : unit + "·s");
            if (peak.Nt && amperes)
                out += ", Nt " + withError(*peak.Nt, separator) + " 1/cm²";
            // Index of the matching peak in the file's single fit, negative where there is none;
            // the sign has to be tested before the value serves as an index.
            const int own = r.matches[k][p];
            out += own < 0 ? std::string("; not in its own fit\n")
                           : "; alone Et " + withError(alone.peaks[static_cast<std::size_t>(own)].Et, separator) + " eV\n";
        }
    }
    if (!r.heatingRates.empty()) {
        out += "\nheating-rate method per peak (ln(Tm²/β) against 1/(kTm), the single fits' Tm):\n";
        for (std::size_t p = 0; p < r.heatingRates.size(); ++p) {
            const fit::HeatingRateResult& h = r.heatingRates[p];
            // An entry without any Tm still takes its place in the vector, so that p keeps
            // pointing at the same shared peak in r.peaks.
            if (h.Tm.empty()) {
                out += "  peak " + std::to_string(p + 1) + ": fewer than two rates show it\n";
                continue;
            }
            out += "  peak " + std::to_string(p + 1) + ": Tm";
            for (std::size_t k = 0; k < h.Tm.size(); ++k)
                out += (k ? ", " : " ") + plain(h.Tm[k], separator);
            out += " K\n    Et " + withError(h.Et, separator) + " eV, ν " + withError(h.nu, separator) +
                   " Hz; shared fit Et " + withError(r.peaks[p].Et, separator) + " eV, ν " +
                   withError(r.peaks[p].nu, separator) + " Hz\n";
        }
    }
    if (!r.warnings.empty()) {
        out += "\nwarnings:\n";
        for (const fit::SeriesWarning& w : r.warnings)
            out += "  " + escapedText(seriesWarningText(w, report.names)) + "\n";
    }
    return out;
}

std::string seriesJson(const SeriesReport& report)
{
    const fit::SeriesResult& r = *report.result;
    std::vector<std::string> names, peaks, rows, rates, warnings, files, correlationNames;
    for (const std::string& n : report.names)
        names.push_back(jsonString(n));
    // Unlike the table, each peak carries its order whatever the model, so that all these objects
    // have the same keys.
    for (const fit::SeriesPeak& peak : r.peaks)
        peaks.push_back(joined({field("model", jsonString(fit::modelName(peak.model))), field("Et", json(peak.Et)),
                                field("nu", json(peak.nu)), field("lnNu", json(peak.logNu)),
                                field("order", json(peak.order))},
                               '{', '}'));
    for (const std::string& n : r.correlationNames)
        correlationNames.push_back(jsonString(n));
    // Each row is written whole, not cut to the lower triangle as in the table; the names array
    // gives the order.
    for (const std::vector<double>& row : r.correlations) {
        std::vector<std::string> cells;
        for (double v : row)
            cells.push_back(jsonNumber(v));
        rows.push_back(joined(cells, '[', ']'));
    }
    for (const fit::HeatingRateResult& h : r.heatingRates) {
        std::vector<std::string> tm;
        for (double t : h.Tm)
            tm.push_back(jsonNumber(t));
        rates.push_back(joined({field("Et", json(h.Et)), field("nu", json(h.nu)), field("Tm", joined(tm, '[', ']'))},
                               '{', '}'));
    }
    // Four arrays with one entry per trial, to be read by the same index. A trial that was not
    // refused has null among the refusals.
    std::vector<std::string> counts, values, foms, refusals;
    for (const fit::SeriesCountTrial& t : r.countsTried) {
        counts.push_back(std::to_string(t.count));
        values.push_back(jsonNumber(t.criterion));
        foms.push_back(jsonNumber(t.fom));
        refusals.push_back(t.refusal.empty() ? "null" : jsonString(seriesWarningText({t.curve, t.refusal}, report.names)));
    }
    // A warning with a negative curve belongs to no single file and gets null; any other curve
    // must be a valid index into names.
    for (const fit::SeriesWarning& w : r.warnings)
        warnings.push_back(joined({field("file", w.curve < 0 ? "null" : jsonString(report.names[static_cast<std::size_t>(w.curve)])),
                                   field("text", jsonString(seriesWarningText(w, report.names)))},
                                  '{', '}'));
    for (std::size_t k = 0; k < r.curves.size(); ++k) {
        FitReport single;
        single.name = report.names[k];
        // Borrowed pointers, needed only while fitJson runs.
        single.input = &(*report.inputs)[k];
        single.result = &r.curves[k];
        single.signalUnit = report.signalUnit;
        std::string object = fitJson(single);
        // Its own fit's FOM and energies beside the shared ones.
        std::vector<std::string> alone;
        for (const fit::PeakResult& peak : r.singles[k].peaks)
            alone.push_back(joined({field("Tm", json(peak.Tm)), field("Et", json(peak.Et))}, '{', '}'));
        // Slips the member in before the object's last character, so fitJson must return text that
        // ends in its closing brace and has at least one member before it: {"file":"b1.txt"}
        // becomes {"file":"b1.txt","alone":{…}}.
        object.insert(object.size() - 1, "," + field("alone", joined({field("fom", jsonNumber(r.singles[k].fom)),
                                                                       field("peaks", joined(alone, '[', ']'))},
                                                                      '{', '}')));
        files.push_back(object);
    }
    // Without trials, criterion and commonCount are null and the criterion arrays are empty, which
    // tells a reader that no counts were compared.
    const std::string series = joined(
        {field("files", joined(names, '[', ']')), field("points", std::to_string(r.readings)),
         field("freeParameters", std::to_string(r.freeParameters)), field("fom", jsonNumber(r.fom)),
         field("reducedChiSquare", jsonNumber(r.reducedChiSquare)), field("iterations", std::to_string(r.iterations)),
         field("seconds", jsonNumber(r.seconds)), field("singleSeconds", jsonNumber(r.singleSeconds)), field("converged", r.converged ? "true" : "false"),
         field("peakCountChosen", r.peakCountChosen ? "true" : "false"),
         field("criterion", r.countsTried.empty() ? "null" : jsonString(fit::criterionName(r.criterion))),
         field("criterionCounts", joined(counts, '[', ']')), field("criterionValues", joined(values, '[', ']')),
         field("criterionFoms", joined(foms, '[', ']')), field("criterionRefusals", joined(refusals, '[', ']')),
         field("commonCount", r.countsTried.empty() ? "null" : std::to_string(r.commonCount)),
         field("peaks", joined(peaks, '[', ']')),
         field("correlations", joined({field("names", joined(correlationNames, '[', ']')),
                                       field("matrix", joined(rows, '[', ']'))},
                                      '{', '}')),
         field("heatingRate", joined(rates, '[', ']')), field("warnings", joined(warnings, '[', ']'))},
        '{', '}');
    std::string all;
    for (std::size_t k = 0; k < files.size(); ++k)
        all += (k ? ",\n" : "") + files[k];
    // Carries its own comma and line end, so that without Tstop rows nothing is left over between
    // the series and files members.
    const std::string tstop = report.tstop ? field("tstop", tstopJson(*report.tstop, report.names)) + ",\n" : "";
    return "{" + field("series", series) + ",\n" + tstop + field("files", "[\n" + all + "\n]") + "}\n";
}

} // namespace tsc::fitio
