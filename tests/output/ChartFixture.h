#pragma once
// Chart1 with Series1, holding the points of a run (the default run's unless told), for
// tests of the drawing and the mouse. What the calculate button puts into the series is tested
// through the button (tests/app/ChartTabTest.cpp).

#include <vector>

#include "calc/Calculation.h"
#include "output/Chart1.h"
#include "platform/SeriesValueLists.h"
#include "platform/TChart.h"
#include "platform/TFastLineSeries.h"
#include "support/CurveRun.h"

namespace tsc::testing {

struct Chart1Fixture {
    TChart chart;
    TFastLineSeries* series = setUpChart1(chart, LocaleSeparators{".", ","});

    // Series1 holds the run's points (those made before a failure): for the initial
    // texts 101 points, 200 K to 400 K.
    void holdTheRun(const ParameterTexts& texts = initialParameterTexts())
    {
        series->Clear();
        for (const CurvePoint& p : runCurve(texts).points)
            series->AddXY(p.Temp, p.Current, "", kDefaultColor);
    }
};

} // namespace tsc::testing
