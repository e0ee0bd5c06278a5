/*
 * Carries a parsed fit command from reading the curves to the tables, JSON, CSV and charts, and
 * gives an exit status of 0 or 1. runFitCommand imports each file and moves its data into a
 * FitInput, then either hands all of them to runSeries for one shared fit or fits each alone with
 * fitMany. Files that cannot be read get no input, so file indices and input indices differ, and
 * inputOf translates between them. In separate fits a bad file is told and the others go on; a
 * series stops. An output that cannot be written sets the status to 1 without holding back the
 * remaining ones.
 */
#include "FitRun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <dlfcn.h>
#include <unistd.h>

#include "CommandLine.h"
#include "FitPlots.h"
#include "ListingFile.h"
#include "calc/EscapedText.h"
#include "calc/Exceptions.h"
#include "fit/Fit.h"
#include "fit/GlobalFit.h"
#include "fit/Methods.h"
#include "fit/TstopAnalysis.h"
#include "fitio/CurveImport.h"
#include "fitio/FitReport.h"
#include "fitio/LineReader.h"
#include "fitio/SeriesReport.h"
#include "fitio/TstopReport.h"

namespace tsc {

namespace {

constexpr int kExitFailure = 1;

// Every text a message holds (file names, header names, option values, lines of files)
// is shown escaped, as the calculator's messages show them.
void complain(const std::string& text)
{
    // Report text still in the buffer goes out first, so that a message follows the tables written
    // before it when both streams share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "tsccurve: %s\n", escapedText(text).c_str());
}

// Lets unique_ptr close the start file on every way out of readStartFile, the throws included.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The start file: one set-up a line; blank lines and # comments skipped. Throws
// std::runtime_error "starts.txt:2: Et takes a number, not 'x'"; a folder, or a file that
// cannot be read, is "starts: cannot read: Is a directory", as a curve's file is.
std::vector<fit::PeakSetup> readStartFile(const std::string& path, fit::PeakModel model)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
    // The reader works on the file without owning it; being declared after it, the reader is gone
    // before the file is closed.
    fitio::LineReader reader(file.get());
    std::vector<fit::PeakSetup> setups;
    for (;;) {
        std::string_view view;
        const fitio::LineReader::Result result = reader.next(view);
        // Asked for right after next(), so that the messages below name the line just read.
        const std::size_t number = reader.lineNumber();
        if (result == fitio::LineReader::Result::End)
            break;
        if (result == fitio::LineReader::Result::ReadError)
            throw std::runtime_error(path + ": cannot read: " + std::strerror(errno));
        if (result == fitio::LineReader::Result::TooLong)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": a line longer than " +
                                     std::to_string(fitio::LineReader::kMaxLineLength) + " bytes");
        if (view.find('\0') != std::string_view::npos)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": a NUL byte: not a text file");
        const std::string line(view);
        // Only a # that is the first non-blank character makes a comment; one further along goes
        // to the parser with the rest of the line.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Blanks at both ends are cut: "  Tm=387,Et=1.2  " has first 2 and last 14, so the 13
        // characters between go to the parser. last cannot be npos here, since first was found.
        const std::size_t last = line.find_last_not_of(" \t");
        // parseStartSetup's UsageError names path:line; here it is a bad file, not usage.
        try {
            setups.push_back(parseStartSetup(line.substr(first, last - first + 1), model,
                                            path + ":" + std::to_string(number)));
        } catch (const UsageError& e) {
            throw std::runtime_error(e.what());
        }
    }
    return setups;
}

