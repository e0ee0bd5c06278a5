// tsccurve-file.so: the result file, on Qt Core, for tsccurve -o.
#include "ListingFile.h"
#include "Parts.h"

extern "C" __attribute__((visibility("default"))) void
tsccurveSaveListingFile(const std::string& fileName, const std::string& listing)
{
    tsc::saveListingFile(fileName, listing);
}

static_assert(std::is_same_v<decltype(&tsccurveSaveListingFile), tsc::SaveListingFileFunction>);
