#pragma once
// What the fit chart shows: the measured curve and, after a fit, the fitted sum, each
// peak, the background and the residual, all at the measured temperatures.
//
//   FitChartData d;
//   d.T = {300, 301};  d.I = {1e-12, 2e-12};        // the measured points alone
//   d.fitted = {…};  d.components = {{…}, {…}};     // after a fit: two peaks
//   d.peakNames = {"ピーク 1", "ピーク 2"};  d.peakShown = {true, false};

#include <string>
#include <vector>

namespace tsc::fitchart {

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

} // namespace tsc::fitchart