// The curve's data move into the fit's input; the curve keeps its layout.
fit::FitInput fitInputFor(const FitCommand& command, fitio::MeasuredCurve& curve,
                          const std::vector<fit::PeakSetup>& setups, std::optional<double> beta)
{
    fit::FitInput in;
    // Moving leaves the curve without its readings, so whatever needs temperatures or signal later
    // must take them from the input, while layout and falls are still read from the curve.
    in.T = std::move(curve.temperature);
    in.I = std::move(curve.signal);
    in.peaks = setups;
    in.peakCount = command.peakCount;
    // --order reaches automatic peaks through set-ups: one per peak when the count is given.
    if (command.order && command.peakCount && in.peaks.size() < static_cast<std::size_t>(*command.peakCount)) {
        // With a count of 3 and one --start, two set-ups are added that hold just the model and,
        // from the loop below, the order. The size test above also keeps resize from cutting off
        // set-ups when more were given than the count.
        fit::PeakSetup setup;
        setup.model = command.model;
        in.peaks.resize(static_cast<std::size_t>(*command.peakCount), setup);
    }
    // An order given in a peak's own set-up wins; --order fills only those without one.
    if (command.order)
        for (fit::PeakSetup& p : in.peaks)
            if (!p.order.start)
                p.order.start = command.order;
    in.model = command.model;
    in.automaticModel = command.automaticModel;
    in.background.kind = command.background;
    in.automaticBackground = command.automaticBackground;
    in.nuRange = command.nuRange;
    in.channel = command.channel;
    in.weighting = command.weighting;
    in.loss = command.loss;
    in.constants = command.constants;
    in.betaKPerMin = beta;
    in.areaCm2 = command.areaCm2;
    return in;
}

#ifdef TSC_WITHOUT_FIT_PLOT
// In a build with TSC_WITHOUT_FIT_PLOT each chart asked for ends here and counts as a failed
// output, so the run returns 1 though its tables and other files are still written.
const FitPlots* fitPlots()
{
    complain("--plot: this tsccurve was built without Qt");
    return nullptr;
}
#else
// The chart part, loaded from this part's own folder on the first chart; null after telling
// why it could not be (again at every chart asked for).
const FitPlots* fitPlots()
{
    struct Loaded {
        const FitPlots* plots = nullptr;
        std::string failure;
    };
    // The static is set once, by the first call, and keeps success and failure alike: later charts
    // reuse the table or repeat the stored message without a new attempt at loading. The library
    // is never closed, which keeps the function pointers valid.
    static const Loaded loaded = [] {
        Loaded l;
        Dl_info self;
        // dladdr finds the shared object that holds this function's own address, and so the path
        // this part was loaded from, whatever the working directory or the main program's place.
        if (dladdr(reinterpret_cast<void*>(&fitPlots), &self) == 0 || !self.dli_fname) {
            l.failure = std::string("cannot load ") + kFitPlotPartName + ": this part's folder is unknown";
            return l;
        }
        const std::string own = self.dli_fname;
        // The name after the last slash is replaced: "/opt/x/tsccurve-fit.so" gives
        // "/opt/x/tsccurve-fitplot.so".
        const std::string path = own.substr(0, own.rfind('/') + 1) + kFitPlotPartName;
        // RTLD_NOW resolves every symbol at once, so a GUI library that does not fit shows up here
        // as a message and not in the middle of drawing. RTLD_LOCAL keeps the part's symbols out
        // of the lookup for libraries loaded later.
        void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // The cast cannot be checked here; the static_assert beside tsccurveFitPlots in the chart
        // part holds the function to this type.
        const auto entry = library ? reinterpret_cast<FitPlotsFunction>(dlsym(library, kFitPlotsSymbol)) : nullptr;
        if (entry)
            l.plots = entry();
        else
            l.failure = std::string("cannot load ") + kFitPlotPartName + ": " + dlerror();
        return l;
    }();
    if (!loaded.plots)
        complain(loaded.failure);
    return loaded.plots;
}
#endif

// The fit's chart drawn into `path`; false after telling why not.
bool writePlot(const std::string& path, const PlotRequest& request, const fit::FitInput& in,
               const fit::FitResult& result, const std::string& signalUnit, const std::string& signalName)
{
    const FitPlots* plots = fitPlots();
    // The null test comes first, as fitPlots() has then already told why; a failure in drawing is
    // told by the chart part. Either way the caller only has to set its status.
    return plots && plots->fit(path, request.width, request.height, in, result, signalUnit, signalName);
}

