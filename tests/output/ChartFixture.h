#pragma once
// Chart1 with Series1, fed as the calculate button feeds it.

#include <vector>

#include "calc/Calculation.h"
#include "output/Chart1.h"
#include "platform/SeriesValueLists.h"
#include "platform/TChart.h"
#include "platform/TFastLineSeries.h"

namespace tsc::test {

struct Chart1Fixture {
    TChart chart;
    TFastLineSeries* series = setUpChart1(chart, LocaleSeparators{".", ","});

    // Clear, read the texts, one AddXY per point; returns the points in computed order.
    std::vector<CurvePoint> calculate(const ParameterTexts& texts)
    {
        std::vector<CurvePoint> points;
        chart.Series(0)->Clear();
        CalculationState state;
        readParameters(state, texts, ".");
        computeCurve(
            state,
            [&](const CurvePoint& p) {
                points.push_back(p);
                chart.Series(0)->AddXY(p.Temp, p.Current, "", kDefaultColor);
            },
            {});
        return points;
    }
};

} // namespace tsc::test
