// tsccurve-plot.so: the window's chart drawn into a file, on Qt Widgets, Svg and Qwt, for
// tsccurve --plot.
#include <memory>
#include <utility>

#include "CurvePlot.h"
#include "Parts.h"

namespace {

class Picture : public tsc::ChartPicture {
public:
    Picture(tsc::PlotRequest request, const tsc::LocaleSeparators& separators)
        : plot_(std::move(request), separators)
    {
    }
    void clear() override { plot_.clear(); }
    void add(const tsc::CurvePoint& point) override { plot_.add(point); }
    void write() override { plot_.write(); }

private:
    tsc::CurvePlot plot_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) tsc::ChartPicture*
tsccurveOpenChartPicture(const tsc::PlotRequest& request, const tsc::LocaleSeparators& separators)
{
    return new Picture(request, separators);
}

static_assert(std::is_same_v<decltype(&tsccurveOpenChartPicture), tsc::OpenChartPictureFunction>);
