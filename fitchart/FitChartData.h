#pragma once
// What the fit chart shows: the measured curve and, after a fit, the fitted sum, each
// peak, the background and the residual, all at the measured temperatures.
//
//   FitChartData d;
//   d.T = {300, 301};  d.I = {1e-12, 2e-12};        // the measured points alone
//   d.fitted = {…};  d.components = {{…}, {…}};     // after a fit: two peaks
//   d.peakNames = {"ピーク 1", "ピーク 2"};  d.peakShown = {true, false};
//   d.overlay = {{"b1.csv", T1, I1, {}}, {"b2.csv", T2, I2, {}}};  // a series: two
//                                                   // curves overlaid, each in its colour

#include <string>
#include <vector>

namespace tsc::fitchart {

// One curve of a series drawn over the others: its points and, after the fit, its fitted
// curve and so its residual, each at its own temperatures.
struct OverlayCurve {
    std::string name;          // for the legend: the file's
    std::vector<double> T;     // K, rising
    std::vector<double> I;     // the measured signal
    std::vector<double> fitted; // empty before the fit; otherwise one value per temperature
};

struct FitChartData {
    std::vector<double> T;  // K, rising
    std::vector<double> I;  // the measured signal
    std::string signalUnit; // "A", "counts", "arbitrary" ("" is "arbitrary")

    // Empty before a fit; otherwise each one value per temperature.
    std::vector<double> fitted;
    std::vector<std::vector<double>> components;
    std::vector<double> background; // empty where the fit has none
    std::vector<std::string> peakNames; // one per component, for the legend
    std::vector<bool> peakShown;        // one per component; missing entries are shown

    // A series: these curves take the place of T, I and the fit above (which are then
    // not drawn), the signal axis titled by signalName and signalUnit as for one curve.
    std::vector<OverlayCurve> overlay;

    bool logarithmic = false; // the current axis
    std::string signalName;   // the header's name of the signal column, "" for none
};

// The signal axis' title, from the header's name and unit (UTF-8):
//   signalTitle("I", "A")              -> "I (A)"
//   signalTitle("Counts", "counts")    -> "Counts"
//   signalTitle("", "arbitrary")       -> "信号 (任意単位)"
//   signalTitle("TL", "")              -> "TL (任意単位)"
//   signalTitle("", "pA")              -> "信号 (pA)"
std::string signalTitle(const std::string& name, const std::string& unit);

// The measured signal minus the fitted sum at every point; empty before a fit.
std::vector<double> residuals(const FitChartData& data);
std::vector<double> residuals(const OverlayCurve& curve);

} // namespace tsc::fitchart
