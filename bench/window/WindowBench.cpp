// From a click on 計算 to the filled, repainted listing box: the default texts, and the
// largest runs the calculation accepts (1,000,001 points; 100,000,000 integration terms;
// the two mixed up to the work limit).
// The counter peak_rss_MB is the process's peak resident size so far.

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/TApplication.h"

namespace {

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

void clickCalculate(benchmark::State& state, const char* ts, const char* te, const char* beta)
{
    auto& application = *static_cast<TApplication*>(qApp);
    auto form = std::make_unique<TForm1>(application);
    form->Edit9->setText(ts);
    form->Edit1->setText(te);
    form->Edit6->setText(beta);
    form->show();
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        form->Memo1->repaint();
        QApplication::processEvents();
    }
    state.counters["lines"] = static_cast<double>(form->Memo1->document()->blockCount() - 1);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void DefaultTexts(benchmark::State& state)
{
    clickCalculate(state, "200", "400", "2");
}
BENCHMARK(DefaultTexts)->Unit(benchmark::kMillisecond);

// Ts 200 K to Te 1,000,200 K at 1 K/min: 1,000,001 points and 10^7 integration terms.
void MostPoints(benchmark::State& state)
{
    clickCalculate(state, "200", "1000200", "1");
}
BENCHMARK(MostPoints)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// Ts 200 K to Te 10,000,200 K at 1000 K/min: 10,001 points and 10^8 integration terms.
void MostTerms(benchmark::State& state)
{
    clickCalculate(state, "200", "10000200", "1000");
}
BENCHMARK(MostTerms)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// Ts 200 K to Te 2,000,200 K at 2.5 K/min: 800,001 points and 2·10^7 terms, the work limit.
void MostWork(benchmark::State& state)
{
    clickCalculate(state, "200", "2000200", "2.5");
}
BENCHMARK(MostWork)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// The box's share of the largest run: 1,000,001 lines, already made,
// gathered and handed to the shown box, then repainted.
void HandOverMillionLines(benchmark::State& state)
{
    std::vector<std::string> lines;
    lines.reserve(1000001);
    for (int i = 0; i <= 1000000; ++i)
        lines.push_back(std::to_string(200 + 10 * i) + "       1.37183003969862E-9");
    TMemo box(nullptr);
    box.resize(257, 409);
    box.show();
    for (auto _ : state) {
        box.Lines.Clear();
        box.Lines.BeginUpdate();
        for (const std::string& line : lines)
            box.Lines.Add(line);
        box.Lines.EndUpdate();
        box.repaint();
        QApplication::processEvents();
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(HandOverMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

} // namespace
