// tsccurve-file.so: the result file, on Qt Core, for tsccurve -o.
#include <string>

#include "ListingFile.h"
#include "PartReport.h"
#include "Parts.h"

// The listing is copied by its size, so it needs no terminating zero.
extern "C" __attribute__((visibility("default"))) int
tsccurveSaveListingFile(const char* fileName, const char* listing, std::size_t size,
                        TsccurveReport report, void* context)
{
    return tsc::reportingFailures(report, context, [&] {
        tsc::saveListingFile(fileName, std::string(listing, size));
    });
}

// Stops the build if the signature and the declared function type differ.
static_assert(std::is_same_v<decltype(&tsccurveSaveListingFile), TsccurveSaveListingFile>);
