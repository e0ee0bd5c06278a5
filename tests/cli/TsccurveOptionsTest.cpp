/*
 * Exercises parseTsccurveOptions, which turns the command line into an action and a set of
 * parameter texts. The texts are kept unconverted, so a value that is no number passes here.
 * Unknown options, a missing value and a value given to --help raise UsageError.
 */
#include <gtest/gtest.h>

#include "cli/TsccurveOptions.h"

namespace tsc {
namespace {

TEST(TsccurveOptions, EachOptionFillsItsField)
{
    // The values all differ, so two swapped fields would show; Edit numbers do not follow the
    // options' order.
    const TsccurveOptions o = parseTsccurveOptions(
        {"--ts", "1", "--te", "2", "--et", "3", "--nu", "4", "--beta", "5", "--area", "6", "--nt=7"});
    EXPECT_EQ(o.action, TsccurveOptions::Action::Run);
    EXPECT_EQ(o.texts.Edit9, "1");
    EXPECT_EQ(o.texts.Edit1, "2");
    EXPECT_EQ(o.texts.Edit4, "3");
    EXPECT_EQ(o.texts.Edit5, "4");
    EXPECT_EQ(o.texts.Edit6, "5");
    EXPECT_EQ(o.texts.Edit7, "6");
    EXPECT_EQ(o.texts.Edit8, "7");
}

TEST(TsccurveOptions, ValuesAreTakenAsTheyStand)
{
    // A value may look like an option or be empty: it is the field's text all the same.
    const TsccurveOptions o = parseTsccurveOptions({"--ts", "--te", "--et=", "--nu", " 1e8 "});
    EXPECT_EQ(o.texts.Edit9, "--te");
    EXPECT_EQ(o.texts.Edit4, "");
    EXPECT_EQ(o.texts.Edit5, " 1e8 ");
    EXPECT_EQ(o.texts.Edit1, "400");
}

TEST(TsccurveOptions, Mistakes)
{
    EXPECT_THROW(parseTsccurveOptions({"--temp", "3"}), UsageError);
    EXPECT_THROW(parseTsccurveOptions({"--nt"}), UsageError);
    EXPECT_THROW(parseTsccurveOptions({"--help=1"}), UsageError);
    // --version ends the reading, so the unknown option after it is no mistake.
    EXPECT_EQ(parseTsccurveOptions({"--version", "--bogus"}).action, TsccurveOptions::Action::Version);
}

} // namespace
} // namespace tsc
