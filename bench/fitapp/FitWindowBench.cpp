// tscfit's window: from pressing 当てはめ to the result shown, for a 250-point curve of
// five first-order peaks fitted from automatic starts; and the longest time between two
// repaints of the window while a 10^5-point curve of five peaks is fitted.
// The curves are made at start by scripts/make-fit-sample.sh with tsccurve.
// Run: QT_QPA_PLATFORM=offscreen build/bench/fitapp/tsc_fitapp_bench

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <vector>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "fitapp/FitJob.h"
#include "fitapp/FitWindow.h"
#include "fitapp/PeakTable.h"

namespace {

const char kFivePeaks[] = "0.45:1e9:4e12 0.62:1e10:6e12 0.78:1e11:10e12 0.9:1e11:5e12 1.0:1e11:3e12";

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// te and beta give the points: 399 K at 1 K/min 250, 399.9975 K at 0.0025 K/min 10^5.
std::string makeCurve(const char* name, const char* te, const char* beta)
{
    const std::string path = folder().filePath(name).toStdString();
    const std::string command = std::string("bash ") + MAKE_FIT_SAMPLE + " " + TSCCURVE_PATH + " " +
                                te + " " + beta + " " + kFivePeaks + " > " + path;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot make " + path);
    return path;
}

struct Window {
    explicit Window(const std::string& file)
    {
        window.setMessageSink([](const QString& text) { throw std::runtime_error(text.toStdString()); });
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("the window was not shown");
        window.openFile(QString::fromStdString(file));
        window.takeData();
        QApplication::processEvents();
    }

    // Presses 当てはめ and returns once the result is shown and painted.
    void fit()
    {
        QSignalSpy shown(&window, &tsc::fitapp::FitWindow::fitFinished);
        window.fitAction()->trigger();
        while (shown.count() == 0)
            shown.wait(1000);
        window.repaint();
    }

    tsc::fitapp::FitWindow window;
};

void FiveOf250PointsFromPressToShown(benchmark::State& state)
{
    Window w(makeCurve("five-250.csv", "399", "1"));
    for (auto _ : state) {
        state.PauseTiming();
        w.window.peakTable()->setRows({}); // automatic starts every time
        state.ResumeTiming();
        w.fit();
    }
    state.counters["peaks"] = static_cast<double>(w.window.result()->peaks.size());
    state.counters["points"] = static_cast<double>(w.window.curve()->temperature.size());
}

// Every paint event anywhere in the window, with its time from the clock's start.
class PaintClock : public QObject {
public:
    QElapsedTimer clock;
    std::vector<qint64> paints;

    // The longest time without a paint from the start to `end` (ns).
    qint64 longestGap(qint64 end) const
    {
        qint64 last = 0;
        qint64 longest = 0;
        for (const qint64 t : paints) {
            if (t > end)
                break;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, end - last);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(clock.nsecsElapsed());
        return false;
    }
};

// The peaks found first (find peaks), then the fit of that many from their starts; the
// repaints are timed from pressing 当てはめ to the fit's end on its thread, and the
// showing of the result apart.
void RepaintsDuringA100000PointFit(benchmark::State& state)
{
    Window w(makeCurve("five-100000.csv", "399.9975", "0.0025"));
    PaintClock clock;
    std::atomic<qint64> fitEnd{0};
    const tsc::fitapp::FitJob::Fitter core = tsc::fitapp::FitJob::coreFitter();
    w.window.job()->setFitter([&](const tsc::fit::FitInput& in, const std::atomic<bool>& cancelled) {
        tsc::fit::FitResult r = core(in, cancelled);
        fitEnd = clock.clock.nsecsElapsed();
        return r;
    });
    QSignalSpy found(&w.window, &tsc::fitapp::FitWindow::fitFinished);
    w.window.findPeaksAction()->trigger();
    while (found.count() == 0)
        found.wait(1000);
    for (auto _ : state) {
        clock.paints.clear();
        qApp->installEventFilter(&clock);
        clock.clock.start();
        w.fit();
        const qint64 shown = clock.clock.nsecsElapsed();
        qApp->removeEventFilter(&clock);
        state.counters["longest_gap_ms"] = clock.longestGap(fitEnd) / 1e6;
        state.counters["fit_s"] = fitEnd / 1e9;
        state.counters["show_ms"] = (shown - fitEnd) / 1e6;
        state.counters["paints"] = static_cast<double>(clock.paints.size());
    }
    state.counters["peaks"] = static_cast<double>(w.window.result()->peaks.size());
}

} // namespace

BENCHMARK(FiveOf250PointsFromPressToShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RepaintsDuringA100000PointFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
