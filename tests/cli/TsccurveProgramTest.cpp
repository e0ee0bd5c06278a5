// tsccurve end to end: the bytes it writes, its messages and exit codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/Calculation.h"
#include "output/ListingLine.h"
#include "support/Program.h"

namespace tsc {
namespace {

using testing::ProgramResult;
using testing::runProgram;

// The locale decides the decimal sign read and written, so runs use LANG=C unless a test passes
// its own environment.
ProgramResult tsccurve(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {"LANG=C"})
{
    return runProgram(TSCCURVE_PATH, args, env);
}

// Counts complete lines: a last line without its "\r\n" is not counted. The search resumes two
// bytes on, just past the pair it found.
std::size_t lineCount(const std::string& text)
{
    std::size_t n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

TEST(Tsccurve, DefaultRunPrintsTheWindowsListing)
{
    std::string expected;
    CalculationState state;
    readParameters(state, initialParameterTexts(), ".");
    // The expected text comes from the same calculation and line format, called directly, so this
    // comparison shows that the program passes them on unchanged. The literal lines below pin the
    // numbers themselves. The parameters must be read into state before the curve is computed.
    computeCurve(
        state,
        [&](const CurvePoint& p) {
            expected += ListingLine(p, ".");
            expected += kLineEnd;
        },
        {});
    const ProgramResult r = tsccurve({});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(lineCount(r.out), 101u);
    // A line here is 32 bytes: the temperature padded to 10, a number of 20 characters and "\r\n".
    EXPECT_EQ(r.out.substr(0, 32), "200       1.09217606917006E-18\r\n");
    EXPECT_NE(r.out.find("\r\n378       1.37183003969862E-9\r\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 32), "400       2.57068216275451E-10\r\n");
}

TEST(Tsccurve, ParametersByOptionWithOrWithoutEquals)
{
    const ProgramResult a = tsccurve({"--te", "204", "--beta=2", "--ts", "200"});
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, "200       1.09217606917006E-18\r\n"
                     "202       1.72965578868028E-18\r\n"
                     "204       2.71463643102484E-18\r\n");
}

TEST(Tsccurve, BadTextFailsWithTheErrorBoxText)
{
    const ProgramResult r = tsccurve({"--et", "abc"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tsccurve: 'abc' は浮動小数点数ではありません.\n");
}

TEST(Tsccurve, FailurePartWayKeepsTheLinesWritten)
{
    const ProgramResult r = tsccurve({"--nu", "-1e13", "--nt", "0"});
    EXPECT_EQ(r.exitCode, 1);
    // The lines run from 200 in steps of 2, so the 60th is 200 + 59 × 2 = 318, the last one before
    // the failure.
    EXPECT_EQ(lineCount(r.out), 60u);
    EXPECT_EQ(r.out.substr(r.out.size() - 13), "318       0\r\n");
    EXPECT_EQ(r.err, "tsccurve: exp: OVERFLOW error\ntsccurve: 不正な浮動小数点数演算命令.\n");
}

TEST(Tsccurve, ExpOverflowIsToldOnceAndTheRunGoesOn)
{
    // Unlike the run above, an overflow alone is just a message: all 101 lines come out and the
    // exit code stays 0.
    const ProgramResult r = tsccurve({"--et", "-13"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(lineCount(r.out), 101u);
    EXPECT_EQ(r.err, "tsccurve: exp: OVERFLOW error\n");
}

TEST(Tsccurve, RefusedRunNamesTheLimit)
{
    const ProgramResult r = tsccurve({"--te", "1e12", "--beta", "1e7"});
    EXPECT_EQ(r.exitCode, 1);
    // The limit is applied before the first line is written, so nothing reaches the output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tsccurve: 積分の項の数が上限の 100000000 項を超えるため計算できません.\n");
}

TEST(Tsccurve, CommaLocaleReadsAndWritesCommas)
{
    // Without the locale installed the program could not read or write commas, so the test is
    // skipped and not failed.
    if (!testing::localeAvailable("de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
    const ProgramResult r = tsccurve({"--te", "201", "--beta", "0,5", "--et", "0,8"},
                                     {"LANG=de_DE.UTF-8"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 5), "200  ");
    EXPECT_NE(r.out.find("\r\n200,5       "), std::string::npos) << r.out;
    // the window's initial "0.8" is no number there
    const ProgramResult bad = tsccurve({}, {"LC_NUMERIC=de_DE.UTF-8"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "tsccurve: '0.8' は浮動小数点数ではありません.\n");
    // LC_ALL wins over the others
    const ProgramResult c = tsccurve({}, {"LC_ALL=C", "LANG=de_DE.UTF-8"});
    // Under C the initial "0.8" is a number again, so success shows that LANG was overridden.
    EXPECT_EQ(c.exitCode, 0);
}

TEST(Tsccurve, CommandLineMistakesGiveTheUsage)
{
    // A bare "400" is a mistake too, as no parameter is taken by position. Exit code 2 marks a
    // wrong command line, 1 a run that failed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frobnicate"}, {"--te"}, {"400"}, {"-x"}}) {
        const ProgramResult r = tsccurve(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_NE(r.err.find("usage: tsccurve"), std::string::npos) << args[0];
    }
}

TEST(Tsccurve, AnOptionsValueIsTheNextArgumentWhateverItLooksLike)
{
    // "--plot" after --et is Et's text, as "--help" is.
    for (const char* word : {"--plot", "--help", "--size"}) {
        const ProgramResult r = tsccurve({"--te", "204", "--et", word, "--te", "300"});
        // The command line itself is valid, so the run gets as far as reading Et's text and fails
        // with 1, not with the usage and 2.
        EXPECT_EQ(r.exitCode, 1) << word;
        EXPECT_EQ(r.out, "") << word;
        EXPECT_EQ(r.err, std::string("tsccurve: '") + word + "' は浮動小数点数ではありません.\n");
        EXPECT_EQ(tsccurve({"--et", word}).err, r.err) << word;
    }
}

TEST(Tsccurve, UsageAfterAMistakeIsTheHelpText)
{
    const ProgramResult help = tsccurve({"--help"});
    const ProgramResult r = tsccurve({"--size", "800x600"});
    EXPECT_EQ(r.exitCode, 2);
    // The mistake is named first, then the whole help text follows, here on the error stream and
    // not on the output.
    EXPECT_EQ(r.err, "tsccurve: --size goes with --plot\n" + help.out);
    EXPECT_NE(help.out.find("  --plot FILE"), std::string::npos);
}

TEST(Tsccurve, HelpAndVersion)
{
    const ProgramResult help = tsccurve({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match at the start only, so a result of 0 means the text begins
    // with these words.
    EXPECT_EQ(help.out.rfind("usage: tsccurve", 0), 0u);
    const ProgramResult version = tsccurve({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("tsccurve ", 0), 0u);
}

} // namespace
} // namespace tsc
