/*
 * Keeps a table of options built by chained calls and reads an argument list against it, running
 * the stored actions in argument order. Each word is tried as an exact option name, then as a long
 * name with "=", then as an operand; a word that fits none of these ends in a UsageError. Actions
 * that ran before the error keep their effect.
 */
#include "CommandLine.h"

#include <utility>

namespace tsc {

CommandLine::CommandLine(std::string usage) : usage_(std::move(usage)) {}

CommandLine& CommandLine::value(std::initializer_list<const char*> names, ValueAction take)
{
    options_.push_back({{names.begin(), names.end()}, true, std::move(take), {}, Continue});
    return *this;
}

CommandLine& CommandLine::flag(std::initializer_list<const char*> names, FlagAction take,
                               Then then)
{
    options_.push_back({{names.begin(), names.end()}, false, {}, std::move(take), then});
    return *this;
}

CommandLine& CommandLine::operands(ValueAction take)
{
    operands_ = std::move(take);
    return *this;
}

const CommandLine::Option* CommandLine::find(const std::string& name) const
{
    // The first match wins, so of two options sharing a name the earlier one answers.
    for (const Option& option : options_)
        for (const std::string& n : option.names)
            if (n == name)
                return &option;
    return nullptr;
}

void CommandLine::parse(const std::vector<std::string>& args) const
{
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            if (const Option* option = find(arg)) {
                if (!option->takesValue) {
                    option->takeFlag();
                    if (option->then == Stop)
                        return;
                    continue;
                }
                if (i + 1 >= args.size())
                    throw UsageError("option '" + arg + "' needs a value");
                option->takeValue(args[++i]);
                continue;
            }
            // "--name=value": only long names take their value after "=".
            const std::size_t equals = arg.find('=');
            if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
                // The first "=" splits, so "--start=Tm=387" gives the name "--start" and the value
                // "Tm=387".
                const Option* option = find(arg.substr(0, equals));
                if (option && option->takesValue) {
                    option->takeValue(arg.substr(equals + 1));
                    continue;
                }
            }
            if (operands_ && arg.rfind("-", 0) != 0) {
                operands_(arg);
                continue;
            }
            throw UsageError("unknown option '" + arg + "'");
        }
    } catch (const UsageError& e) {
        // An error that already has a usage text passes through unchanged; one thrown with a
        // message alone gets this command's.
        if (!e.usage().empty())
            throw;
        fail(e.what());
    }
}

void CommandLine::fail(const std::string& message) const
{
    throw UsageError(message, usage_);
}

} // namespace tsc
