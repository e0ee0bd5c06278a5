#include "SeriesValueLists.h"

#include <cassert>
#include <climits>

namespace tsc {

void SeriesValueLists::Clear()
{
    x_.clear();
    y_.clear();
    colors_.clear();
    labels_.clear();
    ++revision_;
}

int SeriesValueLists::AddXY(double x, double y, std::string_view label, std::uint32_t color)
{
    // The index is an int; the run limits keep a calculation far below INT_MAX points.
    assert(x_.size() < static_cast<std::size_t>(INT_MAX));
    std::size_t index = x_.size();
    if (index > 0 && x < x_.back()) {
        // Walk back over every X greater than the new one. The list is ascending, so a
        // new X below the first one passes them all: falling temperatures go to the
        // front without the walk.
        if (x < x_.front()) {
            index = 0;
        } else {
            while (x_[index - 1] > x)
                --index;
        }
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    x_.insert(x_.begin() + at, x);
    y_.insert(y_.begin() + at, y);
    colors_.insert(colors_.begin() + at, color);
    if (!label.empty() && labels_.empty())
        labels_.resize(x_.size() - 1);
    if (!labels_.empty())
        labels_.insert(labels_.begin() + at, std::string(label));
    ++revision_;
    return static_cast<int>(index);
}

std::string_view SeriesValueLists::label(std::size_t index) const
{
    return labels_.empty() ? std::string_view() : std::string_view(labels_[index]);
}

} // namespace tsc
