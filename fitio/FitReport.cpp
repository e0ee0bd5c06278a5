/*
 * Turns a finished fit into text: a table for people, a JSON object, a CSV summary and a CSV of
 * the curves point by point. The writers only read the report or result they are given, so they
 * can be called in any order. The table writers take a decimal separator and send parameter lines
 * through one helper; the JSON and CSV writers take none. JSON is built from the inside out:
 * values become key-value fields, fields are joined into objects, and those objects become the
 * values of outer fields. An absent optional value leaves its line out of the table, is null in
 * JSON and an empty cell in CSV.
 */
#include "FitReport.h"

#include <algorithm>
#include <cmath>

#include "ImportChoices.h"
#include "ReportNumbers.h"
#include "calc/EscapedText.h"
#include "fit/Choices.h"

namespace tsc::fitio {

namespace {

using fit::BackgroundKind;
using fit::Estimate;
using fit::PeakModel;

// Parameter names in the table take this many columns.
constexpr int kSettingDigits = 15;
constexpr std::size_t kNameWidth = 7;

// A fit parameter can be one the user fixed; a derived value never is, whatever its error.
enum class Kind { Parameter, Derived };

// Builds one table line: two spaces, the padded name, the value, then the error, the unit and a
// mark, each where it applies. An empty unit adds nothing, not even its space. The newline is
// included, so callers simply append the result.
std::string lineOf(std::string_view name, const Estimate& e, std::string_view unit,
                   std::string_view separator, Kind kind = Kind::Parameter)
{
    std::string line = "  " + std::string(name);
    // Names such as "τ0" hold more bytes than columns: pad by code points.
    std::size_t columns = 0;
    // UTF-8 continuation bytes have 10 as their top two bits, so only bytes that begin a code
    // point are counted. "τ0" is three bytes but two columns and gets 5 spaces; "initial rise Et"
    // fills 15 columns and gets the single space that keeps it apart from its value.
    for (char c : name)
        columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    line.append(columns < kNameWidth ? kNameWidth - columns : 1, ' ');
    // The fixed flag counts for parameters only. A derived value that carries it is printed like a
    // free one, with its error and without a mark.
    const bool fixed = e.fixed && kind == Kind::Parameter;
    ValueText text = valueWithError(e.value, e.error, separator);
    // A zero error on a value that was not fixed gives no scale for rounding, so the value is
    // formatted as if its error were not available and "± 0" is written out explicitly.
    if (e.error == 0 && !fixed)
        text = {valueWithError(e.value, fit::kNotAvailable, separator).value, "0"};
    // A value the fit held was never typed: its digits are the fit's own.
    if (fixed && e.held)
        text = {generalText(e.value, separator), ""};
    line += text.value;
    if (!text.error.empty() && !fixed)
        line += " ± " + text.error;
    if (!unit.empty())
        line += " " + std::string(unit);
    // The held mark appears only together with the fixed flag; an estimate with held set but fixed
    // clear gets no mark here.
    if (fixed)
        line += e.held ? " (held)" : " (fixed)";
    return line + "\n";
}

// Up to six significant digits, as printf's %g writes them.
std::string plain(double value, std::string_view separator)
{
    return generalText(value, separator);
}

// R² of good fits differs from 1 in the sixth digit or later.
constexpr int kRSquaredDigits = 10;

// Settings as typed: up to 15 digits, in fixed form where %g would use it (0.0002, not 2e-04).
std::string withSeparatorText(double value, std::string_view separator)
{
    return generalText(value, separator, kSettingDigits);
}

// The symbol of the model's order parameter, or an empty string for first and second order, which
// have none. The table uses the empty string to leave the order line out, and JSON turns it into
// null.
std::string orderName(PeakModel model)
{
    switch (model) {
    case PeakModel::GeneralOrder: return "b";
    case PeakModel::MixedOrder: return "α";
    case PeakModel::Otor: return "R";
    case PeakModel::FirstOrder:
    case PeakModel::SecondOrder: break;
    }
    return "";
}

// The same name in ASCII for JSON and CSV: only "α" needs replacing, and the empty string passes
// through.
std::string orderKey(PeakModel model)
{
    const std::string name = orderName(model);
    return name == "α" ? "alpha" : name;
}

// Says how many peaks there are and, where the count was chosen, which criterion chose it, the
// range of counts tried and the criterion's value for each. The early return for an empty list
// also protects the dereference of the least element below.
std::string peakCountText(const fit::FitResult& r, std::string_view separator)
{
    const std::size_t count = r.peaks.size();
    std::string text = std::to_string(count) + (count == 1 ? " peak" : " peaks");
    if (!r.peakCountChosen || r.criterionValues.empty())
        return text + " (as given)";
    // The counts tried, where the result has them; else the chosen count the least.
    const auto best = std::min_element(r.criterionValues.begin(), r.criterionValues.end());
    // Works the range out from the position of the least value, taking the counts as consecutive
    // and rising. With 3 peaks chosen and values {5, 3, 4}, the least is at offset 1, so first is
    // 3 - 1 = 2 and last is 2 + 3 - 1 = 4.
    std::size_t first = count - static_cast<std::size_t>(best - r.criterionValues.begin());
    std::size_t last = first + r.criterionValues.size() - 1;
    // Recorded counts replace the derived range only if there is one for each value; otherwise the
    // two lists could not be matched. The first and last entries are taken as the ends of the
    // range, so the list is expected in order.
    if (r.criterionCounts.size() == r.criterionValues.size()) {
        first = static_cast<std::size_t>(r.criterionCounts.front());
        last = static_cast<std::size_t>(r.criterionCounts.back());
    }
    text += " (chosen by " + fit::criterionName(r.criterion) + " from " + std::to_string(first) +
            " to " + std::to_string(last) + ":";
    for (double v : r.criterionValues)
        text += " " + plain(v, separator);
    return text + ")";
}

// ", general order (chosen)" where the kinetic order was chosen and freed on a peak (the
// table names each peak's model), ", first order (chosen)" where it was kept, "" where the
// model was given.
std::string chosenOrderText(const fit::FitResult& r)
{
    if (!r.automaticModel)
        return "";
    // One peak that is not first order is enough to report general order for the whole fit:
    // {first, first, general} gives "general order (chosen)". With no peaks at all the result is
    // "first order".
    const bool freed = std::any_of(r.peaks.begin(), r.peaks.end(), [](const fit::PeakResult& p) {
        return p.model != fit::PeakModel::FirstOrder;
    });
    return ", " + fit::modelName(freed ? fit::PeakModel::GeneralOrder : fit::PeakModel::FirstOrder) + " (chosen)";
}

// An estimate is an object with value and error. The held key is present only when true, so a
// reader must take its absence as false.
std::string json(const Estimate& e)
{
    // A value the fit held says so where it stands (its error is 0).
    return "{\"value\":" + jsonNumber(e.value) + ",\"error\":" + jsonNumber(e.error) +
           (e.held ? ",\"held\":true}" : "}");
}

// An absent estimate becomes a bare null, not an object holding nulls, so readers must test the
// value before looking for its members.
std::string json(const std::optional<Estimate>& e) { return e ? json(*e) : "null"; }

std::string json(const std::optional<double>& v) { return v ? jsonNumber(*v) : "null"; }

// Stable identifiers for the warnings, shared by JSON and CSV; changing one changes both formats
// for their readers. The switch has no default label, so a compiler that checks enum switches can
// point out a kind without a case.
std::string warningKey(fit::WarningKind kind)
{
    switch (kind) {
    case fit::WarningKind::OnBound: return "onBound";
    case fit::WarningKind::Correlated: return "correlated";
    case fit::WarningKind::NotConverged: return "notConverged";
    case fit::WarningKind::NoCovariance: return "noCovariance";
    case fit::WarningKind::Overflow: return "overflow";
    case fit::WarningKind::BetterRefused: return "betterRefused";
    case fit::WarningKind::Held: return "held";
    }
    return "";
}

// Peaks are indexed from 0 inside the fit and numbered from 1 in the output: index 0 gives 1. A
// negative index means no peak and gives null.
std::string peakNumber(int index) { return index < 0 ? "null" : std::to_string(index + 1); }

// Quotes and escapes the key but inserts the value as it stands, so the value must already be
// JSON: text goes through jsonString first, while numbers, true, false and null go in bare.
std::string field(std::string_view key, const std::string& value)
{
    return jsonString(key) + ":" + value;
}

// Joins finished items with commas between the given brackets. An empty list gives "{}" or "[]",
// which is still valid JSON, so callers need no special case.
std::string joinedJson(const std::vector<std::string>& items, char open, char close)
{
    std::string out(1, open);
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + close;
}

// Substitutes the arbitrary unit when none was read, so that the table, JSON and CSV agree on it.
// The text is returned raw; each writer escapes it in its own way.
std::string signalUnitOf(const FitReport& report)
{
    return report.signalUnit.empty() ? std::string(kArbitraryUnit) : report.signalUnit;
}

// A character that JSON may hold as it is but a terminal would obey: U+0080 … U+009F.
bool isC1Control(std::string_view text, std::size_t at, std::size_t length)
{
    // The length test picks out two-byte sequences. One-byte control characters are left to the
    // later branches of jsonString, which have short forms for some of them.
    return length == 2 && isControlCharacter(text, at, length);
}

// Takes Tm as a list, one entry for each file of the method, in the order of the result.
std::string heatingRateObject(const fit::HeatingRateResult& h)
{
    std::vector<std::string> tm;
    for (double t : h.Tm)
        tm.push_back(jsonNumber(t));
    return joinedJson({field("Et", json(h.Et)), field("nu", json(h.nu)), field("Tm", joinedJson(tm, '[', ']'))},
                      '{', '}');
}

} // namespace

// Quotes text as a JSON string, one UTF-8 character at a time. Valid multi-byte characters such as
// "τ" are copied whole, while control characters, quotes and backslashes are escaped and bytes
// that are not UTF-8 are spelled out, so the output holds valid UTF-8 whatever bytes come in.
std::string jsonString(std::string_view text)
{
    const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const unsigned char u = static_cast<unsigned char>(c);
        const std::size_t length = utf8Length(text, at);
        if (length == 0) {
            // Not UTF-8: shown as the calculator's messages show such a byte, \xff.
            out += "\\\\x";
            // The backslash before the x is itself escaped, so a lone byte 0xff is written as
            // \\xff and a JSON reader gets the four characters \xff. Only one byte is consumed, so
            // the next one is examined afresh and may begin a valid character.
            out += digits[u >> 4];
            out += digits[u & 15];
            ++at;
            continue;
        }
        if (isC1Control(text, at, length)) {
            const unsigned char code = static_cast<unsigned char>(text[at + 1]);
            out += "\\u00";
            out += digits[code >> 4];
            out += digits[code & 15];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\u00";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out + "\"";
}

// Lays out the header lines, then one block for each peak, then the background, cross-checks, unit
// note and warnings where there are any. The report's input and result must both be set, as they
// are dereferenced at once. The separator is used for the numbers of the report, not for text such
// as warnings, which is copied as worded.
std::string fitTable(const FitReport& report, std::string_view separator)
{
    const fit::FitInput& in = *report.input;
    const fit::FitResult& r = *report.result;
    // The file's name and the header's unit as a terminal can show them.
    const std::string unit = escapedText(signalUnitOf(report));
    // Decides the unit of Q, whether Nt is shown and which note is printed. The match is exact: a
    // signal in "nA" is not converted and counts as another unit.
    const bool amperes = unit == "A";
    // An empty curve has no first or last temperature, so the range is left out and the line ends
    // after "0 points, ".
    std::string out = escapedText(report.name) + ": " + std::to_string(in.T.size()) + " points, " +
                      (in.T.empty() ? "" : withSeparatorText(in.T.front(), separator) + " to " + withSeparatorText(in.T.back(), separator) + " K") +
                      "\n";
    if (report.falls.count > 0)
        out += std::to_string(report.falls.count) + (report.falls.count == 1 ? " reading" : " readings") +
               " not above the one before, by at most " + plain(report.falls.largest, separator) +
               " K, the first at " + report.name + ":" + std::to_string(report.falls.line) + "\n";
    out += peakCountText(r, separator) + ", background " + fit::backgroundName(r.background.kind) +
           (r.automaticBackground ? " (chosen)" : "") + chosenOrderText(r) +
           (r.channel == fit::ChannelMode::ChannelMean ? ", channel means" : ", point values") + "\n";
    out += "constants: " + fit::constantsName(r.constants.kind) + " (k = " + withSeparatorText(r.constants.boltzmann, separator) +
           " J/K, q = " + withSeparatorText(r.constants.elemCharge, separator) + " C)";
    if (r.betaKPerMin)
        out += ", heating rate " + withSeparatorText(*r.betaKPerMin, separator) + " K/min";
    // The limits on ν depend on a heating rate. If none was given, the line names the rate that
    // was assumed, so that the limits can be judged.
    if (r.nuRange)
        out += ", ν within " + withSeparatorText(r.nuRange->lower, separator) + " to " +
               withSeparatorText(r.nuRange->upper, separator) + " Hz" +
               (r.betaKPerMin ? "" : " at an assumed " + withSeparatorText(r.nuRangeBetaKPerMin, separator) + " K/min");
    if (in.areaCm2)
        out += ", area " + withSeparatorText(*in.areaCm2, separator) + " cm²";
    out += "\n";
    out += "FOM " + plain(r.fom, separator) + " %, R² " + generalText(r.rSquared, separator, kRSquaredDigits) + ", reduced χ² " +
           plain(r.reducedChiSquare, separator) + ", " + std::to_string(r.iterations) + " iterations, " +
           plain(r.seconds, separator) + " s, " + (r.converged ? "converged" : "not converged") + "\n";

    for (std::size_t p = 0; p < r.peaks.size(); ++p) {
        const fit::PeakResult& peak = r.peaks[p];
        out += "\npeak " + std::to_string(p + 1) + ": " + fit::modelName(peak.model) + "\n";
        out += lineOf("Tm", peak.Tm, "K", separator);
        out += lineOf("Im", peak.Im, unit, separator);
        out += lineOf("Et", peak.Et, "eV", separator);
        // First- and second-order peaks have no free order, so their blocks have no order line,
        // although the JSON and CSV still carry the number.
        if (!orderName(peak.model).empty())
            out += lineOf(orderName(peak.model), peak.order, "", separator);
        // ν in Hz exists only when the heating rate is known; otherwise the ratio to the rate is
        // printed, with a hint in place of a plain unit. τ0 is looked at only inside the first
        // branch, so it never appears without ν.
        if (peak.nu) {
            out += lineOf("ν", *peak.nu, "Hz", separator, Kind::Derived);
            if (peak.tau0)
                out += lineOf("τ0", *peak.tau0, "s", separator, Kind::Derived);
        } else {
            out += lineOf("ν/β′", peak.nuOverBeta, "1/K (ν and Q need the heating rate)", separator,
                          Kind::Derived);
        }
        // The area is signal summed over temperature, hence the unit times K.
        out += lineOf("area", peak.area, unit + "·K", separator, Kind::Derived);
        // Charge is signal over time: amperes times seconds give C, and any other unit is shown as
        // itself times s.
        if (peak.charge)
            out += lineOf("Q", *peak.charge, amperes ? "C" : unit + "·s", separator, Kind::Derived);
        if (peak.Nt && amperes)
            out += lineOf("Nt", *peak.Nt, "1/cm²", separator, Kind::Derived);
    }
    const fit::BackgroundResult& bg = r.background;
    if (bg.kind != BackgroundKind::None) {
        out += "\nbackground: " + fit::backgroundName(bg.kind) +
               (bg.kind == BackgroundKind::Linear ? " (A + B·T)" : bg.kind == BackgroundKind::Exponential ? " (A + B·exp(T/C))" : "") + "\n";
        // A background of any kind has A, in the signal's unit. B is a slope per kelvin in the
        // linear form but an amplitude in the signal's unit in the exponential one, and C divides
        // T there, so it is in K.
        out += lineOf("A", bg.A, unit, separator);
        if (bg.kind == BackgroundKind::Linear)
            out += lineOf("B", bg.B, unit + "/K", separator);
        if (bg.kind == BackgroundKind::Exponential) {
            out += lineOf("B", bg.B, unit, separator);
            out += lineOf("C", bg.C, "K", separator);
        }
    }
    if (report.crossChecks) {
        const CrossChecks& c = *report.crossChecks;
        out += "\ncross-checks (one isolated peak):\n";
        const fit::InitialRiseResult& ir = c.initialRise;
        out += lineOf("initial rise Et", ir.Et, "eV", separator, Kind::Derived);
        // With no points used there is no temperature range to report, so only the Et line stands.
        if (ir.points > 0)
            out += "    from " + std::to_string(ir.points) + " points, " + plain(ir.Tlow, separator) + " to " +
                   plain(ir.Thigh, separator) + " K\n";
        const fit::PeakShapeResult& ps = c.peakShape;
        out += "  peak shape: Tm " + plain(ps.Tm, separator) + " K, T1 " + plain(ps.T1, separator) + " K, T2 " +
               plain(ps.T2, separator) + " K, μ " + plain(ps.mu, separator) + "\n";
        out += "    Eτ " + plain(ps.Etau, separator) + " eV, Eδ " + plain(ps.Edelta, separator) + " eV, Eω " +
               plain(ps.Eomega, separator) + " eV\n";
    }
    // At most one note is printed: one for a missing unit, another for a unit other than A, and
    // none for amperes.
    if (unit == kArbitraryUnit)
        out += "\nnote: the file names no unit for the signal; Im and the area are in its own "
               "units, and Nt (which needs A) is not given\n";
    else if (!amperes)
        out += "\nnote: the header gives the signal in " + unit +
               "; Im and the area are in that unit, and Nt (which needs A) is not given\n";
    if (!r.warnings.empty()) {
        out += "\nwarnings:\n";
        for (const fit::FitWarning& w : r.warnings)
            out += "  " + w.text + "\n";
    }
    return out;
}

// Writes the whole fit as one JSON object on a single line. Unlike the table, it keeps its keys
// when a value is absent and writes null, so readers can rely on the same set of keys; the
// exceptions are "held", the background's parameters and "methods". The report's input and result
// must both be set.
std::string fitJson(const FitReport& report)
{
    const fit::FitInput& in = *report.input;
    const fit::FitResult& r = *report.result;
    std::vector<std::string> peaks;
    for (const fit::PeakResult& peak : r.peaks) {
        std::vector<std::string> f = {
            field("model", jsonString(fit::modelName(peak.model))),
            field("Tm", json(peak.Tm)),
            field("Im", json(peak.Im)),
            field("Et", json(peak.Et)),
            field("order", json(peak.order)),
            field("orderParameter", orderKey(peak.model).empty() ? "null" : jsonString(orderKey(peak.model))),
            field("area", json(peak.area)),
            field("nuOverBeta", json(peak.nuOverBeta)),
            field("nu", json(peak.nu)),
            field("tau0", json(peak.tau0)),
            field("charge", json(peak.charge)),
            field("Nt", json(peak.Nt)),
        };
        peaks.push_back(joinedJson(f, '{', '}'));
    }
    const fit::BackgroundResult& bg = r.background;
    // The kind is always present; A, B and C follow only where the form uses them. Readers should
    // go by the kind before asking for a parameter.
    std::vector<std::string> background = {field("kind", jsonString(fit::backgroundName(bg.kind)))};
    if (bg.kind != BackgroundKind::None)
        background.push_back(field("A", json(bg.A)));
    if (bg.kind == BackgroundKind::Linear || bg.kind == BackgroundKind::Exponential)
        background.push_back(field("B", json(bg.B)));
    if (bg.kind == BackgroundKind::Exponential)
        background.push_back(field("C", json(bg.C)));
    std::vector<std::string> criterion;
    for (double v : r.criterionValues)
        criterion.push_back(jsonNumber(v));
    std::vector<std::string> warnings;
    for (const fit::FitWarning& w : r.warnings)
        warnings.push_back(joinedJson({field("kind", jsonString(warningKey(w.kind))),
                                       field("peak", peakNumber(w.peak)),
                                       field("parameter", jsonString(w.parameter)),
                                       field("otherPeak", peakNumber(w.otherPeak)),
                                       field("otherParameter", jsonString(w.otherParameter)),
                                       field("text", jsonString(w.text))},
                                      '{', '}'));
    std::vector<std::string> countsTried, fomsTried;
    // The two lists are built together so that entry k of one belongs to entry k of the other. A
    // count without a recorded FOM gets null, which keeps them the same length: counts {1, 2, 3}
    // with two FOMs give a third entry of null.
    for (std::size_t k = 0; k < r.criterionCounts.size(); ++k) {
        countsTried.push_back(std::to_string(r.criterionCounts[k]));
        fomsTried.push_back(k < r.criterionFoms.size() ? jsonNumber(r.criterionFoms[k]) : "null");
    }
    std::vector<std::string> f = {
        field("file", jsonString(report.name)),
        field("points", std::to_string(in.T.size())),
        field("Tfirst", in.T.empty() ? "null" : jsonNumber(in.T.front())),
        field("Tlast", in.T.empty() ? "null" : jsonNumber(in.T.back())),
        field("signalUnit", jsonString(signalUnitOf(report))),
        field("fallingReadings",
              joinedJson({field("count", std::to_string(report.falls.count)),
                          field("largest", jsonNumber(report.falls.largest)),
                          field("first", report.falls.count == 0
                                             ? "null"
                                             : jsonString(report.name + ":" + std::to_string(report.falls.line)))},
                         '{', '}')),
        field("constants", joinedJson({field("kind", jsonString(fit::constantsName(r.constants.kind))),
                                       field("k", jsonNumber(r.constants.boltzmann)),
                                       field("q", jsonNumber(r.constants.elemCharge))},
                                      '{', '}')),
        field("channel", jsonString(fit::choiceName(r.channel))),
        field("T0", jsonNumber(r.T0)),
        field("beta", json(r.betaKPerMin)),
        field("area", json(in.areaCm2)),
        field("peakCount", std::to_string(r.peaks.size())),
        field("peakCountChosen", r.peakCountChosen ? "true" : "false"),
        field("criterion", jsonString(fit::criterionName(r.criterion))),
        field("criterionValues", joinedJson(criterion, '[', ']')),
        field("criterionCounts", joinedJson(countsTried, '[', ']')),
        field("criterionFoms", joinedJson(fomsTried, '[', ']')),
        field("nuRange", r.nuRange ? joinedJson({field("lower", jsonNumber(r.nuRange->lower)),
                                                 field("upper", jsonNumber(r.nuRange->upper)),
                                                 field("beta", jsonNumber(r.nuRangeBetaKPerMin)),
                                                 field("betaAssumed", r.betaKPerMin ? "false" : "true")},
                                                '{', '}')
                                   : "null"),
        field("backgroundChosen", r.automaticBackground ? "true" : "false"),
        field("modelChosen", r.automaticModel ? "true" : "false"),
        field("peaks", joinedJson(peaks, '[', ']')),
        field("background", joinedJson(background, '{', '}')),
        field("fom", jsonNumber(r.fom)),
        field("rSquared", jsonNumber(r.rSquared)),
        field("reducedChiSquare", jsonNumber(r.reducedChiSquare)),
        field("iterations", std::to_string(r.iterations)),
        field("seconds", jsonNumber(r.seconds)),
        field("converged", r.converged ? "true" : "false"),
        field("warnings", joinedJson(warnings, '[', ']')),
    };
    // The "methods" key is added only if at least one other method was run, and inside it each
    // method has its own key only if it has a result.
    if (report.crossChecks || report.heatingRate) {
        std::vector<std::string> methods;
        if (report.crossChecks) {
            const fit::InitialRiseResult& ir = report.crossChecks->initialRise;
            const fit::PeakShapeResult& ps = report.crossChecks->peakShape;
            methods.push_back(field("initialRise", joinedJson({field("Et", json(ir.Et)),
                                                               field("points", std::to_string(ir.points)),
                                                               field("Tlow", jsonNumber(ir.Tlow)),
                                                               field("Thigh", jsonNumber(ir.Thigh))},
                                                              '{', '}')));
            methods.push_back(field("peakShape", joinedJson({field("Tm", jsonNumber(ps.Tm)),
                                                             field("Im", jsonNumber(ps.Im)),
                                                             field("T1", jsonNumber(ps.T1)),
                                                             field("T2", jsonNumber(ps.T2)),
                                                             field("mu", jsonNumber(ps.mu)),
                                                             field("Etau", jsonNumber(ps.Etau)),
                                                             field("Edelta", jsonNumber(ps.Edelta)),
                                                             field("Eomega", jsonNumber(ps.Eomega))},
                                                            '{', '}')));
        }
        if (report.heatingRate)
            methods.push_back(field("heatingRate", heatingRateObject(*report.heatingRate)));
        f.push_back(field("methods", joinedJson(methods, '{', '}')));
    }
    return joinedJson(f, '{', '}');
}

// Stands in for fitJson's object when a file could not be fitted. It has the same "file" key, and
// the "error" key, which fitJson does not write at the top level, tells the two apart.
std::string failedFitJson(const std::string& name, const std::string& error)
{
    return joinedJson({field("file", jsonString(name)), field("error", jsonString(error))}, '{', '}');
}

// Wraps finished objects in an array, one to a line, with a comma after each but the last. The
// objects are inserted unchanged, and an empty list gives "[" and "]" on two lines, which is still
// valid JSON.
std::string jsonArray(const std::vector<std::string>& objects)
{
    std::string out = "[\n";
    for (std::size_t i = 0; i < objects.size(); ++i)
        out += objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
    return out + "]\n";
}

// Lists the heating rate and peak temperature of each file, then the common Et and ν from the
// method. The rates are read by the index of the name, so there must be at least as many rates as
// names, in the same order.
std::string heatingRateTable(const fit::HeatingRateResult& result, const std::vector<std::string>& names,
                             const std::vector<double>& betasKPerMin, std::string_view separator)
{
    std::string out = "heating-rate method over " + std::to_string(names.size()) + " files:\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Tm may hold fewer entries than there are names; a file without one is still listed, with
        // its temperature shown as not available.
        const double tm = i < result.Tm.size() ? result.Tm[i] : fit::kNotAvailable;
        out += "  " + escapedText(names[i]) + ": β " + withSeparatorText(betasKPerMin[i], separator) + " K/min, Tm " +
               plain(tm, separator) + " K\n";
    }
    out += lineOf("Et", result.Et, "eV", separator, Kind::Derived);
    out += lineOf("ν", result.nu, "Hz", separator, Kind::Derived);
    return out;
}

namespace {

std::string csvPair(const Estimate& e) { return csvNumber(e.value) + "," + csvNumber(e.error); }

// The lone comma stands for two empty cells. Returning an empty string instead would shift the
// later columns of the row to the left.
std::string csvPair(const std::optional<Estimate>& e) { return e ? csvPair(*e) : ","; }

// Numbers peaks from 1 as the JSON does, but leaves the cell empty where no peak is concerned.
std::string csvPeakNumber(int index) { return index < 0 ? std::string() : std::to_string(index + 1); }

} // namespace

// Writes three tables in one text, separated by blank lines: peaks, single values of the fit, and
// warnings. Each has its own header and number of columns, so a reader must split at the blank
// lines first. The headers of the second and third are written even if the fit has no peaks or
// warnings.
std::string fitCsv(const FitReport& report)
{
    const fit::FitInput& in = *report.input;
    const fit::FitResult& r = *report.result;
    std::string out = "peak,model,Tm,Tm_error,Im,Im_error,Et,Et_error,order,order_error,orderParameter,"
                      "area,area_error,nuOverBeta,nuOverBeta_error,nu,nu_error,tau0,tau0_error,"
                      "charge,charge_error,Nt,Nt_error\n";
    // The order of the pairs must match the header above: 23 columns, with orderParameter the only
    // one after the model that has no error beside it.
    for (std::size_t i = 0; i < r.peaks.size(); ++i) {
        const fit::PeakResult& p = r.peaks[i];
        out += std::to_string(i + 1) + "," + csvField(fit::modelName(p.model)) + "," + csvPair(p.Tm) +
               "," + csvPair(p.Im) + "," + csvPair(p.Et) + "," + csvPair(p.order) + "," +
               orderKey(p.model) + "," + csvPair(p.area) + "," + csvPair(p.nuOverBeta) + "," +
               csvPair(p.nu) + "," + csvPair(p.tau0) + "," + csvPair(p.charge) + "," + csvPair(p.Nt) + "\n";
    }
    // Adds a row of three cells. Neither name nor value is quoted here, so text that may hold a
    // comma or quote, such as the file name, must go through csvField before the call. Without an
    // error the third cell stays empty.
    const auto row = [&out](const std::string& name, const std::string& value, const std::string& error = {}) {
        out += name + "," + value + "," + error + "\n";
    };
    const auto optional = [](const std::optional<double>& v) { return v ? csvNumber(*v) : std::string(); };
    out += "\nfield,value,error\n";
    row("file", csvField(report.name));
    row("points", std::to_string(in.T.size()));
    row("Tfirst", in.T.empty() ? std::string() : csvNumber(in.T.front()));
    row("Tlast", in.T.empty() ? std::string() : csvNumber(in.T.back()));
    row("signalUnit", csvField(signalUnitOf(report)));
    row("constants", fit::constantsName(r.constants.kind));
    row("k", csvNumber(r.constants.boltzmann));
    row("q", csvNumber(r.constants.elemCharge));
    row("channel", std::string(fit::choiceName(r.channel)));
    row("T0", csvNumber(r.T0));
    row("beta", optional(r.betaKPerMin));
    row("area", optional(in.areaCm2));
    row("peakCount", std::to_string(r.peaks.size()));
    row("peakCountChosen", r.peakCountChosen ? "true" : "false");
    row("criterion", fit::criterionName(r.criterion));
    // The name criterionValue repeats, one row for each value in the order tried, so a reader that
    // maps names to single values would keep just one of them.
    for (double v : r.criterionValues)
        row("criterionValue", csvNumber(v));
    const fit::BackgroundResult& bg = r.background;
    row("background", fit::backgroundName(bg.kind));
    if (bg.kind != BackgroundKind::None)
        row("A", csvNumber(bg.A.value), csvNumber(bg.A.error));
    if (bg.kind == BackgroundKind::Linear || bg.kind == BackgroundKind::Exponential)
        row("B", csvNumber(bg.B.value), csvNumber(bg.B.error));
    if (bg.kind == BackgroundKind::Exponential)
        row("C", csvNumber(bg.C.value), csvNumber(bg.C.error));
    row("fom", csvNumber(r.fom));
    row("rSquared", csvNumber(r.rSquared));
    row("reducedChiSquare", csvNumber(r.reducedChiSquare));
    row("iterations", std::to_string(r.iterations));
    row("seconds", csvNumber(r.seconds));
    row("converged", r.converged ? "true" : "false");
    out += "\nwarning,peak,parameter,otherPeak,otherParameter,text\n";
    for (const fit::FitWarning& w : r.warnings)
        out += warningKey(w.kind) + "," + csvPeakNumber(w.peak) + "," + csvField(w.parameter) + "," +
               csvPeakNumber(w.otherPeak) + "," + csvField(w.otherParameter) + "," + csvField(w.text) + "\n";
    return out;
}

// Writes one row for each temperature: measured signal, fitted curve, the share of each peak,
// background and residual. The number of peak columns comes from the components, in the header and
// the rows alike. The measured signal must be at least as long as the temperatures, since it is
// read by the same index.
std::string componentsCsv(const fit::FitInput& input, const fit::FitResult& result)
{
    std::string out = "T (K),measured,fitted";
    for (std::size_t p = 0; p < result.components.size(); ++p)
        out += ",peak " + std::to_string(p + 1);
    out += ",background,residual\n";
    for (std::size_t i = 0; i < input.T.size(); ++i) {
        // The curves of the result may be shorter than the input; points beyond their end are
        // written as not available, so every measured point keeps its row.
        const double fitted = i < result.fitted.size() ? result.fitted[i] : fit::kNotAvailable;
        out += shortestText(input.T[i]) + "," + shortestText(input.I[i]) + "," + shortestText(fitted);
        for (const std::vector<double>& peak : result.components)
            out += "," + shortestText(i < peak.size() ? peak[i] : fit::kNotAvailable);
        // A missing background counts as 0, not as unavailable. The residual is measured minus
        // fitted, so it is positive where the fit runs below the data.
        const double background = i < result.backgroundCurve.size() ? result.backgroundCurve[i] : 0.0;
        out += "," + shortestText(background) + "," + shortestText(input.I[i] - fitted) + "\n";
    }
    return out;
}

} // namespace tsc::fitio
