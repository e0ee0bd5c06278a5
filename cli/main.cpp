// tsccurve: the window's calculation for scripts. Writes the bytes the window's listing
// would hold to stdout; on a failure the error box's text goes to stderr.

#include <cstdio>
#include <string>
#include <vector>

#include "TsccurveOptions.h"
#include "calc/Calculation.h"
#include "calc/Exceptions.h"
#include "calc/UserLocale.h"
#include "output/ErrorText.h"
#include "output/ListingLine.h"
#include "output/ShortestNumber.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void complain(const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "tsccurve: %s\n", text.c_str());
}

int run(const tsc::ParameterTexts& texts, const tsc::CurveOptions& curve)
{
    const std::string separator = tsc::userLocaleSeparators().decimal;
    std::string line;
    try {
        tsc::CalculationState state;
        tsc::readParameters(state, texts, separator);
        tsc::curveComputation(curve)(
            state,
            [&](const tsc::CurvePoint& point) {
                line = curve.roundtrip ? tsc::shortestListingLine(point, separator)
                                       : tsc::ListingLine(point, separator);
                line += tsc::kLineEnd;
                std::fwrite(line.data(), 1, line.size(), stdout);
            },
            [](const std::string& message) { complain(message); });
    } catch (const tsc::EAbort&) {
        return kExitFailure;
    } catch (const tsc::Exception& e) {
        complain(tsc::errorBoxText(e.message()));
        return kExitFailure;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tsccurve: cannot write the listing\n");
        return kExitFailure;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    tsc::TsccurveOptions options;
    try {
        options = tsc::parseTsccurveOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const tsc::UsageError& e) {
        std::fprintf(stderr, "tsccurve: %s\n%s", e.what(), tsc::kTsccurveUsage);
        return kExitUsage;
    }
    switch (options.action) {
    case tsc::TsccurveOptions::Action::Help:
        std::fputs(tsc::kTsccurveUsage, stdout);
        return 0;
    case tsc::TsccurveOptions::Action::Version:
        std::printf("tsccurve %s\n", TSC_VERSION);
        return 0;
    case tsc::TsccurveOptions::Action::Run:
        break;
    }
    return run(options.texts, options.curve);
}
