#pragma once
// Chart1 with Series1, holding the points it is given: the default run's, for tests of
// the drawing and the mouse. What the calculate button puts into the series is tested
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

    // Series1 holds the default run's 101 points, 200 K to 400 K.
    void holdTheDefaultRun()
    {
        series->Clear();
        for (const CurvePoint& p : runCurve(initialParameterTexts()).points)
            series->AddXY(p.Temp, p.Current, "", kDefaultColor);
    }
};

} // namespace tsc::testing
