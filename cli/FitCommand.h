#pragma once
// The command line of `tsccurve fit FILE… [options]`.
//   {"a.csv", "--peaks", "2", "--beta=2"} -> files {"a.csv"}, peakCount 2, betas {2}
//   {"a.csv", "b.csv", "--beta", "2", "--beta", "5"} -> one heating rate per file
//   {"a.csv", "b.csv", "--global", "--beta", "2,5"}   -> a series, betas {2, 5}
//   {"-", "--columns", "T,I", "--celsius"}  -> standard input, columns by header name, °C
//   {"a.csv", "--start", "Tm=387,Et=1.2"}   -> one peak set-up: starts Tm 387, Et 1.2
//   {"t300K.csv", "t350K.csv", "--tstop", "names"} -> tstops {300, 350}
//   {"--series", "runs/list.csv", "--global"} -> files and rates later, from the list
//                                              (takeSeriesList)
//   {"a.csv", "--model", "cubic"}           -> throws UsageError, with kFitUsage
//   {}                                      -> throws UsageError (no file)
// The options are a CommandLine's (CommandLine.h): a value is the next argument whatever
// it looks like, or the text after "=".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlotOptions.h"
#include "fit/FitTypes.h"
#include "fitio/ImportChoices.h"
#include "fitio/SeriesList.h"

namespace tsc {

struct FitCommand {
    enum class Action { Run, Help };
    Action action = Action::Run;
    std::vector<std::string> files;
    fitio::ImportChoices import;
    std::vector<double> betas;          // none, one for all files, or one per file
    std::vector<std::string> betaTexts; // each --beta as given, read into betas at the end
    bool global = false;                // --global: the files fitted as one series
    std::optional<std::string> seriesFile; // --series LIST: the files, rates and Tstops
    std::vector<double> tstops;         // K, one per file: a Tstop series; none: not one
    std::optional<std::string> tstopText; // --tstop as given, read into tstops at the end
    std::optional<std::string> tstopCsvFile;
    std::optional<double> areaCm2;
    fit::PeakModel model = fit::PeakModel::FirstOrder;
    bool automaticModel = true;         // --model auto, the default
    std::optional<double> order;        // start of every peak's order parameter
    std::optional<int> peakCount;
    std::vector<fit::PeakSetup> starts; // from --start, in the order given
    std::optional<std::string> startFile;
    fit::BackgroundKind background = fit::BackgroundKind::None;
    bool automaticBackground = true;    // --background auto, the default
    std::optional<fit::FrequencyWindow> nuRange = fit::FrequencyWindow{}; // --nu-range
    fit::ChannelMode channel = fit::ChannelMode::Point;
    fit::Weighting weighting = fit::Weighting::Unweighted;
    fit::Loss loss = fit::Loss::LeastSquares;
    fit::ConstantsKind constants = fit::ConstantsKind::Tool;
    std::optional<std::string> jsonFile;       // "-": standard output, instead of the table
    std::optional<std::string> componentsFile;
    std::optional<PlotRequest> plot;    // --plot FILE [--size WxH]
    bool methods = false;
};

// Throws UsageError, carrying kFitUsage, for a bad command line. With --series the files
// and what depends on them are settled by takeSeriesList once the list is read.
FitCommand parseFitCommand(const std::vector<std::string>& args);

// The list's files, rates and Tstops into the command, then the checks parseFitCommand
// makes of files: throws UsageError with kFitUsage, such as "--beta and the list's beta
// column both give heating rates: give one".
void takeSeriesList(FitCommand& command, const fitio::SeriesList& list);

// A Tstop from a file's name: the one number followed by K (a letter may not follow the K)
// in its last component.
//   "runs/tstop_420K.csv" -> 420;  "cleaned-352.5K_b2.txt" -> 352.5
//   "run3.csv"            -> throws UsageError "--tstop names: 'run3.csv' names no Tstop:
//                            a number followed by K, such as tstop_420K.csv"
//   "irr77K_420K.csv"     -> throws UsageError "--tstop names: 'irr77K_420K.csv' names 2
//                            temperatures (77K, 420K): give --tstop T1,T2,... instead"
double tstopFromName(const std::string& file);

// One peak's set-up from "Tm=387,Et=1.2,b=1.5!": names Tm, Im, Et and the order parameter
// (b, alpha, R or order), optionally model=first|second|general|mixed|otor; a value with
// "!" after it is fixed. Numbers take "." or the locale's ",": "Tm=387,5,Et=1,2" is two
// items. Throws UsageError with `what` naming the option or file line.
fit::PeakSetup parseStartSetup(const std::string& setupText, fit::PeakModel model, const std::string& what);

// A number of an option: "2.5", and "2,5" too; not "2e", "inf", "".
std::optional<double> optionNumber(std::string_view text);

// `suffix` put before the file's extension: ("p.png", "-series") -> "p-series.png",
// ("out/p", "-series") -> "out/p-series", ("a.b/p", "-2") -> "a.b/p-2".
std::string suffixedFile(const std::string& file, const std::string& suffix);

// --components FILE or --plot FILE for the index-th of `count` inputs: FILE itself for one input,
// "c.csv" -> "c-2.csv" (from 1) for several.
std::string outputFileFor(const std::string& file, std::size_t index, std::size_t count);

extern const char* const kFitUsage;

} // namespace tsc
