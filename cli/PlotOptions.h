#pragma once
// tsccurve's picture options: --plot FILE draws the run's chart into FILE (.png, .svg,
// .pdf), --size WxH sets its size in pixels at 96 dpi (593x465 when not given).
//   {"--plot", "c.png"}                  -> {"c.png", 593, 465}
//   {"--plot=c.svg", "--size=800x600"}   -> {"c.svg", 800, 600}
//   {}                                   -> no request
//   {"--size", "800x600"} (no --plot)    -> throws UsageError
//   {"--plot", "c.png", "--size", "0x5"} -> throws UsageError (1 … 8192 on a side)

#include <optional>
#include <string>

#include "CommandLine.h"
#include "output/Chart1Size.h"

namespace tsc {

struct PlotRequest {
    std::string fileName;
    int width;
    int height;
};

// The largest side: an 8192 × 8192 picture is 256 MiB as an image.
inline constexpr int kMaxPlotSide = 8192;

class PlotOptions {
public:
    // Adds --plot and --size to `line`; their values are checked as they are read.
    void addTo(CommandLine& line);

    // After the reading: the picture asked for, or none without --plot. Throws
    // UsageError through line.fail for --size without --plot.
    std::optional<PlotRequest> request(const CommandLine& line) const;

private:
    std::optional<std::string> fileName_;
    int width_ = kChart1Width;
    int height_ = kChart1Height;
    bool sized_ = false;
};

} // namespace tsc
