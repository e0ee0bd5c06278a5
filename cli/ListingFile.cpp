#include "ListingFile.h"

#include <QByteArray>
#include <QFile>

#include "output/ResultFile.h"

namespace tsc {

void saveListingFile(const std::string& fileName, const std::string& listing)
{
    saveResultBytes(QFile::decodeName(fileName.c_str()), QByteArray::fromStdString(listing));
}

} // namespace tsc
