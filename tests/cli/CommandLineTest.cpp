/*
 * Checks the option parser built on CommandLine: a table of names with actions that parse runs in
 * the order of the arguments. A mistake throws UsageError, which carries both a message and the
 * usage text of its command line. The tests cover options with values, flags, options that stop
 * the reading, refusals raised by an action, and a subcommand with a table and operands of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace tsc {
namespace {

using Args = std::vector<std::string>;

// A command with one option of each kind, recording what it was given.
struct Recorder {
    std::vector<std::string> taken;
    CommandLine line{"usage: demo\n"};

    // The actions capture this and write to taken, so a Recorder must stay where it was
    // constructed; a copy's actions would still write to the first object.
    Recorder()
    {
        line.value({"-o", "--out"}, [this](const std::string& v) { taken.push_back("out " + v); })
            .flag({"--all"}, [this] { taken.push_back("all"); })
            .flag({"--help"}, [this] { taken.push_back("help"); }, CommandLine::Stop);
    }
};

TEST(CommandLine, ReadsEachKindOfOption)
{
    // "--out=x=y" is split at the first "=", so the value keeps the second one. An empty value
    // after "=" is accepted, unlike a missing one.
    const struct {
        Args args;
        std::vector<std::string> taken;
    } cases[] = {
        {{}, {}},
        {{"-o", "a"}, {"out a"}},
        {{"--out", "a", "--all", "--out=b"}, {"out a", "all", "out b"}},
        {{"--out="}, {"out "}},
        {{"--out=x=y"}, {"out x=y"}},
        {{"--out", "--all"}, {"out --all"}},       // a value is the next argument
        {{"-o", "--help", "--all"}, {"out --help", "all"}},
        {{"--all", "--help", "--bogus"}, {"all", "help"}}, // a stop option ends the reading
    };
    for (const auto& c : cases) {
        // A new Recorder for each row keeps the actions of earlier rows out of the comparison.
        Recorder r;
        r.line.parse(c.args);
        EXPECT_EQ(r.taken, c.taken) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, MistakesCarryTheMessageAndTheUsage)
{
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"file"}, "unknown option 'file'"},
        {{"--out"}, "option '--out' needs a value"},
        {{"-o"}, "option '-o' needs a value"},
        {{"-o=a"}, "unknown option '-o=a'"},     // "=" only after a long name
        {{"--all=yes"}, "unknown option '--all=yes'"},
        {{"--help=1"}, "unknown option '--help=1'"},
    };
    for (const auto& c : cases) {
        Recorder r;
        try {
            r.line.parse(c.args);
            // Reached only when parse accepts the arguments; the message it prints tells which row
            // that was.
            ADD_FAILURE() << c.message;
        } catch (const UsageError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.usage(), "usage: demo\n") << c.message;
        }
    }
}

TEST(CommandLine, AnActionsRefusalAndAFailureAfterwardsCarryTheUsage)
{
    CommandLine line("usage: demo\n");
    // The action throws with a message alone. The check of usage() below shows that the usage text
    // has been attached by the time the error leaves parse.
    line.value({"--n"}, [](const std::string& v) {
        if (v != "1")
            throw UsageError("--n takes 1, not '" + v + "'");
    });
    try {
        line.parse({"--n", "2"});
        ADD_FAILURE();
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "--n takes 1, not '2'");
        EXPECT_EQ(e.usage(), "usage: demo\n");
    }
    try {
        // fail serves checks made after parsing, such as options that need each other, and throws
        // the same kind of error as parse.
        line.fail("--n goes with --m");
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "--n goes with --m");
        EXPECT_EQ(e.usage(), "usage: demo\n");
    }
}

TEST(CommandLine, ASubcommandHasItsOwnTableAndOperands)
{
    std::vector<std::string> files;
    std::string model = "none";
    CommandLine fit("usage: demo fit FILE…\n");
    // Both actions capture local variables by reference, so files and model have to outlive the
    // parsing.
    fit.operands([&](const std::string& f) { files.push_back(f); })
        .value({"--model"}, [&](const std::string& m) { model = m; });
    const Args args = {"fit", "a.csv", "--model", "b.csv", "c.csv"};
    // The subcommand's name is dropped before parsing, as it would otherwise count as an operand.
    // "b.csv" goes to --model as its value and so does not appear among the files.
    fit.parse({args.begin() + 1, args.end()});
    EXPECT_EQ(files, (std::vector<std::string>{"a.csv", "c.csv"}));
    EXPECT_EQ(model, "b.csv");
    // Accepting operands does not make an unknown option an operand: a name outside this table is
    // still refused.
    EXPECT_THROW(fit.parse({"--te", "300"}), UsageError);
}

} // namespace
} // namespace tsc
