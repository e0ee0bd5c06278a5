/*
 * Separates the picture options from the other command-line arguments. takePlotOptions walks the
 * list once, copying what it does not know into a new list and checking each value through side,
 * then replaces the caller's list and returns the request.
 */
#include "PlotOption.h"

#include <charconv>

#include "TsccurveOptions.h"
#include "output/Chart1Size.h"

namespace tsc {

const char* const kPlotUsage =
    "\n"
    "A picture of the chart, as the window draws it:\n"
    "  --plot FILE  also draw the chart into FILE: .png, .svg or .pdf\n"
    "  --size WxH   the chart's size in pixels at 96 dpi (default 593x465)\n";

namespace {

// The whole text must be a number: from_chars takes no leading space or plus sign, and stopping
// early, as at the second x of "8x6x5", is refused. `whole` serves only the message.
int side(const std::string& text, const std::string& whole)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < 1 ||
        value > kMaxPlotSide)
        throw UsageError("--size needs WxH, each 1 to " + std::to_string(kMaxPlotSide) +
                         ", not '" + whole + "'");
    return value;
}

} // namespace

std::optional<PlotRequest> takePlotOptions(std::vector<std::string>& args)
{
    std::optional<std::string> fileName;
    int width = kChart1Width;
    int height = kChart1Height;
    bool sized = false;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        // "--size=800x600" gives "--size"; without an equals sign, npos makes substr return the
        // whole argument.
        const std::string name = arg.substr(0, equals);
        if (name != "--plot" && name != "--size") {
            rest.push_back(arg);
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else {
            if (i + 1 >= args.size())
                throw UsageError("option '" + arg + "' needs a value");
            // The next argument is taken whatever it looks like, so "--plot --size" names a file
            // "--size".
            value = args[++i];
        }
        if (name == "--plot") {
            if (value.empty())
                throw UsageError("--plot needs a file name");
            fileName = value;
        } else {
            const std::size_t x = value.find('x');
            if (x == std::string::npos)
                throw UsageError("--size needs WxH, not '" + value + "'");
            width = side(value.substr(0, x), value);
            height = side(value.substr(x + 1), value);
            sized = true;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (sized && !fileName)
        throw UsageError("--size goes with --plot");
    // Replaced only once every check has passed, so a throw leaves the caller's arguments as they
    // were.
    args = std::move(rest);
    if (!fileName)
        return std::nullopt;
    return PlotRequest{*fileName, width, height};
}

} // namespace tsc
