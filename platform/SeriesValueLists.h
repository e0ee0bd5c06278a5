#pragma once
// The points of a chart series: four lists moving in step — X, Y, colour, label — with
// the X list kept in ascending order.
//
//   SeriesValueLists s;
//   s.AddXY(200, 1e-18, "", kDefaultColor) -> 0
//   s.AddXY(202, 2e-18, "", kDefaultColor) -> 1   (not below the last X: appended)
//   s.AddXY(198, 5e-19, "", kDefaultColor) -> 0   (below every X: to the front)
//   s.AddXY(200, 7e-19, "", kDefaultColor) -> 2   (after the earlier X 200)
//   x: 198 200 200 202;  y: 5e-19 1e-18 7e-19 2e-18
//
// A new point goes after the last point whose X is less than or equal to its own, or to
// the front when there is none; so equal X keep their order of arrival, rising X are
// appended and falling X put in front, both in constant time. Y is not ordered.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tsc {

// clTeeColor: a point holding it is drawn and listed in the series' colour.
inline constexpr std::uint32_t kDefaultColor = 0x80000000u;

class SeriesValueLists {
public:
    // Removes every point.
    void Clear();
    // Stores the point where the order puts it and returns its index. An empty label
    // stores none.
    int AddXY(double x, double y, std::string_view label, std::uint32_t color);

    std::size_t count() const { return x_.size(); }
    double xValue(std::size_t index) const { return x_[index]; }
    double yValue(std::size_t index) const { return y_[index]; }
    std::uint32_t color(std::size_t index) const { return colors_[index]; }
    // "" for a point without a label.
    std::string_view label(std::size_t index) const;

    // Changes with every Clear and AddXY, for caches of what the points give.
    std::uint64_t revision() const { return revision_; }

private:
    std::deque<double> x_;
    std::deque<double> y_;
    std::deque<std::uint32_t> colors_;
    // Empty while no point has a label; from the first label on, one entry per point.
    std::deque<std::string> labels_;
    std::uint64_t revision_ = 0;
};

} // namespace tsc