// The series overlaid in one chart at `path`, each file's points and curve under the shared
// parameters in a colour of its own, named in the legend; false after telling why not.
bool writeSeriesPlot(const std::string& path, const PlotRequest& request,
                     const std::vector<std::string>& names, const std::vector<fit::FitInput>& inputs,
                     const fit::SeriesResult& result, const fitio::MeasuredCurve& first)
{
    const FitPlots* plots = fitPlots();
    return plots && plots->series(path, request.width, request.height, names, inputs, result,
                                  first.layout.signalUnit, first.layout.signalName);
}

// "-" means standard output. A write that fails there is not seen here but by the flush and ferror
// check at the end of runFitCommand; a file's failure is told at once and gives false.
bool writeFile(const std::string& path, const std::string& text)
{
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return true;
    }
    try {
        saveListingFile(path, text);
        return true;
    } catch (const Exception& e) {
        complain(e.message());
        return false;
    }
}

// A Tstop series' rows from the files fitted (`fitted[i]` the input and result of file i, or
// none); nothing, after telling why, where the analysis fails.
std::optional<std::vector<fit::TstopRow>> tstopRowsOf(
    const FitCommand& command, const std::vector<std::pair<const fit::FitInput*, const fit::FitResult*>>& fitted)
{
    // The analysis sees only the fitted files, numbered without gaps, and fileOf remembers which
    // file each one was.
    std::vector<fit::TstopCurve> curves;
    std::vector<std::size_t> fileOf;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        if (!fitted[i].second)
            continue;
        curves.push_back({command.tstops[i], fitted[i].first, fitted[i].second});
        fileOf.push_back(i);
    }
    try {
        std::vector<fit::TstopRow> rows = fit::tstopAnalysis(curves, fit::constantsOf(command.constants));
        // Back to file numbers, which the tables use to look up names: with the second of three
        // files failed, fileOf is {0, 2}, and a row of curve 1 becomes one of file 2.
        for (fit::TstopRow& row : rows)
            row.curve = fileOf[row.curve];
        return rows;
    } catch (const fit::FitError& e) {
        complain("Tstop method: " + std::string(e.what()));
        return std::nullopt;
    }
}

// The Tstop chart drawn into `path`; false after telling why not.
bool writeTstopPlot(const std::string& path, const PlotRequest& request, const std::vector<fit::TstopRow>& rows)
{
    const FitPlots* plots = fitPlots();
    return plots && plots->tstop(path, request.width, request.height, rows);
}

// A Tstop series' CSV and chart (--plot FILE itself: each fit's chart is FILE-1, …, with
// --global the overlay FILE-series).
bool writeTstopFiles(const FitCommand& command, const std::vector<fit::TstopRow>& rows)
{
    // Both outputs are tried, so a CSV that cannot be written does not cost the user the chart.
    bool written = true;
    if (command.tstopCsvFile && !writeFile(*command.tstopCsvFile, fitio::tstopCsv(rows, command.files)))
        written = false;
    if (command.plot && !writeTstopPlot(command.plot->fileName, *command.plot, rows))
        written = false;
    return written;
}

