/*
 * Exercises tsc::takePlotOptions, which picks --plot and --size out of an argument list and turns
 * them into a request with a file name and a size. The list is edited in place, so the tests look
 * both at the returned request and at the arguments left behind. A list without either option
 * gives no request and stays as it was, while bad values end in UsageError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/PlotOption.h"
#include "cli/TsccurveOptions.h"

namespace {

using Args = std::vector<std::string>;

TEST(PlotOption, TakesPlotAndSizeAndLeavesTheRestInOrder)
{
    Args args = {"--te", "300", "--plot", "c.png", "--beta=0.5", "--size", "800x600"};
    const auto request = tsc::takePlotOptions(args);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fileName, "c.png");
    EXPECT_EQ(request->width, 800);
    EXPECT_EQ(request->height, 600);
    EXPECT_EQ(args, (Args{"--te", "300", "--beta=0.5"}));
}

TEST(PlotOption, DefaultsToChart1sSize)
{
    Args args = {"--plot=c.svg"};
    const auto request = tsc::takePlotOptions(args);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fileName, "c.svg");
    EXPECT_EQ(request->width, 593);
    EXPECT_EQ(request->height, 465);
    EXPECT_TRUE(args.empty());
}

TEST(PlotOption, LeavesARunWithoutPlotAlone)
{
    Args args = {"--te", "300"};
    EXPECT_FALSE(tsc::takePlotOptions(args));
    EXPECT_EQ(args, (Args{"--te", "300"}));
}

TEST(PlotOption, RefusesBadValues)
{
    const Args bad[] = {{"--size", "800x600"}, {"--plot"},       {"--plot="},
                        {"--plot", "c.png", "--size", "0x5"},    {"--plot", "c.png", "--size", "800"},
                        {"--plot", "c.png", "--size", "8193x5"}, {"--plot", "c.png", "--size", "80x-5"},
                        {"--plot", "c.png", "--size=x600"},      {"--plot", "c.png", "--size", "8x6 "}};
    // Each row is copied into args, not bound as a const reference, because takePlotOptions
    // changes the list it is given.
    for (Args args : bad)
        EXPECT_THROW(tsc::takePlotOptions(args), tsc::UsageError) << args.back();
}

} // namespace
