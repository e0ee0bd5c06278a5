// Chart1 fed point by point, one AddXY each, then drawn once on the offscreen platform:
// for 200,001 points the budget is one second for both together.

#include <benchmark/benchmark.h>

#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <qwt_plot_canvas.h>

#include "output/Chart1.h"
#include "platform/SeriesValueLists.h"
#include "platform/TChart.h"
#include "platform/TFastLineSeries.h"

namespace {

// 200 K upwards in steps of 0.001 K: 200,001 points reach 400 K; 1,000,001 points are
// the most a calculation may give.
constexpr double kFirst = 200;
constexpr double kStep = 0.001;

// A peak like the default run's: 1.4e-9 A at 378 K.
double current(double t) { return 1.4e-9 * std::exp(-((t - 378) * (t - 378)) / 200); }

void feedAndDraw(benchmark::State& state, bool falling)
{
    const int points = static_cast<int>(state.range(0));
    TChart chart;
    TFastLineSeries* series = tsc::setUpChart1(chart, {".", ","});
    chart.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        series->Clear();
        for (int i = 0; i < points; ++i) {
            const int k = falling ? points - 1 - i : i;
            const double t = kFirst + kStep * k;
            series->AddXY(t, current(t), "", tsc::kDefaultColor);
        }
        // The repaint request the points posted, then the paint it asked for.
        QCoreApplication::sendPostedEvents(&chart);
        chart.canvas()->repaint();
    }
    state.counters["points"] = static_cast<double>(series->values().count());
}

void BM_Chart1AddAndFirstDrawing(benchmark::State& state) { feedAndDraw(state, false); }
void BM_Chart1AddFallingAndFirstDrawing(benchmark::State& state) { feedAndDraw(state, true); }

BENCHMARK(BM_Chart1AddAndFirstDrawing)->Arg(200001)->Arg(1000001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Chart1AddFallingAndFirstDrawing)->Arg(200001)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
