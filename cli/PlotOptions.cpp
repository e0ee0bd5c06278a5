/*
 * Registers the picture options with a CommandLine and turns what was read into a request. The
 * handlers from addTo store checked values in the object, and request, called after the reading,
 * combines them with the default size.
 */
#include "PlotOptions.h"

#include <charconv>

namespace tsc {

namespace {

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

void PlotOptions::addTo(CommandLine& line)
{
    // The handlers capture this, so the object must stay in place and alive for as long as the
    // line may call them.
    line.value({"--plot"}, [this](const std::string& value) {
        if (value.empty())
            throw UsageError("--plot needs a file name");
        fileName_ = value;
    });
    line.value({"--size"}, [this](const std::string& value) {
        const std::size_t x = value.find('x');
        if (x == std::string::npos)
            throw UsageError("--size needs WxH, not '" + value + "'");
        // "800x600" splits at index 3 into "800" and "600".
        width_ = side(value.substr(0, x), value);
        height_ = side(value.substr(x + 1), value);
        sized_ = true;
    });
}

std::optional<PlotRequest> PlotOptions::request(const CommandLine& line) const
{
    if (sized_ && !fileName_)
        line.fail("--size goes with --plot");
    if (!fileName_)
        return std::nullopt;
    return PlotRequest{*fileName_, width_, height_};
}

} // namespace tsc
