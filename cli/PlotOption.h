#pragma once
// tsccurve's picture options: --plot FILE draws the run's chart into FILE (.png, .svg,
// .pdf), --size WxH sets its size in pixels at 96 dpi (593x465 when not given).
//   {"--te", "300", "--plot", "c.png"}   -> args {"--te", "300"}, {"c.png", 593, 465}
//   {"--plot=c.svg", "--size=800x600"}   -> args {}, {"c.svg", 800, 600}
//   {"--te", "300"}                      -> args unchanged, no request
//   {"--size", "800x600"} (no --plot)    -> throws UsageError
//   {"--plot", "c.png", "--size", "0x5"} -> throws UsageError (1 … 8192 on a side)

#include <optional>
#include <string>
#include <vector>

namespace tsc {

struct PlotRequest {
    std::string fileName;
    int width;
    int height;
};

// The largest side: an 8192 × 8192 picture is 256 MiB as an image.
inline constexpr int kMaxPlotSide = 8192;

// Takes --plot and --size with their values out of `args`; the rest is left in order.
std::optional<PlotRequest> takePlotOptions(std::vector<std::string>& args);

extern const char* const kPlotUsage;

} // namespace tsc
