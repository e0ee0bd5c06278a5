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
    std::string signalUnit; // "A", or "" when the file names none

    // Empty before a fit; otherwise each one value per temperature.
    std::vector<double> fitted;
    std::vector<std::vector<double>> components;
    std::vector<double> background; // empty where the fit has none
    std::vector<std::string> peakNames; // one per component, for the legend
    std::vector<bool> peakShown;        // one per component; missing entries are shown

    bool logarithmic = false; // the current axis
};

// The measured signal minus the fitted sum at every point; empty before a fit.
std::vector<double> residuals(const FitChartData& data);

} // namespace tsc::fitchart
