/*
 * Checks writers that put a number or a listing line into a caller's buffer and return the end of
 * the text, then a writer that gathers lines into blocks and hands them to a callback. The helpers
 * size their buffers by the capacity the code under test states for a separator, so the expected
 * texts also try that capacity. Expected values come from literals, from a fixture of bit patterns
 * or from reading the text back. The block tests join what the callback received and compare it
 * with the expected lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "output/ListingBlockWriter.h"
#include "output/NumberTextWriter.h"

namespace tsc {
namespace {

// Each text written into a buffer of exactly the stated capacity (AddressSanitizer, in the
// sanitizer build, reports a write past it).
std::string floatText(double v, std::string_view separator = ".")
{
    std::vector<char> buffer(numberTextCapacity(separator));
    char* const end = writeFloatText(buffer.data(), v, separator);
    // The returned end pointer gives the length, so the text needs no terminating zero.
    return {buffer.data(), end};
}

std::string shortestText(double v, std::string_view separator)
{
    std::vector<char> buffer(numberTextCapacity(separator));
    char* const end = writeShortestText(buffer.data(), v, separator);
    return {buffer.data(), end};
}

// The text with a two-byte separator in place of ".".
std::string comma(const std::string& text)
{
    // "0.5" is split around index 1; a text without a point, such as "200" or "INF", comes back
    // unchanged.
    const std::size_t dot = text.find('.');
    return dot == std::string::npos ? text : text.substr(0, dot) + "٫" + text.substr(dot + 1);
}

// The rows of fixtures/float_texts.txt: the bits of a double, its text from an exact
// rational model of the rounding steps (make_float_texts.py).
TEST(NumberTextWriter, SameAsTheExactModel)
{
    std::ifstream in(TSC_FLOAT_TEXTS);
    ASSERT_TRUE(in) << TSC_FLOAT_TEXTS;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string hex, text;
        fields >> hex >> text;
        // The fixture gives the bits in hexadecimal and they are copied into the double, so no
        // decimal parsing can alter the value under test.
        const std::uint64_t bits = std::stoull(hex, nullptr, 16);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        EXPECT_EQ(floatText(v), text) << hex;
        EXPECT_EQ(floatText(v, "٫"), comma(text)) << hex;
        ++rows;
    }
    // Without this, a fixture that opens but holds hardly any rows would pass.
    EXPECT_GT(rows, 2000);
}

TEST(NumberTextWriter, NotFiniteAndZero)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(floatText(kInf), "INF");
    EXPECT_EQ(floatText(-kInf), "-INF");
    EXPECT_EQ(floatText(std::numeric_limits<double>::quiet_NaN()), "NAN");
    // The sign is dropped for NaN and for zero, while infinity keeps it.
    EXPECT_EQ(floatText(-std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(floatText(-0.0), "0");
}

TEST(NumberTextWriter, SeparatorOfAnyLength)
{
    EXPECT_EQ(floatText(0.5, ","), "0,5");
    EXPECT_EQ(floatText(1.5e-18, ","), "1,5E-18");
    EXPECT_EQ(floatText(200, ","), "200");
    EXPECT_EQ(floatText(-2.5, "٫"), "-2٫5");
    EXPECT_EQ(floatText(-1.23456789012345e-100, "٫"), "-1٫23456789012345E-100");
    EXPECT_EQ(floatText(-0.000123456789012345, "٫"), "-0٫000123456789012345");
    EXPECT_EQ(shortestText(0.30000000000000004, "."), "0.30000000000000004");
    EXPECT_EQ(shortestText(1.5e-18, ","), "1,5e-18");
    EXPECT_EQ(shortestText(-2.2250738585072014e-308, "٫"), "-2٫2250738585072014e-308");
    // Unlike floatText, the shortest form keeps the sign of zero, since it has to read back to the
    // same value.
    EXPECT_EQ(shortestText(-0.0, "."), "-0");
}

TEST(NumberTextWriter, ShortestTextReadsBackOnRandomDoubles)
{
    std::mt19937_64 random(3);
    for (int i = 0; i < 200'000; ++i) {
        std::uint64_t bits = random();
        // An exponent field of all ones means infinity or NaN, and a NaN would fail the comparison
        // below even with itself.
        if ((bits >> 52 & 0x7ff) == 0x7ff)
            continue;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        const std::string text = shortestText(v, ".");
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
}

TEST(NumberTextWriter, ListingLines)
{
    const auto line = [](const CurvePoint& p, std::string_view separator, bool shortest) {
        std::vector<char> buffer(listingLineCapacity(separator));
        char* const end = shortest ? writeShortestListingLine(buffer.data(), p, separator)
                                   : writeListingLine(buffer.data(), p, separator);
        return std::string(buffer.data(), end);
    };
    EXPECT_EQ(line({200, -3.5e-13}, ".", false), "200       -3.5E-13");
    EXPECT_EQ(line({378.5, 1.37183003969862E-9}, ",", false), "378,5       1,37183003969862E-9");
    EXPECT_EQ(line({320, -std::numeric_limits<double>::infinity()}, ".", false), "320       -INF");
    EXPECT_EQ(line({200, 1.0921760691700606e-18}, ".", true), "200       1.0921760691700606e-18");
}

TEST(ListingBlockWriter, BlocksHoldTheLinesInOrder)
{
    // Enough lines for several blocks, each line ended by CR LF, no line split unseen.
    std::string joined;
    std::string expected;
    int blocks = 0;
    {
        // The callback writes to joined and blocks by reference, so both are declared outside the
        // writer's scope.
        ListingBlockWriter writer(",", false, [&](std::string_view block) {
            // A block may pass kBlockSize by at most 64 bytes, which leaves room for a whole last
            // line.
            EXPECT_LE(block.size(), ListingBlockWriter::kBlockSize + 64);
            joined += block;
            ++blocks;
        });
        char buffer[128];
        for (int i = 0; i < 10'000; ++i) {
            // The current shrinks from -1.5e-9 towards -7e-14, so digits and exponents vary and
            // lines of different lengths meet the block ends.
            const CurvePoint p{200 + 0.001 * i, -1.5e-9 * std::exp(-i * 1e-3)};
            writer.add(p);
            expected.append(buffer, writeListingLine(buffer, p, ","));
            expected += "\r\n";
        }
        writer.flush();
        // The second flush finds nothing pending; if it sent the last block again, joined would be
        // longer than expected.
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
    writer.flush();
    // A flush before the first line must not call back, not even with an empty block.
    EXPECT_EQ(calls, 0);
    writer.add({200, 1.0921760691700606e-18});
    writer.flush();
    EXPECT_EQ(joined, "200       1.0921760691700606e-18\r\n");
}

} // namespace
} // namespace tsc
