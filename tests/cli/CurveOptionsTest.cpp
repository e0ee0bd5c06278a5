/*
 * Checks the choice of integral and number format for tsccurve, first in the parsed options and
 * then in the program's real output. The parsing tests call parseTsccurveOptions directly. The
 * output tests start the program through a shell and compare its listing byte for byte, including
 * the CRLF line ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/TsccurveOptions.h"

namespace {

using tsc::CurveOptions;
using tsc::parseTsccurveOptions;

TEST(CurveOptions, ChoosesTheIntegralAndTheNumberText)
{
    // The defaults are the sum and the shorter number text. When --integral is given twice, the
    // last one wins, as the fourth row shows.
    const struct {
        std::vector<std::string> args;
        CurveOptions::Integral integral;
        bool roundtrip;
    } cases[] = {
        {{}, CurveOptions::Integral::Sum, false},
        {{"--integral", "exact"}, CurveOptions::Integral::Exact, false},
        {{"--integral=exact", "--roundtrip"}, CurveOptions::Integral::Exact, true},
        {{"--integral", "exact", "--integral", "sum"}, CurveOptions::Integral::Sum, false},
        {{"--roundtrip", "--te", "210"}, CurveOptions::Integral::Sum, true},
    };
    for (const auto& c : cases) {
        const tsc::TsccurveOptions o = parseTsccurveOptions(c.args);
        EXPECT_EQ(o.curve.integral, c.integral);
        EXPECT_EQ(o.curve.roundtrip, c.roundtrip);
    }
    // --te is stored in Edit1 as text, not as a number, and an option beside it does not disturb
    // it.
    EXPECT_EQ(parseTsccurveOptions({"--roundtrip", "--te", "210"}).texts.Edit1, "210");
}

TEST(CurveOptions, RejectsAnUnknownOrMissingIntegral)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--integral", "trapezoid"}, {"--integral"}, {"--integral="},
          {"--roundtrip=yes"}})
        EXPECT_THROW(parseTsccurveOptions(args), tsc::UsageError) << args[0];
}

// Runs tsccurve and returns its standard output, failing the test if the exit status is not zero.
// The arguments are pasted unquoted into a shell command, so they must be plain words.
std::string output(const std::string& arguments)
{
    // LC_ALL overrides the other locale variables, so the decimal separator is a point whatever
    // the user's environment says.
    const std::string command = std::string("LC_ALL=C ") + TSCCURVE_PATH + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    // fread returns 0 at the end of the output, so everything is read before pclose waits for the
    // program to exit.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return text;
}

TEST(Tsccurve, SumIsTheDefaultListing)
{
    // Ending at 204 K keeps the listing to three points, 200, 202 and 204 K.
    EXPECT_EQ(output("--integral sum --te 204"), output("--te 204"));
    EXPECT_EQ(output("--te 204"), "200       1.09217606917006E-18\r\n"
                                  "202       1.72965578868028E-18\r\n"
                                  "204       2.71463643102484E-18\r\n");
}

TEST(Tsccurve, WritesExactCurrentsAndRoundTripTexts)
{
    // The exact currents are the fixture's correctly rounded values.
    EXPECT_EQ(output("--integral exact --roundtrip --te 204"),
              "200       1.092176069172296e-18\r\n"
              "202       1.7296557886894215e-18\r\n"
              "204       2.714636431044215e-18\r\n");
    // Without --roundtrip the number has 15 significant digits and drops trailing zeros:
    // 1.092176069172296 becomes 1.0921760691723. Sum and exact currents agree in their first 12
    // digits here, so even this shorter text tells them apart.
    EXPECT_EQ(output("--integral exact --te 202"), "200       1.0921760691723E-18\r\n"
                                                   "202       1.72965578868942E-18\r\n");
    EXPECT_EQ(output("--roundtrip --te 202"), "200       1.0921760691700619e-18\r\n"
                                              "202       1.7296557886802764e-18\r\n");
}

} // namespace
