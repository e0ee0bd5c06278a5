#pragma once
// Chart1 and Series1 as the window's layout stores them, for the graph tab and for
// pictures made by tsccurve: 593 × 465, flat, the wall behind the plot not filled, the
// title "TChart" in blue, current labels "#.##E+00" on the left axis, temperature labels
// "#,##0.###" on the bottom axis, axis labels and legend in "ＭＳ Ｐ明朝" 12 px black
// (IPA P Mincho where that face is missing), one red line series without marks.
//
//   TChart chart;
//   TFastLineSeries* series1 = tsc::setUpChart1(chart, tsc::userLocaleSeparators());
//   chart.Series(0) == series1, chart.size() == 593 × 465

#include <QFont>

#include "calc/UserLocale.h"
#include "output/Chart1Size.h"

class TChart;
class TFastLineSeries;

namespace tsc {

// "ＭＳ Ｐ明朝", 12 pixels, regular; IPA P Mincho where the face is missing.
QFont chartFont();

// Applies Chart1's settings to `chart` and gives it Series1 with its settings.
TFastLineSeries* setUpChart1(TChart& chart, const LocaleSeparators& separators);

} // namespace tsc
