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
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return {};
    const std::string program(path, static_cast<std::size_t>(size));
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
    for (const std::string& candidate : {folder + part, folder + TSC_PART_FOLDER "/" + part}) {
        if (access(candidate.c_str(), F_OK) != 0)
            continue;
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

} // namespace

void saveListingFileThroughPart(const std::string& fileName, const std::string& listing)
{
    static const auto save = reinterpret_cast<SaveListingFileFunction>(
        partSymbol(kFilePartName, kSaveListingFileSymbol));
    save(fileName, listing);
}

int fitMainThroughPart(const std::vector<std::string>& args)
{
    const auto fitMain =
        reinterpret_cast<FitMainFunction>(partSymbol(kFitPartName, kFitMainSymbol));
    return fitMain(args);
}

std::unique_ptr<ChartPicture> openChartPicture(const PlotRequest& request,
                                               const LocaleSeparators& separators)
{
#ifdef TSC_WITHOUT_PLOT_PART
    (void)request;
    (void)separators;
    throw UsageError("--plot: this tsccurve was built without Qt");
#else
    const auto open = reinterpret_cast<OpenChartPictureFunction>(
        partSymbol(kPlotPartName, kOpenChartPictureSymbol));
    return std::unique_ptr<ChartPicture>(open(request, separators));
#endif
}

} // namespace tsc
