#pragma once
// Chart1's designed size in pixels, as the window's layout stores it.

namespace tsc {

inline constexpr int kChart1Width = 593;
inline constexpr int kChart1Height = 465;

} // namespace tsc
