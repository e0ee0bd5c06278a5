/*
 * Feeds curve points to ListingBlockWriter and joins the blocks its callback receives, to check
 * that they add up to the expected CR LF lines, however they are divided.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "output/ListingBlockWriter.h"
#include "output/ListingLine.h"

namespace tsc {
namespace {

TEST(ListingBlockWriter, BlocksHoldTheLinesInOrder)
{
    // Enough lines for several blocks, each line ended by CR LF, no line split unseen.
    std::string joined;
    std::string expected;
    int blocks = 0;
    {
        ListingBlockWriter writer(",", false, [&](std::string_view block) {
            // A block may pass the nominal size a little, by up to 64 bytes here.
            EXPECT_LE(block.size(), ListingBlockWriter::kBlockSize + 64);
            joined += block;
            ++blocks;
        });
        for (int i = 0; i < 10'000; ++i) {
            const CurvePoint p{200 + 0.001 * i, -1.5e-9 * std::exp(-i * 1e-3)};
            writer.add(p);
            expected += listingLine(p, ",") + "\r\n";
        }
        writer.flush();
        // A second flush finds nothing pending and must not repeat the last block.
        writer.flush();
    }
    EXPECT_EQ(joined, expected);
    EXPECT_GE(blocks, 6);
}

TEST(ListingBlockWriter, ShortestLinesAndNothingWithoutLines)
{
    std::string joined;
    int calls = 0;
    ListingBlockWriter writer(".", true, [&](std::string_view block) {
        joined += block;
        ++calls;
    });
    // With no line added, the callback is not called, not even with an empty block.
    writer.flush();
    EXPECT_EQ(calls, 0);
    writer.add({200, 1.0921760691700606e-18});
    writer.flush();
    EXPECT_EQ(joined, "200       1.0921760691700606e-18\r\n");
}

} // namespace
} // namespace tsc
