/*
 * Turns the arguments of `fit` into a FitCommand, with each option's action storing its value or
 * refusing it with a UsageError. What depends on several options waits until parsing is over: the
 * plot request, the model of each start, and the counts of rates and Tstops against the files.
 * Without a series file parseFitCommand does all of this. With one, the files are not known yet,
 * so the caller must read the list and pass it to takeSeriesList, which fills in the files and
 * runs the same settleFiles checks.
 */
#include "FitCommand.h"

#include <charconv>
#include <cstdlib>
#include <cmath>

#include "CommandLine.h"
#include "fit/Choices.h"
#include "fitio/NumberField.h"

namespace tsc {

// Besides being shown as help, this text is attached by hand to errors thrown after parsing, where
// no CommandLine adds it.
const char* const kFitUsage =
    "usage: tsccurve fit FILE... [options]\n"
    "       tsccurve fit --series LIST [options]\n"
    "\n"
    "Fits the peaks of measured curves (TSC, thermoluminescence, depolarisation) and reports\n"
    "each peak's trap parameters with their standard errors. FILE is a text table of\n"
    "temperature and signal (- for standard input), such as the listing tsccurve prints.\n"
    "\n"
    "Import:\n"
    "  --delimiter D   comma, semicolon, tab or spaces (default: detected)\n"
    "  --columns T,I   the temperature and signal columns, by number or header name\n"
    "                  (default 1,2)\n"
    "  --celsius       temperatures (and --t0) in degrees Celsius (default: K, or the header's)\n"
    "  --time s|min    the first chosen column is the time since heating began: the\n"
    "                  temperature is --t0 plus the heating rate times the time\n"
    "  --t0 T          the temperature at time 0, for --time\n"
    "Models:\n"
    "  --model M       auto, first, second, general, mixed or otor (default auto: first\n"
    "                  order, or general where freeing the orders fits materially better)\n"
    "  --order X       start of every peak's order parameter (b, alpha or R)\n"
    "  --background B  auto, none, constant, linear or exponential (default auto: chosen\n"
    "                  as the peak count is)\n"
    "  --channel       each reading is the mean over its temperature channel\n"
    "Fitting:\n"
    "  --peaks N       the number of peaks, 1 to 15 (default: chosen by BIC)\n"
    "  --nu-range MIN:MAX  every peak's frequency factor within MIN to MAX Hz, at --beta\n"
    "                  or else at 60 K/min (default 1e5:1e23); none: unbounded\n"
    "  --start STARTS  one peak's starts, e.g. 'Tm=387,Et=1.2'; names Tm, Im, Et, b, alpha,\n"
    "                  R, model; a value ending in ! is fixed; repeat for more peaks\n"
    "  --start-file F  one STARTS per line (# comments)\n"
    "  --weights W     none, poisson or relative (default none)\n"
    "  --loss L        squares or robust (L1-like, for a small FOM) (default squares)\n"
    "  --constants C   tool (k = 1.38e-23 J/K, q = 1.602e-19 C, the default) or codata\n"
    "Physical:\n"
    "  --beta B        heating rate, K/min: for nu, tau0, Q and Nt; once for all files or\n"
    "                  once per file\n"
    "  --area S        sample area, cm2: for Nt\n"
    "Output:\n"
    "  --json FILE     the reports as JSON (one object, or an array for several files);\n"
    "                  - writes it to standard output instead of the table\n"
    "  --components FILE  CSV of T, measured, fitted, each peak, background, residual\n"
    "                  (FILE-1.csv, FILE-2.csv, ... for several files)\n"
    "  --plot FILE     the chart of the fit, PNG, SVG or PDF by the extension: measured\n"
    "                  points, the fit, each peak, residuals below (FILE-1.png, ... for\n"
    "                  several files; with --global one picture, the files overlaid;\n"
    "                  with a Tstop series FILE is its Tm and Et chart, and with --global\n"
    "                  too the overlay is FILE-series.png)\n"
    "  --size WxH      the picture's size in pixels at 96 dpi (default 593x465)\n"
    "  --methods       cross-checks of one isolated peak: initial rise, peak shape, and\n"
    "                  with files at different heating rates the heating-rate method\n"
    "Series:\n"
    "  --global        fit all files at once as a series of one sample: every peak's Et,\n"
    "                  nu and order shared, each file its own charges and background;\n"
    "                  needs --beta, then a list B1,B2,... (one rate per file, or one\n"
    "                  for all); reports the shared parameters, each file's charges and\n"
    "                  FOM, and with several rates the heating-rate method per peak\n"
    "  --series LIST   the files from a list: a header line naming the columns file,\n"
    "                  beta (K/min) and tstop (K), then one file a line, such as\n"
    "                  'b1.txt,1'; names relative to the list's folder; # comments\n"
    "  --tstop T1,T2,...  a Tstop series (curves after preheating to rising Tstop, K, one\n"
    "                  per file), or 'names': each from its file's name, the one number\n"
    "                  followed by K (tstop_420K.csv); reports per file the first\n"
    "                  remaining peak's Tm and the initial-rise Et of its low side\n"
    "  --tstop-csv FILE   that table as CSV: Tstop, Tm, its error, Et, its error\n"
    "  --help          show this help and exit\n"
    "\n"
    "Files are fitted independently, on every core (with --global: together). Exit status:\n"
    "0 when every file was fitted, 1 when a file could not be read or fitted (the message\n"
    "names file:line), 2 for a bad command line.\n";

namespace {

// Plain ASCII letters, whatever the locale; the bytes of a UTF-8 letter do not count.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The error is thrown without a usage text. CommandLine::parse adds it for an option's action, and
// settleFiles does so for numbers read later.
double numberOf(const std::string& option, const std::string& value)
{
    const std::optional<double> number = optionNumber(value);
    if (!number)
        throw UsageError(option + " takes a number, not '" + value + "'");
    return *number;
}

double positiveNumberOf(const std::string& option, const std::string& value)
{
    // The test is written as a negation so that a NaN is refused too, since it compares false with
    // everything.
    const double number = numberOf(option, value);
    if (!(number > 0))
        throw UsageError(option + " takes a number above 0, not '" + value + "'");
    return number;
}

template <typename Enum>
Enum choiceOf(const std::string& option, const std::string& value,
              std::initializer_list<std::pair<const char*, Enum>> choices)
{
    // Collects the words passed over so far. The throw is reached after the whole list has been
    // tried, so the message then names every choice.
    std::string names;
    for (const auto& [name, choice] : choices) {
        if (value == name)
            return choice;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    throw UsageError(option + " takes " + names + ", not '" + value + "'");
}

// A fit choice by its word in the set's table (fit/Choices.h).
template <typename Enum>
Enum fitChoiceOf(const std::string& option, const std::string& value)
{
    if (const std::optional<Enum> choice = fit::choiceByWord<Enum>(value))
        return *choice;
    throw UsageError(option + " takes " + fit::choiceWords<Enum>() + ", not '" + value + "'");
}

// "1,2,4" -> {1, 2, 4}, each above 0; a decimal comma is not read here.
std::vector<double> numberList(const std::string& option, const std::string& text)
{
    std::vector<double> numbers;
    std::size_t from = 0;
    for (;;) {
        // Traced on "1,2,4": the commas at 1 and 3 give "1" and "2". The next search finds none,
        // the length computed from npos is cut by substr to the rest of the text, and "4" ends the
        // list. An empty item goes through the same number check as the others.
        const std::size_t comma = text.find(',', from);
        numbers.push_back(positiveNumberOf(option, text.substr(from, comma - from)));
        if (comma == std::string::npos)
            return numbers;
        from = comma + 1;
    }
}

// An output file's name: refused before any fit when empty, as --plot's is.
std::string fileNameOf(const std::string& option, const std::string& value)
{
    if (value.empty())
        throw UsageError(option + " needs a file name");
    return value;
}

// The items of a start set-up: split at each comma that a name and "=" follow.
std::vector<std::string> startItems(const std::string& setupText)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i < setupText.size(); ++i) {
        if (setupText[i] != ',')
            continue;
        // Looks past the comma for at least one letter followed directly by "=". In
        // "Tm=387,5,Et=1" the first comma is followed by a digit and stays in the value, while the
        // second is followed by "Et=" and splits, giving "Tm=387,5" and "Et=1".
        std::size_t j = i + 1;
        while (j < setupText.size() && isLetter(setupText[j]))
            ++j;
        if (j > i + 1 && j < setupText.size() && setupText[j] == '=') {
            items.push_back(setupText.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last item has no comma after it to close it. A text without any split comes back whole,
    // so the result has at least one item.
    items.push_back(setupText.substr(start));
    return items;
}

// "1e5:1e23" -> {1e5, 1e23}; "none" -> no window.
std::optional<fit::FrequencyWindow> frequencyWindowOf(const std::string& v)
{
    if (v == "none")
        return std::nullopt;
    const std::size_t colon = v.find(':');
    // Makes the exception without throwing it, so both refusals below share one message.
    const auto bad = [&v] {
        return UsageError("--nu-range takes MIN:MAX in Hz with 0 < MIN < MAX, or none, not '" + v + "'");
    };
    if (colon == std::string::npos)
        throw bad();
    const std::optional<double> lower = optionNumber(std::string_view(v).substr(0, colon));
    const std::optional<double> upper = optionNumber(std::string_view(v).substr(colon + 1));
    // The condition is negated as a whole so that a NaN at either end is refused. Equal ends are
    // refused as well, and a finite upper end above the lower one makes both finite.
    if (!lower || !upper || !(*lower > 0 && *lower < *upper && std::isfinite(*upper)))
        throw bad();
    return fit::FrequencyWindow{*lower, *upper};
}

// The options' table, on the command line's own rules (CommandLine.h). `modelNamed` keeps,
// per --start, whether it named its model: the others get --model once all are read.
void addFitOptions(CommandLine& line, FitCommand& c, std::vector<bool>& modelNamed)
{
    using fitio::Delimiter;
    // The actions hold references to `c` and `modelNamed`, so both must outlive the parsing. "-"
    // is registered as a flag because parse takes no word starting with "-" as an operand; the
    // exact-name lookup finds it first and adds it to the files in its place among them.
    line.operands([&c](const std::string& file) { c.files.push_back(file); })
            .flag({"-"}, [&c] { c.files.push_back("-"); })
            .flag({"--help", "-h"}, [&c] { c.action = FitCommand::Action::Help; }, CommandLine::Stop)
            .value({"--delimiter"}, [&c](const std::string& v) {
                c.import.delimiter = choiceOf<Delimiter>("--delimiter", v,
                                                         {{"comma", Delimiter::Comma},
                                                          {"semicolon", Delimiter::Semicolon},
                                                          {"tab", Delimiter::Tab},
                                                          {"spaces", Delimiter::Spaces}});
            })
            .value({"--columns"}, [&c](const std::string& v) {
                const std::size_t comma = v.find(',');
                // Exactly one comma with text on both sides passes: "1,2" does, while ",2", "1,"
                // and "1,2,3" are refused. Because of this a header name that contains a comma
                // cannot be given here.
                if (comma == std::string::npos || comma == 0 || comma + 1 == v.size() ||
                    v.find(',', comma + 1) != std::string::npos)
                    throw UsageError("--columns takes two columns, T,I, not '" + v + "'");
                c.import.temperatureColumn = v.substr(0, comma);
                c.import.signalColumn = v.substr(comma + 1);
            })
            .flag({"--celsius"}, [&c] { c.import.temperatureUnit = fitio::TemperatureUnit::Celsius; })
            .value({"--time"}, [&c](const std::string& v) {
                c.import.abscissa = choiceOf<fitio::Abscissa>("--time", v,
                                                              {{"s", fitio::Abscissa::Seconds},
                                                               {"min", fitio::Abscissa::Minutes}});
            })
            .value({"--t0"}, [&c](const std::string& v) { c.import.startTemperature = numberOf("--t0", v); })
            .value({"--model"}, [&c](const std::string& v) {
                // With "auto" the model is first order and the flag records that it was not chosen
                // by name. A later --model sets both again, so the last one wins.
                c.automaticModel = v == "auto";
                c.model = c.automaticModel ? fit::PeakModel::FirstOrder : fitChoiceOf<fit::PeakModel>("--model", v);
            })
            .value({"--order"}, [&c](const std::string& v) { c.order = numberOf("--order", v); })
            .value({"--background"}, [&c](const std::string& v) {
                // "auto" changes the flag and leaves `background` as it was, so the flag has to be
                // looked at before the kind.
                c.automaticBackground = v == "auto";
                if (c.automaticBackground)
                    return;
                c.background = fitChoiceOf<fit::BackgroundKind>("--background", v);
            })
            .flag({"--channel"}, [&c] { c.channel = fit::ChannelMode::ChannelMean; })
            .value({"--nu-range"}, [&c](const std::string& v) { c.nuRange = frequencyWindowOf(v); })
            .value({"--peaks"}, [&c](const std::string& v) {
                int n = 0;
                const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
                // from_chars stops at the first character that is no part of the number, so "3x"
                // is caught by the end check. An empty text, a leading "+" or a number too large
                // for int is caught by the error code.
                if (error != std::errc() || end != v.data() + v.size() || n < 1 || n > 15)
                    throw UsageError("--peaks takes a whole number from 1 to 15, not '" + v + "'");
                c.peakCount = n;
            })
            .value({"--start"}, [&c, &modelNamed](const std::string& v) {
                // The model is applied after all options are read (see parseFitCommand).
                c.starts.push_back(parseStartSetup(v, fit::PeakModel::FirstOrder, "--start '" + v + "'"));
                // One entry is added per --start, so entry p belongs to starts[p]. A plain search
                // for "model=" is enough because parseStartSetup has already refused unknown names
                // and values that are not numbers.
                modelNamed.push_back(v.find("model=") != std::string::npos);
            })
            .value({"--start-file"}, [&c](const std::string& v) { c.startFile = v; })
            .value({"--weights"}, [&c](const std::string& v) {
                c.weighting = fitChoiceOf<fit::Weighting>("--weights", v);
            })
            .value({"--loss"}, [&c](const std::string& v) {
                c.loss = fitChoiceOf<fit::Loss>("--loss", v);
            })
            .value({"--constants"}, [&c](const std::string& v) {
                c.constants = fitChoiceOf<fit::ConstantsKind>("--constants", v);
            })
            .value({"--beta"}, [&c](const std::string& v) { c.betaTexts.push_back(v); })
            .flag({"--global"}, [&c] { c.global = true; })
            .value({"--series"}, [&c](const std::string& v) { c.seriesFile = fileNameOf("--series", v); })
            .value({"--tstop"}, [&c](const std::string& v) { c.tstopText = v; })
            .value({"--tstop-csv"}, [&c](const std::string& v) { c.tstopCsvFile = fileNameOf("--tstop-csv", v); })
            .value({"--area"}, [&c](const std::string& v) { c.areaCm2 = positiveNumberOf("--area", v); })
            .value({"--json"}, [&c](const std::string& v) { c.jsonFile = fileNameOf("--json", v); })
            .value({"--components"}, [&c](const std::string& v) { c.componentsFile = fileNameOf("--components", v); })
            .flag({"--methods"}, [&c] { c.methods = true; });
}

// A start set-up's model: the one its text names, else the command's --model.
void applyModel(fit::PeakSetup& setup, bool named, fit::PeakModel model)
{
    // A model named in the set-up's own text takes precedence over the command's, wherever the two
    // stand on the command line.
    if (!named)
        setup.model = model;
}

// What depends on the files, once they are known: the rates and Tstops read, and their
// counts checked against the files.
void settleFiles(FitCommand& command)
{
    // This runs after parse has returned, so the usage text has to be added here. The function
    // ends by throwing, and the checks below rely on that: each may assume that the ones before it
    // passed.
    const auto fail = [](const std::string& message) { throw UsageError(message, kFitUsage); };
    if (command.files.empty())
        fail("no file to fit");
    // A series takes its rates as one list, "1,2,4,8"; single fits read "2,5" as 2.5. Tstops
    // are always a list.
    try {
        // The texts were kept unread until now because --global may come after --beta, and it
        // decides what a comma means. Repeated options add up: with --global, "--beta 1,2 --beta
        // 4" gives 1, 2 and 4. Rates from a series list are already in `betas`, and takeSeriesList
        // has made sure that there are then no texts to add.
        for (const std::string& text : command.betaTexts) {
            const std::vector<double> rates =
                command.global ? numberList("--beta", text) : std::vector<double>{positiveNumberOf("--beta", text)};
            command.betas.insert(command.betas.end(), rates.begin(), rates.end());
        }
        if (command.tstopText && *command.tstopText != "names")
            command.tstops = numberList("--tstop", *command.tstopText);
    } catch (const UsageError& e) {
        // The number helpers throw with a message alone; this throws the message again with the
        // usage text.
        fail(e.what());
    }
    if (command.global) {
        if (command.files.size() < 2)
            fail("--global needs at least two files");
        if (command.betas.empty())
            fail("--global needs --beta: one heating rate for all files, or one per file");
        // For three files, one rate or three pass and two are refused. The same rule is repeated
        // below for single fits, where the message counts options instead of list items.
        if (command.betas.size() > 1 && command.betas.size() != command.files.size())
            fail("--beta gives " + std::to_string(command.betas.size()) + " heating rates for " +
                      std::to_string(command.files.size()) + " files: give one, or one per file");
        if (command.methods)
            fail("--methods goes with single fits; --global gives the heating-rate table itself");
    }
    if (command.betas.size() > 1 && command.betas.size() != command.files.size())
        fail("--beta given " + std::to_string(command.betas.size()) + " times for " +
                  std::to_string(command.files.size()) + " files: give it once, or once per file");
    // A temperature made from a time is the start temperature plus the rate times the time, so
    // neither may be missing. The check stands after the rates are read because `betas` may be
    // empty before that.
    if (command.import.abscissa != fitio::Abscissa::Detect &&
        (command.betas.empty() || !command.import.startTemperature))
        fail("--time needs --beta and --t0");
    // Each comparison adds 0 or 1. Standard input is a stream that is used up by the first
    // reading, so a second "-" would find nothing left.
    std::size_t stdinCount = 0;
    for (const std::string& f : command.files)
        stdinCount += f == "-";
    if (stdinCount > 1)
        fail("standard input (-) can be read only once");
    // Fewer starts than peaks are accepted; more are refused. The cast cannot wrap, as --peaks
    // lets through 1 to 15.
    if (command.peakCount && static_cast<std::size_t>(*command.peakCount) < command.starts.size())
        fail("--peaks " + std::to_string(*command.peakCount) + " but " +
                  std::to_string(command.starts.size()) + " --start set-ups");
    // One Tstop is added per file, in file order, so entry i belongs to files[i]. `tstops` is
    // still empty here: "names" was skipped above, and a list with its own Tstops is refused
    // together with --tstop. tstopFromName adds the usage text to its errors itself, so no catch
    // is needed.
    if (command.tstopText && *command.tstopText == "names")
        for (const std::string& f : command.files)
            command.tstops.push_back(tstopFromName(f));
    if (!command.tstops.empty()) {
        if (command.files.size() < 2)
            fail("--tstop needs at least two files: curves after preheating to rising Tstop");
        if (command.tstops.size() != command.files.size())
            fail("--tstop gives " + std::to_string(command.tstops.size()) + " temperatures for " +
                 std::to_string(command.files.size()) + " files: give one per file");
    }
    // This has to come last: `tstops` may have been filled from the list, from numbers or from
    // file names, and being empty here means that none of them gave any.
    if (command.tstopCsvFile && command.tstops.empty())
        fail("--tstop-csv goes with --tstop or a list's tstop column");
}

} // namespace

std::optional<double> optionNumber(std::string_view text)
{
    // The text itself decides its decimal mark: a comma where decimalMarkOf finds one, and a point
    // in every other case. That is how "2,5" is read as 2.5 for a single value, while numberList
    // has already cut its text at the commas.
    const char mark = fitio::decimalMarkOf(text) == ',' ? ',' : '.';
    double value = 0;
    if (fitio::parseNumberField(text, mark, value) != fitio::NumberStatus::Ok)
        return std::nullopt;
    return value;
}

// `what` begins each message, so the caller can say where the text came from. `model` is used
// unless the text names one. When a name is repeated the later value wins, and b, alpha, R and
// order share one field, so "b=1,R=2" leaves the order at 2.
fit::PeakSetup parseStartSetup(const std::string& setupText, fit::PeakModel model, const std::string& what)
{
    fit::PeakSetup setup;
    setup.model = model;
    // "Tm=387,,Et=1" would read as Tm "387," (a decimal comma) and Et 1.
    if (!setupText.empty() && (setupText.front() == ',' || setupText.back() == ',' ||
        setupText.find(",,") != std::string::npos))
        throw UsageError(what + ": an empty item (two commas in a row, or one at an end)");
    for (const std::string& item : startItems(setupText)) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            throw UsageError(what + ": expected NAME=VALUE, not '" + item + "'");
        const std::string name = item.substr(0, equals);
        std::string value = item.substr(equals + 1);
        // The model takes a word instead of a number, so it is handled before the "!" is looked
        // for; a "!" after the word stays part of it.
        if (name == "model") {
            setup.model = fitChoiceOf<fit::PeakModel>(what + ": model", value);
            continue;
        }
        // Points at the field to fill, or is null for a name that is not known. The names are
        // compared exactly, so "tm" is not "Tm".
        fit::ParameterSetting* target = name == "Tm"   ? &setup.Tm
                                        : name == "Im" ? &setup.Im
                                        : name == "Et" ? &setup.Et
                                        : (name == "b" || name == "alpha" || name == "R" || name == "order")
                                            ? &setup.order
                                            : nullptr;
        if (!target)
            throw UsageError(what + ": unknown name '" + name + "' (Tm, Im, Et, b, alpha, R, model)");
        // The mark has to be taken off before the number is read: "Et=1.2!" becomes the text "1.2"
        // with `fixed` true. The empty test guards back(), which must not be called on an empty
        // string.
        const bool fixed = !value.empty() && value.back() == '!';
        if (fixed)
            value.pop_back();
        const std::optional<double> number = optionNumber(value);
        if (!number)
            throw UsageError(what + ": " + name + " takes a number, not '" + value + "'");
        // Both members are written together, so a repeated name without "!" also frees a value
        // that was fixed before.
        target->start = *number;
        target->fixed = fixed;
    }
    return setup;
}

FitCommand parseFitCommand(const std::vector<std::string>& args)
{
    FitCommand command;
    std::vector<bool> modelNamed;
    CommandLine line(kFitUsage);
    addFitOptions(line, command, modelNamed);
    PlotOptions plot;
    plot.addTo(line);
    line.parse(args);
    // Help returns before any of the later checks, so "--help" works without a file. The rest of
    // the command is then unsettled and not to be used for a fit.
    if (command.action == FitCommand::Action::Help)
        return command;
    command.plot = plot.request(line);
    // Done after parsing so that a --model given after --start still counts. Under "auto" the
    // starts that name no model get first order.
    for (std::size_t p = 0; p < command.starts.size(); ++p)
        applyModel(command.starts[p], modelNamed[p], command.model);
    // With a series file the files are still unknown, and a check now would fail with "no file to
    // fit".
    if (!command.seriesFile)
        settleFiles(command);
    return command;
}

void takeSeriesList(FitCommand& command, const fitio::SeriesList& list)
{
    // All conflicts are checked before anything is assigned, so a refused list leaves the command
    // as it was.
    if (!command.files.empty())
        throw UsageError("--series names the files: give no FILE besides it", kFitUsage);
    if (!list.betas.empty() && !command.betaTexts.empty())
        throw UsageError("--beta and the list's beta column both give heating rates: give one", kFitUsage);
    if (!list.tstops.empty() && command.tstopText)
        throw UsageError("--tstop and the list's tstop column both give Tstop: give one", kFitUsage);
    // These assignments replace what was there. If the list has no beta column `betas` becomes
    // empty, and settleFiles then fills it from --beta; a --tstop is read in the same way.
    command.files = list.files;
    command.betas = list.betas;
    command.tstops = list.tstops;
    settleFiles(command);
}

double tstopFromName(const std::string& file)
{
    if (file == "-")
        throw UsageError("--tstop names: standard input has no name to read a Tstop from", kFitUsage);
    // Folder names are left out, so a number in them does not count. Without a "/" rfind gives
    // npos, and adding 1 wraps to 0, which keeps the whole name.
    const std::string name = file.substr(file.rfind('/') + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<std::string> found;
    for (std::size_t i = 0; i < name.size();) {
        if (!digit(name[i])) {
            ++i;
            continue;
        }
        // The longest number from here: digits, and a fraction only with digits after the point.
        std::size_t end = i;
        while (end < name.size() && digit(name[end]))
            ++end;
        // The point is taken as part of the number when a digit follows it. "420.5K" gives
        // "420.5", while in "run2.csv" the number ends at "2" and the point is left alone.
        if (end + 1 < name.size() && name[end] == '.' && digit(name[end + 1])) {
            ++end;
            while (end < name.size() && digit(name[end]))
                ++end;
        }
        // The K must not be the start of a word: "420K.csv" and "420K_b" count, "420Kelvin" does
        // not. In "b1_420K.csv" the 1 is followed by "_" and is passed over, which leaves 420.
        if (end < name.size() && name[end] == 'K' && (end + 1 == name.size() || !isLetter(name[end + 1])))
            found.push_back(name.substr(i, end - i));
        // Goes on behind the whole number, so its later digits are not read as numbers of their
        // own. `end` is past `i` by at least one digit, which keeps the loop moving.
        i = end;
    }
    if (found.empty())
        throw UsageError("--tstop names: '" + name + "' names no Tstop: a number followed by K, such as tstop_420K.csv",
                         kFitUsage);
    // Two temperatures are refused even when they are equal, as the count of matches decides and
    // not their values.
    if (found.size() > 1) {
        std::string list;
        for (const std::string& f : found)
            list += (list.empty() ? "" : ", ") + f + "K";
        throw UsageError("--tstop names: '" + name + "' names " + std::to_string(found.size()) + " temperatures (" +
                             list + "): give --tstop T1,T2,... instead",
                         kFitUsage);
    }
    const double T = std::strtod(found.front().c_str(), nullptr);
    // The text has digits and at most one point, with no sign, so a value that is not above 0 can
    // be nothing but zero.
    if (!(T > 0))
        throw UsageError("--tstop names: '" + name + "' names a Tstop of 0 K", kFitUsage);
    return T;
}

std::string suffixedFile(const std::string& file, const std::string& suffix)
{
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    // The dot must lie in the last part of the path and not be its first character. "out/fit.csv"
    // has an extension; "a.b/fit", ".fit" and "out/.fit" have none and get the suffix at the end.
    const bool hasExtension = dot != std::string::npos && dot > 0 &&
                              (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension)
        return file + suffix;
    // Puts the suffix in front of the last dot: "fit.csv" with "-1" becomes "fit-1.csv", and
    // "a.tar.gz" becomes "a.tar-1.gz".
    return file.substr(0, dot) + suffix + file.substr(dot);
}

std::string outputFileFor(const std::string& file, std::size_t index, std::size_t count)
{
    // A single file keeps the name as given. `index` counts from 0 and the names from 1, so index
    // 0 of 2 turns "fit.csv" into "fit-1.csv".
    return count == 1 ? file : suffixedFile(file, "-" + std::to_string(index + 1));
}

} // namespace tsc
