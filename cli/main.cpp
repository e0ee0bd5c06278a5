// tsccurve: the window's calculation for scripts. Writes the bytes the window's listing
// would hold to stdout, or with -o saves them to a file as the save button does; on a
// failure the error box's text goes to stderr.

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PartLoader.h"
#include "TsccurveOptions.h"
#include "calc/Calculation.h"
#include "calc/Exceptions.h"
#include "calc/UserLocale.h"
#include "output/ListingBlockWriter.h"
#include "platform/ErrorBoxText.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Control characters of a text the user gave (a parameter, a file name) are shown escaped,
// so that they cannot drive the terminal.
void complain(const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "tsccurve: %s\n", tsc::escapedText(text).c_str());
}

int run(const tsc::TsccurveOptions& options, const tsc::LocaleSeparators& separators,
        tsc::ChartPicture* plot)
{
    // A file gets the whole listing or, when the calculation fails, is left alone.
    std::string listing;
    tsc::ListingBlockWriter lines(separators.decimal, options.curve.roundtrip,
                                  [&](std::string_view block) {
                                      if (options.outputFile)
                                          listing.append(block);
                                      else
                                          std::fwrite(block.data(), 1, block.size(), stdout);
                                  });
    // The lines listed so far go out before a message, as they would line by line.
    const auto complainAfterLines = [&](const std::string& text) {
        lines.flush();
        complain(text);
    };
    try {
        if (plot)
            plot->clear();
        tsc::CalculationState state;
        tsc::readParameters(state, options.texts, separators.decimal);
        tsc::curveComputation(options.curve)(
            state,
            [&](const tsc::CurvePoint& point) {
                lines.add(point);
                if (plot)
                    plot->add(point);
            },
            complainAfterLines);
        lines.flush();
        if (options.outputFile)
            tsc::saveListingFileThroughPart(*options.outputFile, listing);
    } catch (const tsc::EAbort&) {
        lines.flush();
        return kExitFailure;
    } catch (const tsc::Exception& e) {
        complainAfterLines(tsc::errorBoxText(e.message()));
        return kExitFailure;
    } catch (const std::runtime_error& e) {
        // The result file's part could not be loaded, or could not save (its text).
        complainAfterLines(e.what());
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
    // Under a file-size limit a listing on stdout that reaches it is a failed write, told
    // and exit 1, not a silent death.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1 && std::string_view(argv[1]) == "fit") {
        try {
            return tsc::fitMainThroughPart(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const std::runtime_error& e) {
            complain(e.what());
            return kExitFailure;
        }
    }
    tsc::TsccurveOptions options;
    try {
        options = tsc::parseTsccurveOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const tsc::UsageError& e) {
        std::fprintf(stderr, "tsccurve: %s\n%s", tsc::escapedText(e.what()).c_str(), e.usage().c_str());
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
    const tsc::LocaleSeparators separators = tsc::userLocaleSeparators();
    if (!options.plot)
        return run(options, separators, nullptr);
    // The chart shows what the run added, also when it failed part-way.
    try {
        tsc::ChartPicture plot(*options.plot, separators);
        const int status = run(options, separators, &plot);
        plot.write();
        return status;
    } catch (const tsc::UsageError& e) {
        std::fprintf(stderr, "tsccurve: %s\n", tsc::escapedText(e.what()).c_str());
        return kExitUsage;
    } catch (const std::runtime_error& e) {
        complain(e.what());
        return kExitFailure;
    }
}