// --global: every file fitted together, one report for the series; any file that cannot be
// read or fitted alone stops the series.
int runSeries(const FitCommand& command, const std::vector<fit::FitInput>& inputs,
              const std::vector<std::optional<fitio::MeasuredCurve>>& curves, const std::string& separator)
{
    // The caller comes here only when every file was read, so inputs, curves, command.files and
    // the Tstops share one index, and curves.front() holds a curve.
    fit::SeriesInput in;
    in.curves = inputs;
    in.peakCount = command.peakCount;
    fit::SeriesResult result;
    try {
        result = fit::fitSeries(in);
    } catch (const fit::FitError& e) {
        std::string message = e.what();
        // "curve 2: …" names its file.
        for (std::size_t k = 0; k < command.files.size(); ++k) {
            // The fit counts curves from 1 and knows no file names: with files a.csv and b.csv,
            // "curve 2: no peak" becomes "b.csv: no peak". The colon in the label keeps "curve 1"
            // from matching "curve 12: …".
            const std::string label = "curve " + std::to_string(k + 1) + ": ";
            if (message.rfind(label, 0) == 0) {
                message = command.files[k] + ": " + message.substr(label.size());
                break;
            }
        }
        complain(message);
        return kExitFailure;
    }
    // The report only points at inputs, result and the Tstop rows, so these must outlive its last
    // use, the JSON at the end.
    fitio::SeriesReport report;
    report.names = command.files;
    report.inputs = &inputs;
    report.result = &result;
    report.signalUnit = curves.front()->layout.signalUnit;
    int status = 0;
    std::optional<std::vector<fit::TstopRow>> tstop;
    if (!command.tstops.empty()) {
        std::vector<std::pair<const fit::FitInput*, const fit::FitResult*>> fitted;
        for (std::size_t k = 0; k < inputs.size(); ++k)
            fitted.emplace_back(&inputs[k], &result.curves[k]);
        tstop = tstopRowsOf(command, fitted);
        // A failed analysis or output marks the run as failed, yet the series' own table and files
        // still follow; report.tstop is then null only if there are no rows.
        if (!tstop || !writeTstopFiles(command, *tstop))
            status = kExitFailure;
        report.tstop = tstop ? &*tstop : nullptr;
    }
    // JSON on standard output takes the table's place, so the two never mix in one stream.
    if (!(command.jsonFile && *command.jsonFile == "-")) {
        std::string table = fitio::seriesTable(report, separator);
        if (tstop)
            table += "\n" + fitio::tstopTable(*tstop, command.files, separator);
        std::fwrite(table.data(), 1, table.size(), stdout);
    }
    // With several files each gets a numbered one of its own: "c.csv" for three files becomes
    // c-1.csv, c-2.csv and c-3.csv.
    const std::size_t count = inputs.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (command.componentsFile &&
            !writeFile(outputFileFor(*command.componentsFile, i, count), fitio::componentsCsv(inputs[i], result.curves[i])))
            status = kExitFailure;
    }
    if (command.plot) {
        // A Tstop series keeps FILE for its chart; the overlay beside it is FILE-series.
        const std::string& plot = command.plot->fileName;
        const std::string overlay = command.tstops.empty() ? plot : suffixedFile(plot, "-series");
        if (!writeSeriesPlot(overlay, *command.plot, command.files, inputs, result, *curves.front()))
            status = kExitFailure;
    }
    if (command.jsonFile && !writeFile(*command.jsonFile, fitio::seriesJson(report)))
        status = kExitFailure;
    return status;
}

} // namespace

