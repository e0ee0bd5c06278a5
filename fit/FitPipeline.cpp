/*
 * Helpers the stages of a fit share: wording for messages, the layout a configuration needs, and
 * the calls through which a running fit reports and stops.
 */
#include "FitPipeline.h"

#include <cmath>
#include <sstream>

#include "PreparedCurve.h"

namespace tsc::fit {

bool hasValue(const std::optional<double>& v)
{
    return v.has_value() && std::isfinite(*v);
}

std::string number(double v)
{
    std::ostringstream s;
    s.precision(6);
    s << v;
    return s.str();
}

std::string peakLabel(int p)
{
    return "peak " + std::to_string(p + 1);
}

CurveLayout layoutOf(const Prepared& p, const Configuration& c)
{
    CurveLayout layout = p.layout;
    layout.models = c.models;
    layout.background = c.background;
    // The frame of the configuration's own background (an automatic one tries several).
    layout.frame = backgroundFrame(p, c.background);
    return layout;
}

bool sameFit(const Trial& a, const Trial& b)
{
    // Compares the values exactly and leaves out bounds and fixed flags; a NaN among the values
    // makes two trials differ.
    return a.config.models == b.config.models && a.config.background == b.config.background &&
           a.config.box.values == b.config.box.values;
}

void announce(const Prepared& p, FitStage stage, int peakCount)
{
    // The step is mutable, so a const curve can carry it; its iteration count stays as it was.
    p.step.stage = stage;
    p.step.peakCount = peakCount;
    if (p.input->progress)
        p.input->progress(p.step);
}

void stopIfCancelled(const FitInput& in)
{
    if (in.cancel && in.cancel->load())
        throw FitCancelled();
}

} // namespace tsc::fit
