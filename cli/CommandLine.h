#pragma once
// A command's table of options, its usage text, and one way to read a command line
// against them. Every command of tsccurve (the curve, and subcommands such as `fit`) is a
// CommandLine of its own; they share these rules:
//   - an option with a value takes the next argument, whatever it looks like
//     ("--et --plot" gives --et the text "--plot"), or, for a name starting with "--",
//     the text after "=" ("--et=0.8", "--et=" gives "");
//   - an option without a value is the exact word ("--roundtrip=yes" is unknown);
//   - a stop option ends the reading at once ("--help --bogus" is help);
//   - any other word is an operand, where the command takes operands, and else unknown;
//   - a later option overrides an earlier one only by what its action does (assignment:
//     the last wins).
// A mistake throws UsageError carrying the command's usage text; the program prints the
// message, then the usage, and exits with status 2.
//
//   ParameterTexts texts = initialParameterTexts();
//   bool help = false;
//   CommandLine curve("usage: tsccurve [--te T] …\n");
//   curve.value({"--te"}, [&](const std::string& v) { texts.Edit1 = v; })
//        .flag({"--help", "-h"}, [&] { help = true; }, CommandLine::Stop);
//   curve.parse({"--te", "300"});    -> texts.Edit1 "300"
//   curve.parse({"--te=300"});       -> texts.Edit1 "300"
//   curve.parse({"--te"});           -> throws UsageError "option '--te' needs a value"
//   curve.parse({"--tee", "3"});     -> throws UsageError "unknown option '--tee'"
//   curve.parse({"--help", "--x"});  -> help true, "--x" not read
//
// A subcommand is the first argument, chosen by the program, with a table of its own:
//   std::vector<std::string> files;
//   CommandLine fit("usage: tsccurve fit FILE… [options]\n…");
//   fit.operands([&](const std::string& file) { files.push_back(file); })
//      .value({"--model"}, [&](const std::string& m) { model = m; });
//   if (!args.empty() && args[0] == "fit")
//       fit.parse({args.begin() + 1, args.end()});  // {"a.csv", "--model", "x"}

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace tsc {

// A bad command line: the message, and the usage text of the command it was meant for
// (empty where there is none to show).
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message, std::string usage = {})
        : std::runtime_error(message), usage_(std::move(usage))
    {
    }
    const std::string& usage() const { return usage_; }

private:
    std::string usage_;
};

class CommandLine {
public:
    using ValueAction = std::function<void(const std::string& value)>;
    using FlagAction = std::function<void()>;
    enum Then { Continue, Stop };

    explicit CommandLine(std::string usage);

    // An option with a value, under each of `names` ("-o", "--output"). `take` gets the
    // value; it may throw UsageError for a value it refuses (the usage is added).
    CommandLine& value(std::initializer_list<const char*> names, ValueAction take);
    // An option without a value. With Stop, the reading ends after `take`.
    CommandLine& flag(std::initializer_list<const char*> names, FlagAction take,
                      Then then = Continue);
    // Words that are not options, in order. Without this, an operand is unknown.
    CommandLine& operands(ValueAction take);

    // Reads `args` from the first (the program's name not included), running each
    // option's action in order. Throws UsageError for a mistake.
    void parse(const std::vector<std::string>& args) const;

    // Throws UsageError(message) with this command's usage: for what parse cannot see,
    // such as an option that needs another ("--size goes with --plot").
    [[noreturn]] void fail(const std::string& message) const;

    const std::string& usage() const { return usage_; }

private:
    struct Option {
        std::vector<std::string> names;
        bool takesValue;
        ValueAction takeValue;
        FlagAction takeFlag;
        Then then;
    };

    const Option* find(const std::string& name) const;

    std::string usage_;
    std::vector<Option> options_;
    ValueAction operands_;
};

} // namespace tsc
