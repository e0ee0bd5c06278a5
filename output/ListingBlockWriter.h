#pragma once
// Listing lines gathered into blocks and handed to a sink a block at a time:
//   ListingBlockWriter w(".", false, [](std::string_view b) { fwrite(b.data(), 1, b.size(), f); });
//   w.add({200, 1.09217606917006e-18}); …; w.flush();
//   -> the sink gets "200       1.09217606917006E-18\r\n…" in blocks of up to 64 KiB.
// The bytes are those of ListingLine (or shortestListingLine with `shortest`) and CR LF,
// line after line; one buffer is allocated when the writer is made, nothing per line.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "calc/CurvePoint.h"

namespace tsc {

class ListingBlockWriter {
public:
    using Sink = std::function<void(std::string_view block)>;
    static constexpr std::size_t kBlockSize = 64 * 1024;

    ListingBlockWriter(std::string_view separator, bool shortest, Sink sink);
    ~ListingBlockWriter();
    ListingBlockWriter(const ListingBlockWriter&) = delete;
    ListingBlockWriter& operator=(const ListingBlockWriter&) = delete;

    // Appends the point's line and CR LF; hands the block over when it is nearly full.
    void add(const CurvePoint& point);
    // Hands over what is gathered, if anything. The destructor does not.
    void flush();

private:
    std::string separator_;
    bool shortest_;
    Sink sink_;
    std::size_t lineCapacity_;
    std::unique_ptr<char[]> block_;
    char* end_;
};

} // namespace tsc
