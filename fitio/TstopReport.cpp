/*
 * Builds the report as strings from the analysed rows and the file names; nothing is written to a
 * stream here. The three public functions find a row's file through nameOf by its curve, so
 * `names` has to keep the order of the curves. They print the peak counted from one, while the row
 * counts from zero. Only the table uses the caller's separator and measures its texts before
 * joining them.
 */
#include "TstopReport.h"

#include <algorithm>

#include "FitReport.h"
#include "ReportNumbers.h"
#include "calc/EscapedText.h"

namespace tsc::fitio {

namespace {

using fit::Estimate;

std::string withError(const Estimate& e, std::string_view separator)
{
    // An empty error text drops the " ± " as well, so the value stands alone.
    const ValueText text = valueWithError(e.value, e.error, separator);
    return text.value + (text.error.empty() ? "" : " ± " + text.error);
}

// The columns a text takes (a "±" is one).
std::size_t columnsOf(const std::string& text)
{
    std::size_t columns = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "±" is the two bytes C2 B1
    // and counts once.
    for (char c : text)
        columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return columns;
}

std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t columns = columnsOf(text);
    // Compared before subtracting, as both are unsigned and would wrap; a text that fills the
    // width still gets one space.
    return text + std::string(columns < width ? width - columns : 1, ' ');
}

std::string json(const Estimate& e)
{
    return "{\"value\":" + jsonNumber(e.value) + ",\"error\":" + jsonNumber(e.error) + "}";
}

const std::string& nameOf(const fit::TstopRow& row, const std::vector<std::string>& names)
{
    // Static because a reference is returned: the empty name for a curve beyond the list has to
    // outlive the call.
    static const std::string none;
    return row.curve < names.size() ? names[row.curve] : none;
}

} // namespace

std::string tstopTable(const std::vector<fit::TstopRow>& rows, const std::vector<std::string>& names,
                       std::string_view separator)
{
    // Each column as wide as its widest text, two spaces apart.
    std::vector<std::string> tstops{"Tstop (K)"}, tms{"Tm (K)"}, rises{"initial-rise Et (eV)"};
    // The headings hold index 0, so row k lands at k + 1 in all three columns.
    for (const fit::TstopRow& row : rows) {
        tstops.push_back(generalText(row.Tstop, separator, 15));
        tms.push_back(withError(row.Tm, separator));
        rises.push_back(row.riseNote.empty() ? withError(row.rise.Et, separator) : "-");
    }
    const auto widest = [](const std::vector<std::string>& column) {
        std::size_t width = 0;
        for (const std::string& text : column)
            width = std::max(width, columnsOf(text));
        // "282.99061 ± 0.00012" takes 19 columns against 6 for "Tm (K)", which makes that column
        // 21 wide.
        return width + 2;
    };
    const std::size_t wTstop = widest(tstops), wTm = widest(tms), wRise = widest(rises);
    std::string out = "Tstop method: the first remaining peak and the initial rise of its low side\n";
    out += "  " + padded(tstops[0], wTstop) + padded(tms[0], wTm) + padded(rises[0], wRise) + "file\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const fit::TstopRow& row = rows[k];
        out += "  " + padded(tstops[k + 1], wTstop) + padded(tms[k + 1], wTm) + padded(rises[k + 1], wRise) +
               escapedText(nameOf(row, names)) + " (peak " + std::to_string(row.peak + 1) + ")";
        if (!row.riseNote.empty())
            out += "; no initial rise: " + escapedText(row.riseNote);
        out += "\n";
    }
    return out;
}

std::string tstopJson(const std::vector<fit::TstopRow>& rows, const std::vector<std::string>& names)
{
    std::string out = "[";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const fit::TstopRow& row = rows[k];
        out += std::string(k ? "," : "") + "{\"file\":" + jsonString(nameOf(row, names)) +
               ",\"Tstop\":" + jsonNumber(row.Tstop) + ",\"peak\":" + std::to_string(row.peak + 1) +
               ",\"Tm\":" + json(row.Tm) + ",\"initialRise\":{\"Et\":" + json(row.rise.Et) +
               ",\"points\":" + std::to_string(row.rise.points) + ",\"Tlow\":" + jsonNumber(row.rise.Tlow) +
               ",\"Thigh\":" + jsonNumber(row.rise.Thigh) +
               ",\"note\":" + (row.riseNote.empty() ? std::string("null") : jsonString(row.riseNote)) + "}}";
    }
    return out + "]";
}

std::string tstopCsv(const std::vector<fit::TstopRow>& rows, const std::vector<std::string>& names)
{
    std::string out =
        "Tstop (K),Tm (K),Tm error (K),Et initial rise (eV),Et initial rise error (eV),peak,file\n";
    // No test of riseNote here: whether the energy comes out empty depends on the values the row
    // holds.
    for (const fit::TstopRow& row : rows)
        out += csvNumber(row.Tstop) + "," + csvNumber(row.Tm.value) + "," + csvNumber(row.Tm.error) + "," +
               csvNumber(row.rise.Et.value) + "," + csvNumber(row.rise.Et.error) + "," +
               std::to_string(row.peak + 1) + "," + csvField(nameOf(row, names)) + "\n";
    return out;
}

} // namespace tsc::fitio
