/*
 * Exercises parseTsccurveOptions on --plot and --size mixed with the parameter options. The plot
 * request ends up in o.plot and the parameters in o.texts, and a run without --plot leaves o.plot
 * empty. An option without "=" takes the argument after it as its value, so position decides
 * whether "--plot" is an option or a text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/TsccurveOptions.h"

namespace {

using Args = std::vector<std::string>;

TEST(PlotOptions, TakesPlotAndSizeBesideTheOtherOptions)
{
    const auto o = tsc::parseTsccurveOptions(
        {"--te", "300", "--plot", "c.png", "--beta=0.5", "--size", "800x600"});
    ASSERT_TRUE(o.plot);
    EXPECT_EQ(o.plot->fileName, "c.png");
    EXPECT_EQ(o.plot->width, 800);
    EXPECT_EQ(o.plot->height, 600);
    EXPECT_EQ(o.texts.Edit1, "300");
    EXPECT_EQ(o.texts.Edit6, "0.5");
}

TEST(PlotOptions, DefaultsToChart1sSize)
{
    const auto o = tsc::parseTsccurveOptions({"--plot=c.svg"});
    ASSERT_TRUE(o.plot);
    EXPECT_EQ(o.plot->fileName, "c.svg");
    EXPECT_EQ(o.plot->width, 593);
    EXPECT_EQ(o.plot->height, 465);
}

TEST(PlotOptions, LeavesARunWithoutPlotAlone)
{
    const auto o = tsc::parseTsccurveOptions({"--te", "300"});
    EXPECT_FALSE(o.plot);
    EXPECT_EQ(o.texts.Edit1, "300");
}

TEST(PlotOptions, IsAParametersValueWhereOneIsDue)
{
    // The value of --et is the next argument, even "--plot".
    const auto o = tsc::parseTsccurveOptions({"--te", "204", "--et", "--plot", "--te", "300"});
    // --et has used up "--plot", so no chart is asked for, and the second --te replaces 204 with
    // 300.
    EXPECT_FALSE(o.plot);
    EXPECT_EQ(o.texts.Edit4, "--plot");
    EXPECT_EQ(o.texts.Edit1, "300");
    const auto p = tsc::parseTsccurveOptions({"--plot", "--te", "--size", "8x6"});
    ASSERT_TRUE(p.plot);
    EXPECT_EQ(p.plot->fileName, "--te");
    EXPECT_EQ(p.texts.Edit1, "400");
}

TEST(PlotOptions, RefusesBadValues)
{
    // 8193x5 is refused although it is well formed, and "8x6 " for its trailing space alone, as
    // 8x6 is accepted above.
    const Args bad[] = {{"--size", "800x600"}, {"--plot"},       {"--plot="},
                        {"--plot", "c.png", "--size", "0x5"},    {"--plot", "c.png", "--size", "800"},
                        {"--plot", "c.png", "--size", "8193x5"}, {"--plot", "c.png", "--size", "80x-5"},
                        {"--plot", "c.png", "--size=x600"},      {"--plot", "c.png", "--size", "8x6 "}};
    for (const Args& args : bad)
        EXPECT_THROW(tsc::parseTsccurveOptions(args), tsc::UsageError) << args.back();
}

} // namespace
