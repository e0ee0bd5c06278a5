// The main of the benchmarks of widgets: one application object, on the offscreen
// platform unless the caller chose one; Qt reads none of the benchmark's options.

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include "platform/TApplication.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
