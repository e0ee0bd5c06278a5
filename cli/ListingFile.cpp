#include "ListingFile.h"

#include <QByteArray>

#include "output/ResultFile.h"

namespace tsc {

void saveListingFile(const std::string& fileName, const std::string& listing)
{
    // The name goes on as the bytes the command line gave: decoded and encoded again, a
    // name that is not valid in the locale's encoding would become another.
    saveResultBytes(fileName, QByteArray::fromStdString(listing));
}

} // namespace tsc
