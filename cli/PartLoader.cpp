/*
 * Runs the parts' C functions on behalf of tsccurve's own C++ code. Each wrapper gets its entry
 * point from partSymbol, which locates the shared object from the running program's folder, and
 * casts the address to the function type in Parts.h. Failures come back as text: collectReport
 * gathers it into a local string, and the wrapper throws it as std::runtime_error. ChartPicture
 * holds the part's function table and an opaque chart handle from construction until its
 * destructor closes the chart.
 */
#include "PartLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

#include "CommandLine.h"

namespace tsc {

namespace {

// The folder of the running program, with its final "/".
std::string programFolder()
{
    char path[4096];
    // readlink writes no terminating NUL, so the returned size alone marks where the path ends.
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return {};
    const std::string program(path, static_cast<std::size_t>(size));
    // "/usr/bin/tsccurve" gives "/usr/bin/". Without a slash, npos + 1 wraps to 0 and the result
    // is empty, which partSymbol takes as unknown.
    return program.substr(0, program.rfind('/') + 1);
}

void* partSymbol(const char* part, const char* symbol)
{
    const std::string folder = programFolder();
    if (folder.empty())
        throw std::runtime_error(std::string("cannot load ") + part +
                                 ": the program's folder is unknown");
    // Built: beside the program. Installed: TSC_PART_FOLDER, relative to the program's.
    std::string reason;
    // The first candidate that exists decides: if it fails to load or lacks the symbol, the loop
    // stops, so its reason is reported rather than hidden by the second one.
    for (const std::string& candidate : {folder + part, folder + TSC_PART_FOLDER "/" + part}) {
        if (access(candidate.c_str(), F_OK) != 0)
            continue;
        // RTLD_NOW makes unresolved functions fail here, with a reason, and not in a later call.
        // The handle is never closed, so returned addresses stay valid.
        void* const library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            reason = dlerror();
            break;
        }
        if (void* const function = dlsym(library, symbol))
            return function;
        reason = dlerror();
        break;
    }
    if (reason.empty())
        reason = "not installed beside " + folder;
    throw std::runtime_error(std::string("cannot load ") + part + ": " + reason);
}

// The part's report, collected into a std::string of tsccurve's; nothing may be thrown
// back into the part.
void collectReport(void* context, const char* text, std::size_t size)
{
    try {
        static_cast<std::string*>(context)->append(text, size);
    } catch (...) {
    }
}

} // namespace

void saveListingFileThroughPart(const std::string& fileName, const std::string& listing)
{
    // Resolved on the first call and kept. If partSymbol throws, the static stays uninitialized
    // and the next call tries again.
    static const auto save = reinterpret_cast<TsccurveSaveListingFile>(
        partSymbol(kFilePartName, kSaveListingFileSymbol));
    std::string report;
    if (save(fileName.c_str(), listing.data(), listing.size(), collectReport, &report) != 0)
        throw std::runtime_error(report);
}

int fitMainThroughPart(const std::vector<std::string>& args)
{
    const auto fitMain = reinterpret_cast<TsccurveFitMain>(partSymbol(kFitPartName, kFitMainSymbol));
    std::vector<const char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // The null ends the array but is not counted: three arguments give argc 3 and four entries.
    // The pointers borrow from args, which outlives the call.
    argv.push_back(nullptr);
    return fitMain(static_cast<int>(args.size()), argv.data());
}

#ifdef TSC_WITHOUT_PLOT_PART
ChartPicture::ChartPicture(const PlotRequest&, const LocaleSeparators&)
    : part_(nullptr), chart_(nullptr)
{
    throw UsageError("--plot: this tsccurve was built without Qt");
}
#else
ChartPicture::ChartPicture(const PlotRequest& request, const LocaleSeparators& separators)
    : part_(reinterpret_cast<TsccurveChartPartFunction>(
          partSymbol(kPlotPartName, kChartPartSymbol))()),
      chart_(nullptr)
{
    std::string report;
    chart_ = part_->open(request.fileName.c_str(), request.width, request.height,
                         separators.decimal.c_str(), separators.thousands.c_str(),
                         collectReport, &report);
    // A throw here skips the destructor, which is right because there is no chart to close.
    if (!chart_)
        throw std::runtime_error(report);
}
#endif

ChartPicture::~ChartPicture()
{
    if (chart_)
        part_->close(chart_);
}

void ChartPicture::clear() { part_->clear(chart_); }

void ChartPicture::add(const CurvePoint& point) { part_->add(chart_, point.Temp, point.Current); }

void ChartPicture::write()
{
    std::string report;
    if (part_->write(chart_, collectReport, &report) != 0)
        throw std::runtime_error(report);
}

} // namespace tsc
