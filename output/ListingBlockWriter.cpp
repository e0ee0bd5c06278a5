/*
 * Formats points straight into one buffer, which goes to the sink once kBlockSize is reached. A
 * block therefore ends with a whole line and may run slightly past that size. The last one needs a
 * flush() call.
 */
#include "ListingBlockWriter.h"

#include <utility>

#include <algorithm>

#include "ListingLine.h"
#include "ShortestNumber.h"

namespace tsc {

ListingBlockWriter::ListingBlockWriter(std::string_view separator, bool shortest, Sink sink)
    : separator_(separator),
      shortest_(shortest),
      sink_(std::move(sink)),
      lineCapacity_(std::max(listingLineCapacity(separator), shortestListingLineCapacity(separator)) +
                    kLineEnd.size()),
      block_(new char[kBlockSize + lineCapacity_]),
      end_(block_.get())
{
}

ListingBlockWriter::~ListingBlockWriter() = default;

void ListingBlockWriter::add(const CurvePoint& point)
{
    end_ = shortest_ ? writeShortestListingLine(end_, point, separator_)
                     : writeListingLine(end_, point, separator_);
    *end_++ = '\r';
    *end_++ = '\n';
    // The block has room for one more line beyond kBlockSize.
    if (end_ >= block_.get() + kBlockSize)
        flush();
}

void ListingBlockWriter::flush()
{
    if (end_ == block_.get())
        return;
    const std::string_view block(block_.get(), static_cast<std::size_t>(end_ - block_.get()));
    // Reset first, so a sink that throws is not handed the same bytes again.
    end_ = block_.get();
    sink_(block);
}

} // namespace tsc