int runFitCommand(const FitCommand& command, const std::string& separator)
{
    int status = 0;
    // Set-ups from --start come before those of the start file, and the joined list goes to every
    // curve alike.
    std::vector<fit::PeakSetup> setups = command.starts;
    if (command.startFile) {
        try {
            const std::vector<fit::PeakSetup> more = readStartFile(*command.startFile, command.model);
            setups.insert(setups.end(), more.begin(), more.end());
        } catch (const std::runtime_error& e) {
            complain(e.what());
            return kExitFailure;
        }
    }

    const std::size_t count = command.files.size();
    // The heating rate of file i: none, the one rate that serves all files, or the file's own.
    // Indexing by i relies on the command holding none, one, or one per file.
    const auto betaFor = [&](std::size_t i) -> std::optional<double> {
        if (command.betas.empty())
            return std::nullopt;
        return command.betas.size() == 1 ? command.betas[0] : command.betas[i];
    };
    std::vector<std::optional<fitio::MeasuredCurve>> curves(count);
    std::vector<std::string> errors(count);
    std::vector<fit::FitInput> inputs;
    // The input index of each file, with count standing for "no input", as no real index reaches
    // it. Of three files with the second unreadable it ends as {0, 3, 1}.
    std::vector<std::size_t> inputOf(count, count);
    for (std::size_t i = 0; i < count; ++i) {
        fitio::ImportChoices choices = command.import;
        choices.heatingRate = betaFor(i);
        try {
            curves[i] = fitio::importCurve(command.files[i], choices);
        } catch (const fitio::ImportError& e) {
            errors[i] = e.what();
            continue;
        }
        const fitio::ReadingFalls& falls = curves[i]->falls;
        // Falling temperatures pass the import but not the channel mean, which takes the readings
        // as channel edges. The ImportError is built only for its text, to give the message the
        // same form as the import's own, and the curve is dropped so that the file counts as
        // unread.
        if (command.channel == fit::ChannelMode::ChannelMean && falls.count > 0) {
            errors[i] = fitio::ImportError(command.files[i], falls.line,
                                           falls.what + "; channel edges must rise strictly")
                            .what();
            curves[i].reset();
            continue;
        }
        // Must come before the push_back: the size at this point is the index the new input will
        // get.
        inputOf[i] = inputs.size();
        inputs.push_back(fitInputFor(command, *curves[i], setups, betaFor(i)));
    }

    // All unreadable files are told before the series is given up, so that one run names every one
    // of them.
    if (command.global) {
        bool read = true;
        for (std::size_t i = 0; i < count; ++i)
            if (inputOf[i] == count) {
                complain(errors[i]);
                read = false;
            }
        if (!read)
            return kExitFailure;
        const int seriesStatus = runSeries(command, inputs, curves, separator);
        // Output is buffered, so a full disk may show only when flushing; ferror also catches a
        // write that failed earlier. This takes precedence over the series' own status.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "tsccurve: cannot write the report\n");
            return kExitFailure;
        }
        return seriesStatus;
    }

    // The counter rewrites its line with "\r", which makes sense only on a terminal. The newline
    // after the last fit lets later messages start on a line of their own.
    const bool showProgress = count > 1 && isatty(STDERR_FILENO);
    const std::vector<fit::FitOutcome> outcomes =
        fit::fitMany(inputs, 0, [&](std::size_t done, std::size_t total) {
            if (showProgress)
                std::fprintf(stderr, "\rtsccurve: fitted %zu of %zu%s", done, total, done == total ? "\n" : "");
        });

    const fit::Constants constants = fit::constantsOf(command.constants);
    std::vector<std::optional<fitio::CrossChecks>> checks(count);
    std::optional<fit::HeatingRateResult> rates;
    // The cross-checks need only the readings, so they are made for every file that was read,
    // before it is known whether its fit succeeded.
    if (command.methods) {
        std::vector<fit::Curve> rateCurves;
        std::vector<double> rateBetas;
        for (std::size_t i = 0; i < count; ++i) {
            if (inputOf[i] == count)
                continue;
            const fit::FitInput& in = inputs[inputOf[i]];
            const fit::Curve curve{in.T, in.I};
            checks[i] = fitio::CrossChecks{fit::initialRise(curve, constants),
                                           fit::peakShapeEnergies(curve, constants)};
            if (betaFor(i)) {
                rateCurves.push_back(curve);
                rateBetas.push_back(*betaFor(i));
            }
        }
        // The method compares peaks at different heating rates, so distinct rates are counted: {2,
        // 2, 5} has two and runs, {2, 2} has one and is passed over without a message. A failure
        // is told and leaves rates empty, but does not change the exit status.
        if (std::set<double>(rateBetas.begin(), rateBetas.end()).size() >= 2) {
            try {
                rates = fit::heatingRateMethod(rateCurves, rateBetas, constants);
            } catch (const fit::FitError& e) {
                complain("heating-rate method: " + std::string(e.what()));
            }
        }
    }

    const bool tableToStdout = !(command.jsonFile && *command.jsonFile == "-");
    std::vector<std::string> jsonObjects;
    bool firstReport = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = command.files[i];
        // The order of the test matters: outcomes may be indexed only once the file is known to
        // have an input. An import error already carries its file's name, a fit error gets it
        // here.
        if (inputOf[i] == count || !outcomes[inputOf[i]].result) {
            const std::string error =
                inputOf[i] == count ? errors[i] : name + ": " + outcomes[inputOf[i]].error;
            complain(error);
            // A failed file still gets its JSON object, so the array has one entry per file in the
            // order of the command line.
            jsonObjects.push_back(fitio::failedFitJson(name, error));
            status = kExitFailure;
            continue;
        }
        const fit::FitInput& in = inputs[inputOf[i]];
        const fit::FitResult& result = *outcomes[inputOf[i]].result;
        fitio::FitReport report;
        report.name = name;
        report.input = &in;
        report.result = &result;
        report.crossChecks = checks[i] ? &*checks[i] : nullptr;
        report.heatingRate = rates ? &*rates : nullptr;
        report.signalUnit = curves[i]->layout.signalUnit;
        report.falls = curves[i]->falls;
        if (tableToStdout) {
            // The blank line goes between tables only: firstReport stays true until a file
            // succeeds, so a failed first file does not put an empty line at the top.
            const std::string table = (firstReport ? "" : "\n") + fitio::fitTable(report, separator);
            std::fwrite(table.data(), 1, table.size(), stdout);
        }
        firstReport = false;
        jsonObjects.push_back(fitio::fitJson(report));
        if (command.componentsFile &&
            !writeFile(outputFileFor(*command.componentsFile, i, count), fitio::componentsCsv(in, result)))
            status = kExitFailure;
        if (command.plot && !writePlot(outputFileFor(command.plot->fileName, i, count), *command.plot,
                                       in, result, report.signalUnit, curves[i]->layout.signalName))
            status = kExitFailure;
    }
    std::optional<std::vector<fit::TstopRow>> tstop;
    if (!command.tstops.empty()) {
        // Failed files stay as null pairs and are not left out, because tstopRowsOf takes the
        // Tstop by file index.
        std::vector<std::pair<const fit::FitInput*, const fit::FitResult*>> fitted(count, {nullptr, nullptr});
        for (std::size_t i = 0; i < count; ++i)
            if (inputOf[i] != count && outcomes[inputOf[i]].result)
                fitted[i] = {&inputs[inputOf[i]], &*outcomes[inputOf[i]].result};
        tstop = tstopRowsOf(command, fitted);
        if (!tstop || !writeTstopFiles(command, *tstop))
            status = kExitFailure;
    }
    if (rates && tableToStdout) {
        std::vector<std::string> names;
        std::vector<double> betas;
        // Same conditions and order as when rateCurves was filled, so that names and rates line up
        // with the curves the result was computed from.
        for (std::size_t i = 0; i < count; ++i)
            if (inputOf[i] != count && betaFor(i)) {
                names.push_back(command.files[i]);
                betas.push_back(*betaFor(i));
            }
        const std::string table = "\n" + fitio::heatingRateTable(*rates, names, betas, separator);
        std::fwrite(table.data(), 1, table.size(), stdout);
    }
    if (tstop && tableToStdout) {
        const std::string table = "\n" + fitio::tstopTable(*tstop, command.files, separator);
        std::fwrite(table.data(), 1, table.size(), stdout);
    }
    // Written last, when all reports and the Tstop rows are there. If the Tstop analysis failed,
    // the plain form for one or several files is used; front() exists because each pass of the
    // report loop adds one object.
    if (command.jsonFile) {
        // A Tstop series is one object: its rows, then each file's report.
        const std::string json = tstop   ? "{\"tstop\":" + fitio::tstopJson(*tstop, command.files) +
                                               ",\n\"files\":" + fitio::jsonArray(jsonObjects) + "}\n"
                                 : count == 1 ? jsonObjects.front() + "\n"
                                              : fitio::jsonArray(jsonObjects);
        if (!writeFile(*command.jsonFile, json))
            status = kExitFailure;
    }
    // Covers the tables and JSON sent to standard output, whose writes were not checked one by
    // one; the message goes straight to stderr, as complain would first flush stdout again.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tsccurve: cannot write the report\n");
        return kExitFailure;
    }
    return status;
}

} // namespace tsc
